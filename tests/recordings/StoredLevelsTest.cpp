// Level files keep their band levels in single precision once stored; a
// rewrite with new tags or a calibration keeps the levels the file stores,
// bit for bit.

#include "StoredBands.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/MyCompression.h"
#include "recordings/Hydrophones.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <bit>
#include <cstring>
#include <limits>
#include <random>

using namespace snv;
using namespace snv::test;

namespace {

constexpr double storedLevelsMissing = std::numeric_limits<double>::quiet_NaN();

TDateTime storedLevelsAt(int h, int n, int s) { return encodeDateTime({2023, 1, 5, h, n, s, 0}); }

// A level file as the computation leaves it: full-precision fractions and
// awkward values (NaN, -0, an infinity, a denormal, a level beyond the
// singles' range).
TLevFile awkwardLevFile(const std::string& name, TDateTime start, std::uint64_t seed)
{
    TLevFile lev;
    lev.hydrophoneID = "H1";
    lev.startTime = start;
    lev.dt = 0.1;
    lev.LVXFilename = name;
    lev.bands.init(TMedium::Water);
    lev.bands.maxFreqBand(48000);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-150, -20);
    lev.data.resize(600);
    for (TLeqLpk& d : lev.data)
        d = {u(rng), u(rng)};
    lev.spectrum.assign(static_cast<std::size_t>(lev.bands.bandsLength()), std::vector<double>(600));
    for (auto& row : lev.spectrum)
        for (double& v : row)
            v = u(rng);
    lev.spectrum[0][1] = storedLevelsMissing;
    lev.spectrum[1][2] = -0.0;
    lev.spectrum[2][3] = -std::numeric_limits<double>::infinity();
    lev.spectrum[3][4] = std::numeric_limits<double>::denorm_min();
    lev.spectrum[4][5] = 1e300;
    return lev;
}

bool storedLevelsSameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The band levels in a file, read with a parser of the test's own.
std::vector<std::vector<double>> bandsInFile(const std::string& fileName, const TThirdOctaveBands& bands)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(fileName.c_str()));
    const pugi::xml_node spectrum = doc.child("lvx").child("levels").child("spectrum");
    std::vector<std::vector<double>> rows;
    for (int b = 0; b < bands.bandsLength(); ++b) {
        const std::string name = "f" + THelper::floatToStrPnt(bands.nominalFreq(b));
        rows.push_back(TMyCompression::decompressTDoubleDynArrayFromBase64(spectrum.child(name.c_str()).text().get()));
    }
    return rows;
}

std::unique_ptr<TLevFile> storedLevelsOpened(const std::string& name, TTagList& tags)
{
    RecordingMessageBox box;
    auto lev = TLevFile::createFromXML(name, tags, box);
    EXPECT_TRUE(box.messages.empty()) << box.messages.front();
    return lev;
}

} // namespace

// Two files opened into a recorder, then calibrated and tagged: every save
// writes the levels the files stored before, while the recorder reads them
// in single precision.
TEST(StoredLevels, CalibrationAndTagSavesKeepTheStoredLevelsBitForBit)
{
    TempDir dir;
    std::vector<TLevFile> originals;
    for (int f = 0; f < 2; ++f) {
        originals.push_back(awkwardLevFile(dir.file("H1_" + std::to_string(f) + ".lvx"), storedLevelsAt(12, f, 0), 7 + f));
        originals.back().writeXML(nullptr, "");
    }
    THydrophones project;
    RecordingMessageBox box;
    for (const TLevFile& original : originals) {
        auto lev = storedLevelsOpened(original.LVXFilename, project.tags);
        ASSERT_TRUE(lev->bandsCompact());
        project.addLevFile(lev, box);
    }
    THydrophone& phone = project[0];
    EXPECT_EQ(phone.levFile(0).bandRow(5)[7], static_cast<double>(static_cast<float>(originals[0].spectrum[5][7])));

    phone.calibration.actualLevel = 171.3;
    phone.calibration.wavFileLevel = 0;
    ASSERT_EQ(phone.saveAll(project.tags, nullptr), "");
    project.tags.add({storedLevelsAt(12, 0, 30), storedLevelsAt(12, 1, 30), "ship", "", true});
    ASSERT_EQ(project.saveAll(nullptr), "");

    for (const TLevFile& original : originals) {
        const auto rows = bandsInFile(original.LVXFilename, original.bands);
        ASSERT_EQ(rows.size(), original.spectrum.size());
        for (std::size_t b = 0; b < rows.size(); ++b)
            EXPECT_TRUE(storedLevelsSameBits(rows[b], original.spectrum[b])) << b;
        TTagList tags;
        const auto back = storedLevelsOpened(original.LVXFilename, tags);
        EXPECT_EQ(std::memcmp(back->data.data(), original.data.data(), original.data.size() * sizeof(TLeqLpk)), 0);
        EXPECT_EQ(back->tempCalibration.actualLevel, 171.3);
        EXPECT_EQ(tags.size(), 1u);
    }
}

