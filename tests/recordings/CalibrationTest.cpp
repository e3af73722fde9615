#include "recordings/Calibration.h"

#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "recordings/Hydrophones.h"
#include "recordings/LevFile.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <limits>

using namespace snv;
using namespace snv::test;

namespace {

constexpr double calibrationNoLevel = std::numeric_limits<double>::quiet_NaN();

std::string calFixture(const std::string& name) { return testDataFile("cal", name); }

TCalibration calibration(double actual, double wav, double correction = 0)
{
    TCalibration c;
    c.actualLevel = actual;
    c.wavFileLevel = wav;
    c.calibVerLevCorrection = correction;
    return c;
}

// Reading into a calibration that already holds 100 / 0.
struct ReadCase {
    const char* file;
    bool result;
    const char* message;  // empty: none
    double actual;
    double wav;
    double factor;
};

class CalibrationRead : public ::testing::TestWithParam<ReadCase> {};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.file; }

} // namespace

TEST_P(CalibrationRead, GivesTheFilesLevelsAndNothingOlder)
{
    const ReadCase c = GetParam();
    RecordingMessageBox box;
    TCalibration cal = calibration(100, 0);
    const std::string file = calFixture(c.file);
    EXPECT_EQ(cal.readFromCALFile(file, box), c.result);
    if (*c.message) {
        // Shown as an error that names the file.
        std::string expected = c.message;
        expected.replace(expected.find("{file}"), 6, file);
        EXPECT_EQ(box.errors, std::vector<std::string>{expected});
        EXPECT_EQ(box.messages, box.errors);
    } else {
        EXPECT_TRUE(box.messages.empty());
    }
    auto sameLevel = [](double actual, double expected) {
        return std::isnan(expected) ? std::isnan(actual) : std::fabs(actual - expected) < 1e-9;
    };
    EXPECT_TRUE(sameLevel(cal.actualLevel, c.actual)) << cal.actualLevel;
    EXPECT_TRUE(sameLevel(cal.wavFileLevel, c.wav)) << cal.wavFileLevel;
    EXPECT_TRUE(sameLevel(cal.calibrationFactor(), c.factor)) << cal.calibrationFactor();
}

INSTANTIATE_TEST_SUITE_P(
    Files, CalibrationRead,
    ::testing::Values(
        ReadCase{"full_v2.cal", true, "", 94, -80, 174},
        // Version 1: 94 + 80 + 90.309.
        ReadCase{"full_v1.cal", true, "", 94, -80, 264.309},
        ReadCase{"short_comma.cal", true, "", 94.25, -12.5, 106.75},
        // A file that is there starts from empty values: a faulty or partial
        // one leaves the calibration missing, never an older level mixed in,
        // and says why.
        ReadCase{"version3.cal", false, "Calibration file {file} is incorrect version, try recreating", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        ReadCase{"version_text.cal", false, "Calibration file {file} is incorrect version, try recreating", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        ReadCase{"no_version.cal", false, "Calibration file {file} is incorrect version, try recreating", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        ReadCase{"version_only.cal", false, "Calibration file {file} holds no actualSoundLevel, try recreating", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        ReadCase{"actual_only_v1.cal", false, "Calibration file {file} holds no wavFileLevel, try recreating", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        ReadCase{"level_not_a_number.cal", false, "Calibration level wavFileLevel in {file} is not a number, try recreating", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        ReadCase{"wrong_root.cal", false, "Unable to find file header in {file}, check file type", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        ReadCase{"truncated.cal", false, "Unable to find file header in {file}, check file type", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        ReadCase{"not_xml.cal", false, "Unable to find file header in {file}, check file type", calibrationNoLevel, calibrationNoLevel, calibrationNoLevel},
        // No file at all changes nothing.
        ReadCase{"missing.cal", false, "", 100, 0, 100}));

TEST(Calibration, StatesAndFactor)
{
    TCalibration cal;
    EXPECT_FALSE(cal.isOK());
    EXPECT_TRUE(std::isnan(cal.actualLevel));
    EXPECT_EQ(cal.calibVerLevCorrection, 0);
    cal.zero();
    EXPECT_TRUE(cal.isOK());
    EXPECT_EQ(cal.calibrationFactor(), 0);
    cal = calibration(94, calibrationNoLevel);
    EXPECT_FALSE(cal.isOK());
    cal.clear();
    EXPECT_FALSE(cal.isOK());
    RecordingMessageBox box;
    EXPECT_FALSE(cal.readFromCALFile("", box));
    EXPECT_TRUE(box.messages.empty());
}

TEST(Calibration, EmbeddedFragment)
{
    EXPECT_EQ(calibration(94.25, -80).simpleXML(),
              "<calibration><version>2</version><actualSoundLevel>94.25</actualSoundLevel>"
              "<wavFileLevel>-80</wavFileLevel></calibration>");
    EXPECT_EQ(calibration(94, calibrationNoLevel).simpleXML(), "");
    EXPECT_EQ(TCalibration().simpleXML(), "");
    TCalibration zero;
    zero.zero();
    EXPECT_EQ(zero.simpleXML(), "<calibration><version>2</version><actualSoundLevel>0</actualSoundLevel>"
                                "<wavFileLevel>0</wavFileLevel></calibration>");
    // A calibration read from a version-1 file keeps its factor in the
    // version-2 fragment: 94 - (-80 - 90.309) = 264.309.
    EXPECT_EQ(calibration(94, -80, 90.309).simpleXML(),
              "<calibration><version>2</version><actualSoundLevel>94</actualSoundLevel>"
              "<wavFileLevel>-170.309</wavFileLevel></calibration>");
}

TEST(Calibration, FullFormBesideTheRecordingEscapedAndLocaleIndependent)
{
    TempDir dir;
    TLevFile lev;
    lev.WAVFilename = dir.file("R&D <1> Ü_20230105_123000.wav");
    lev.LVXFilename = dir.file("R&D <1> Ü_20230105_123000.lvx");
    lev.hydrophoneID = "R&D <1> Ü";
    lev.startTime = encodeDateTime({2023, 1, 5, 12, 30, 0, 0});
    TFormatSettings local;
    local.decimalSeparator = ',';
    local.dateSeparator = '.';
    const std::string name = TCalibration::writeCALFile(lev, 94.25, -80.5, local);

    EXPECT_EQ(name, dir.file("R&D <1> Ü_20230105_123000.cal"));
    EXPECT_EQ(readBytes(name),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calibration><version>2</version><wavFilename>" +
                  dir.file("R&amp;D &lt;1&gt; Ü_20230105_123000.wav") + "</wavFilename><lvxFilename>" +
                  dir.file("R&amp;D &lt;1&gt; Ü_20230105_123000.lvx") +
                  "</lvxFilename><phoneID>R&amp;D &lt;1&gt; Ü</phoneID><startTime>2023.01.05 12:30:00</startTime>"
                  "<actualSoundLevel>94.25</actualSoundLevel><wavFileLevel>-80.5</wavFileLevel></calibration>\r\n");

    // Names come back unchanged, non-ASCII included.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(name.c_str()));
    EXPECT_EQ(std::string(doc.child("calibration").child("wavFilename").text().get()), lev.WAVFilename);
    EXPECT_EQ(std::string(doc.child("calibration").child("phoneID").text().get()), lev.hydrophoneID);
    TCalibration cal;
    TStderrMessageBox messages;
    ASSERT_TRUE(cal.readFromCALFile(name, messages));
    EXPECT_EQ(cal.actualLevel, 94.25);
    EXPECT_EQ(cal.wavFileLevel, -80.5);
}

// Levels as users give them, most not exact in binary, come back as the very
// same doubles from both file forms and from a level file's fragment, each
// read into a fresh calibration; a second write gives the same bytes.
TEST(Calibration, LevelsReopenUnchangedFromEveryForm)
{
    const struct {
        double actual;
        double wav;
    } cases[] = {{171.3, -0.7}, {94, -80.1}, {0.1, 0.2}, {120.05, -26.02}, {-3.3, 1.5e-5}, {235.4, -170.309}};
    TStderrMessageBox messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actual << " " << c.wav);
        TempDir dir;
        TLevFile lev;
        lev.WAVFilename = dir.file("Hydrofon Ærø_20230105_120000.wav");
        lev.LVXFilename = dir.file("Hydrofon Ærø_20230105_120000.lvx");
        lev.hydrophoneID = "Ærø";
        lev.startTime = encodeDateTime({2023, 1, 5, 12, 0, 0, 300});
        lev.dt = 0.1;
        lev.data.assign(3, TLeqLpk{-20, -10});
        TFormatSettings local;
        local.decimalSeparator = ',';

        const std::string full = TCalibration::writeCALFile(lev, c.actual, c.wav, local);
        const std::string shortForm = TCalibration::writeDefaultCALFile(dir.file("kort.cal"), c.actual, c.wav);
        for (const std::string& name : {full, shortForm}) {
            const std::string bytes = readBytes(name);
            TCalibration back;
            ASSERT_TRUE(back.readFromCALFile(name, messages)) << name;
            EXPECT_EQ(back.actualLevel, c.actual) << name;
            EXPECT_EQ(back.wavFileLevel, c.wav) << name;
            EXPECT_EQ(back.calibVerLevCorrection, 0) << name;
            EXPECT_EQ(back.calibrationFactor(), calibration(c.actual, c.wav).calibrationFactor()) << name;
            EXPECT_EQ(TCalibration::writeDefaultCALFile(dir.file("again.cal"), back.actualLevel, back.wavFileLevel),
                      dir.file("again.cal"));
            EXPECT_EQ(readBytes(dir.file("again.cal")), readBytes(shortForm));
            EXPECT_FALSE(bytes.empty());
        }

        lev.CALFileName = full;
        lev.writeXML(nullptr, calibration(c.actual, c.wav).simpleXML());
        THydrophones reopened;
        std::unique_ptr<TLevFile> file = TLevFile::createFromXML(lev.LVXFilename, reopened.tags, messages);
        EXPECT_EQ(file->CALFileName, full);
        THydrophone* phone = reopened.addLevFile(file, messages);
        ASSERT_NE(phone, nullptr);
        EXPECT_EQ(phone->calibration.actualLevel, c.actual);
        EXPECT_EQ(phone->calibration.wavFileLevel, c.wav);
        EXPECT_EQ(phone->calibration.simpleXML(), calibration(c.actual, c.wav).simpleXML());
    }
}

TEST(Calibration, ShortFormAndAverageOfASelection)
{
    TempDir dir;
    const std::string name = TCalibration::writeDefaultCALFile(dir.file("trap.cal"), 173.01, 0);
    EXPECT_EQ(name, dir.file("trap.cal"));
    EXPECT_EQ(readBytes(name), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calibration><version>2</version>"
                               "<actualSoundLevel>173.01</actualSoundLevel><wavFileLevel>0</wavFileLevel>"
                               "</calibration>\r\n");

    // Two periods of -20 and -30 dB: 10 log10((0.01 + 0.001) / 2).
    TLevFile lev;
    lev.WAVFilename = dir.file("ref.wav");
    lev.dt = 0.01;
    lev.data = {{-20, -10}, {-30, -10}, {-40, -10}};
    TCalibration::writeCALFile(lev, 120, TTimeRange(0.0, 0.01), TFormatSettings{});
    TCalibration cal;
    TStderrMessageBox messages;
    ASSERT_TRUE(cal.readFromCALFile(dir.file("ref.cal"), messages));
    EXPECT_NEAR(cal.wavFileLevel, 10 * std::log10(0.011 / 2), 1e-12);
}

TEST(Calibration, FileNameIsTheRecordingsWithTheExtensionCal)
{
    TLevFile lev;
    lev.WAVFilename = "/survey/H1_20230105_123000.wav";
    EXPECT_EQ(TCalibration::getCALFileName(lev), "/survey/H1_20230105_123000.cal");
    lev.WAVFilename = "/survey/AB12.20230401.wav";
    EXPECT_EQ(TCalibration::getCALFileName(lev), "/survey/AB12.20230401.cal");
    lev.WAVFilename = "/survey/noextension";
    EXPECT_EQ(TCalibration::getCALFileName(lev), "/survey/noextension.cal");
}

TEST(Calibration, ARefusedWriteLeavesThePreviousFile)
{
    TempDir dir;
    TLevFile lev;
    lev.WAVFilename = dir.file("ref.wav");
    const std::string name = TCalibration::writeCALFile(lev, 94, -80, TFormatSettings{});
    const std::string before = readBytes(name);
    lev.hydrophoneID = "bad \xFF byte";
    EXPECT_THROW(TCalibration::writeCALFile(lev, 100, -80, TFormatSettings{}), EFileError);
    EXPECT_EQ(readBytes(name), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              1);
}

// A level that is no finite number, or none at all, calibrates nothing and
// is reported: never a calibration read silently as missing.
TEST(Calibration, ALevelThatIsNotAFiniteNumberIsRefusedWithAMessage)
{
    TempDir dir;
    const std::string file = dir.file("huge.cal");
    const std::string notFinite = "Calibration level in " + file + " is not a finite number, try recreating";
    const std::string actualText = "Calibration level actualSoundLevel in " + file + " is not a number, try recreating";
    const std::string wavText = "Calibration level wavFileLevel in " + file + " is not a number, try recreating";
    const std::string noActual = "Calibration file " + file + " holds no actualSoundLevel, try recreating";
    const std::string noWav = "Calibration file " + file + " holds no wavFileLevel, try recreating";
    struct Case {
        std::string levels; // the elements between version and the end
        std::string message;
    };
    const auto both = [](const char* actual, const char* wav) {
        return std::string("<actualSoundLevel>") + actual + "</actualSoundLevel><wavFileLevel>" + wav +
               "</wavFileLevel>";
    };
    const Case cases[] = {
        {both("1e999", "-80"), notFinite},
        {both("94", "-1e999"), notFinite},
        {both("94", "-INF"), notFinite},
        {both("INF", "0"), notFinite},
        {both("NaN", "-80"), notFinite},
        {both("94", "nan"), notFinite},
        {both("ninety-four", "-80"), actualText},
        {both("94", "-80 dB"), wavText},
        {both("", "-80"), noActual},
        {both("94", "  "), noWav},
        {"<wavFileLevel>-80</wavFileLevel>", noActual},
        {"<actualSoundLevel>94</actualSoundLevel>", noWav},
        {"", noActual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calibration><version>2</version>" + c.levels +
                             "</calibration>\r\n");
        RecordingMessageBox box;
        TCalibration cal = calibration(100, 0);
        EXPECT_FALSE(cal.readFromCALFile(file, box));
        EXPECT_EQ(box.errors, std::vector<std::string>{c.message});
        EXPECT_FALSE(cal.isOK());
        EXPECT_EQ(cal.simpleXML(), "");
        EXPECT_TRUE(std::isnan(cal.calibrationFactor()) || std::isfinite(cal.calibrationFactor()));
    }
}

TEST(Calibration, NothingNotFiniteIsWrittenOrEmbedded)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A calibration with an infinite level is no calibration: the level
    // files of its recorder carry none rather than one no reader takes.
    EXPECT_FALSE(calibration(inf, -80).isOK());
    EXPECT_EQ(calibration(94, -inf).simpleXML(), "");

    TempDir dir;
    TLevFile lev;
    lev.WAVFilename = dir.file("ref.wav");
    const std::string name = TCalibration::writeCALFile(lev, 94, -80, TFormatSettings{});
    const std::string before = readBytes(name);
    // The level of a silent selection is -inf dB.
    EXPECT_THROW(TCalibration::writeCALFile(lev, 94, -inf, TFormatSettings{}), EFileError);
    EXPECT_THROW(TCalibration::writeCALFile(lev, inf, -80, TFormatSettings{}), EFileError);
    EXPECT_THROW(TCalibration::writeDefaultCALFile(name, 94, calibrationNoLevel), EFileError);
    EXPECT_EQ(readBytes(name), before);
}

// Two finite levels whose difference lies beyond the doubles calibrate
// nothing: every calibrated level would be infinite.
TEST(Calibration, AFactorBeyondTheDoublesIsNoCalibration)
{
    TStderrMessageBox messages;
    EXPECT_FALSE(calibration(1e308, -1e308).isOK());
    EXPECT_FALSE(calibration(-1e308, 1e308).isOK());
    EXPECT_EQ(calibration(1e308, -1e308).simpleXML(), "");
    EXPECT_TRUE(calibration(1e308, 1e308).isOK()); // factor 0
    EXPECT_TRUE(calibration(1e308, -7e307).isOK()); // 1.7e308 still fits

    TempDir dir;
    const std::string file = dir.file("overflow.cal");
    writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calibration><version>2</version>"
                     "<actualSoundLevel>1e308</actualSoundLevel><wavFileLevel>-1e308</wavFileLevel>"
                     "</calibration>\r\n");
    {
        RecordingMessageBox box;
        TCalibration cal = calibration(100, 0);
        EXPECT_FALSE(cal.readFromCALFile(file, box));
        EXPECT_FALSE(cal.isOK());
        EXPECT_EQ(box.messages, std::vector<std::string>{"Calibration levels in " + file +
                                                         " give no finite calibration factor, try recreating"});
    }

    TLevFile lev;
    lev.WAVFilename = dir.file("ref.wav");
    EXPECT_THROW(TCalibration::writeCALFile(lev, 1e308, -1e308, TFormatSettings{}), EFileError);
    EXPECT_THROW(TCalibration::writeDefaultCALFile(dir.file("short.cal"), -1e308, 1e308), EFileError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("ref.cal")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("short.cal")));

    // Embedded in a level file it is no calibration either: its recorder
    // stays uncalibrated and hands out no levels.
    TTempCalibration embedded;
    embedded.actualLevel = 1e308;
    embedded.wavFileLevel = -1e308;
    EXPECT_FALSE(embedded.isOK());
    THydrophones project;
    auto file2 = std::make_unique<TLevFile>();
    file2->hydrophoneID = "H1";
    file2->startTime = 45000;
    file2->dt = 1;
    file2->LVXFilename = dir.file("H1.lvx");
    file2->data.push_back({50, 60});
    file2->tempCalibration = embedded;
    THydrophone* phone = project.addLevFile(file2, messages);
    ASSERT_NE(phone, nullptr);
    EXPECT_FALSE(phone->calibration.isOK());
    EXPECT_FALSE(project.anyCalibrated());
}