// Base64 with line breaks and a character written as an entity: the text
// stands for the same levels, and a rewrite writes them.
TEST(StoredLevels, TextsTheReaderResolvedAreWrittenAgainAsTheirLevels)
{
    TempDir dir;
    const std::string name = dir.file("H1.lvx");
    const TLevFile original = awkwardLevFile(name, storedLevelsAt(12, 0, 0), 3);
    original.writeXML(nullptr, "");
    std::string text = readBytes(name);
    const std::size_t band = text.find("<f12.5>") + 7;
    text.insert(band + 40, "\r\n");
    const std::size_t plus = text.find('+', text.find("<f16>"));
    ASSERT_LT(plus, text.find("</f16>"));
    text.replace(plus, 1, "&#43;");
    writeBytes(name, text);

    TTagList tags;
    const auto lev = storedLevelsOpened(name, tags);
    lev->writeXML(&tags, "");
    const auto rows = bandsInFile(name, original.bands);
    for (std::size_t b = 0; b < rows.size(); ++b)
        EXPECT_TRUE(storedLevelsSameBits(rows[b], original.spectrum[b])) << b;
}

// A file that another program replaced after it was opened holds other
// levels: it is not overwritten, and the refusal names it.
TEST(StoredLevels, AFileChangedSinceItWasOpenedIsNotOverwritten)
{
    TempDir dir;
    const std::string name = dir.file("H1.lvx");
    awkwardLevFile(name, storedLevelsAt(12, 0, 0), 3).writeXML(nullptr, "");
    TTagList tags;
    const auto lev = storedLevelsOpened(name, tags);
    awkwardLevFile(name, storedLevelsAt(12, 0, 0), 4).writeXML(nullptr, "");
    const std::string replaced = readBytes(name);
    try {
        lev->writeXML(&tags, "");
        FAIL() << "written";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
    EXPECT_EQ(readBytes(name), replaced);
    std::filesystem::remove(name);
    EXPECT_THROW(lev->writeXML(&tags, ""), EFileError);
    EXPECT_FALSE(std::filesystem::exists(name));
}

// A computed series keeps its double levels until it is stored; then it can
// keep them in single precision, and later saves write what it stored.
TEST(StoredLevels, AComputedSeriesIsKeptCompactOnceStored)
{
    TempDir dir;
    TLevFile lev = awkwardLevFile(dir.file("H1.lvx"), storedLevelsAt(12, 0, 0), 5);
    const TMatrix computed = lev.spectrum;
    EXPECT_FALSE(lev.compactBands()); // nothing stored yet
    EXPECT_FALSE(lev.bandsCompact());
    lev.writeXML(nullptr, "");
    ASSERT_TRUE(lev.compactBands());
    EXPECT_TRUE(lev.spectrum.empty());
    ASSERT_EQ(lev.bandRowCount(), computed.size());
    EXPECT_TRUE(lev.bandRow(0).singlePrecision());
    EXPECT_EQ(lev.bandRow(6)[9], static_cast<double>(static_cast<float>(computed[6][9])));
    TTagList tags;
    tags.add({storedLevelsAt(12, 0, 10), storedLevelsAt(12, 0, 20), "tug", "", false});
    lev.writeXML(&tags, "");
    lev.writeXML(&tags, "");
    const auto rows = bandsInFile(lev.LVXFilename, lev.bands);
    for (std::size_t b = 0; b < rows.size(); ++b)
        EXPECT_TRUE(storedLevelsSameBits(rows[b], computed[b])) << b;
}
