/*
 * Tests the LVX level file format: writing a level series with tags and an embedded calibration
 * and reading it back bit for bit, the exact header text, hand-written version 1 and 2 fixtures,
 * tags merged into a project, and refusals. Reads go through readLevFile, which calls
 * TLevFile::createFromXML and collects every message in a RecordingMessageBox. A parameterised
 * suite edits the good v2_small.lvx text in one place per case and checks that exactly one
 * message, starting with the expected text and naming the file, is shown and that nothing is
 * loaded. Other tests check that writing refuses what reading would refuse and leaves the earlier
 * file untouched, and that false length claims are caught before large arrays are unpacked.
 */
#include "LevelSignals.h"
#include "StoredBands.h"

#include "core/Errors.h"
#include "core/MyCompression.h"
#include "core/Settings.h"
#include "recordings/Calibration.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

using namespace snv;
using namespace snv::test;

namespace {

// A quiet NaN, used for missing levels and periods.
constexpr double levFileXMLMissing = std::numeric_limits<double>::quiet_NaN();

// Path of a fixture in the test data's lvx folder.
std::string lvxFixture(const std::string& name) { return snv::test::testDataFile("lvx", name); }

TDateTime levFileXMLAt(int h, int n, int s) { return encodeDateTime({2023, 1, 5, h, n, s, 0}); }

// The process's peak resident memory (VmHWM), in KiB; reset first sets the
// peak to the present use.
long peakResidentKiB(bool reset)
{
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    std::string line;
    // Each line of /proc/self/status is searched for the VmHWM prefix; strtol skips the spaces
    // after the six-character prefix and stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // memcmp compares bit patterns, so NaN matches NaN and -0 differs from +0, which operator== on
    // doubles would not allow.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A level file as the computation leaves it, with awkward values: NaN, -0,
// infinities, denormals and full-precision fractions.
TLevFile sampleLevFile(const std::string& lvxName, int periods)
{
    TLevFile lev;
    // The ampersand, angle brackets and non-ASCII letters check that the writer escapes XML and
    // stores UTF-8.
    lev.hydrophoneID = "Bjørn & <Ü>";
    lev.startTime = levFileXMLAt(12, 30, 0);
    lev.dt = 0.1;
    lev.bits = 24;
    lev.audioFormat = TWAVAudioFormat::PCM;
    lev.channel = 2;
    lev.WAVFilename = "/survey/Été/Bjørn_20230105_123000.wav";
    lev.LVXFilename = lvxName;
    lev.CALFileName = "/survey/Été/Bjørn.cal";
    lev.bands.init(TMedium::Water);
    lev.bands.maxFreqBand(48000);
    lev.bands.minFreqBand(11);
    // A fixed seed gives the same levels on every run; values lie between -120 and 0 dB.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(-120, 0);
    lev.data.resize(static_cast<std::size_t>(periods));
    for (auto& d : lev.data)
        d = {u(rng), u(rng)};
    // One row per band, each with one level per period.
    lev.spectrum.assign(static_cast<std::size_t>(lev.bands.bandsLength()),
                        std::vector<double>(static_cast<std::size_t>(periods)));
    for (auto& row : lev.spectrum)
        for (double& v : row)
            v = u(rng);
    // The special values are written at indices up to 4, so only series of at least five periods
    // get them.
    if (periods >= 5) {
        lev.data[0].Leq = levFileXMLMissing;
        lev.data[1].Lpk = -0.0;
        lev.data[2].Leq = std::numeric_limits<double>::infinity();
        lev.data[3].Lpk = std::numeric_limits<double>::denorm_min();
        lev.spectrum[0][4] = levFileXMLMissing;
        lev.spectrum[1][0] = -0.0;
    }
    return lev;
}

// Reads the file as a project would, collecting the messages instead of showing them; null for
// messages discards them.
std::unique_ptr<TLevFile> readLevFile(const std::string& file, TTagList& tags, std::vector<std::string>* messages,
                                      TMedium medium = TMedium::Water)
{
    RecordingMessageBox box;
    auto lev = TLevFile::createFromXML(file, tags, box, medium);
    if (messages)
        *messages = box.messages;
    return lev;
}

} // namespace

TEST(LevFileXML, WrittenAndReadBackIsIdentical)
{
    TempDir dir;
    const std::string name = dir.file("Bjørn_20230105_123000.lvx");
    const TLevFile lev = sampleLevFile(name, 1000);
    TTagList tags;
    // The ampersand, angle brackets and a tab check escaping in tag names and comments; exclude is
    // true so the flag is seen to survive.
    tags.add({levFileXMLAt(12, 30, 5), levFileXMLAt(12, 30, 9), "Ship & <tug>", "passing\tslowly", true});
    TCalibration cal;
    cal.actualLevel = 94.25;
    cal.wavFileLevel = -80;
    // The calibration text is embedded in the file and comes back as tempCalibration.
    lev.writeXML(&tags, cal.simpleXML());

    TTagList readTags;
    std::vector<std::string> messages;
    auto back = readLevFile(name, readTags, &messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(back->hydrophoneID, lev.hydrophoneID);
    EXPECT_EQ(back->startTime, lev.startTime);
    EXPECT_EQ(back->dt, lev.dt);
    EXPECT_EQ(back->bits, lev.bits);
    EXPECT_EQ(back->audioFormat, lev.audioFormat);
    EXPECT_EQ(back->channel, lev.channel);
    EXPECT_EQ(back->WAVFilename, lev.WAVFilename);
    EXPECT_EQ(back->LVXFilename, name);
    EXPECT_EQ(back->CALFileName, lev.CALFileName);
    // A version 2 file needs no level correction.
    EXPECT_EQ(back->LVXverLevCorrection, 0);
    EXPECT_EQ(back->tempCalibration.actualLevel, 94.25);
    EXPECT_EQ(back->tempCalibration.wavFileLevel, -80);
    EXPECT_EQ(back->bands.firstBandRelInd, lev.bands.firstBandRelInd);
    EXPECT_EQ(back->bands.lastBandRelInd, lev.bands.lastBandRelInd);
    ASSERT_EQ(back->data.size(), lev.data.size());
    // Levels compare bit for bit, so NaN, -0, infinity and the denormal all survive the round
    // trip.
    EXPECT_EQ(std::memcmp(back->data.data(), lev.data.data(), lev.data.size() * sizeof(TLeqLpk)), 0);
    // The file stores the levels bit for bit; the reader keeps them in
    // single precision.
    const auto stored = storedBandLevels(*back);
    ASSERT_EQ(stored.size(), lev.spectrum.size());
    for (std::size_t i = 0; i < lev.spectrum.size(); ++i)
        EXPECT_TRUE(sameBits(stored[i], lev.spectrum[i])) << i;
    ASSERT_TRUE(back->bandsCompact());
    // Each band value read back must equal the stored double passed through singleLevel, compared
    // as 32-bit patterns so NaN and -0 count too.
    for (std::size_t i = 0; i < lev.spectrum.size(); ++i)
        for (std::size_t k = 0; k < lev.spectrum[i].size(); ++k)
            ASSERT_TRUE(std::bit_cast<std::uint32_t>(static_cast<float>(back->bandRow(i)[k])) ==
                        std::bit_cast<std::uint32_t>(singleLevel(lev.spectrum[i][k])))
                << i << " " << k;
    ASSERT_EQ(readTags.size(), 1u);
    EXPECT_EQ(readTags[0].name, "Ship & <tug>");
    EXPECT_EQ(readTags[0].comment, "passing\tslowly");
    EXPECT_TRUE(readTags[0].exclude);
    EXPECT_EQ(readTags[0].startTime, levFileXMLAt(12, 30, 5));

    // Written again from what was read: the same bytes.
    const std::string first = readBytes(name);
    // Writing what was read, with the same tags and calibration text, must reproduce the file byte
    // for byte, so reading loses nothing the writer uses.
    back->writeXML(&readTags, cal.simpleXML());
    EXPECT_EQ(readBytes(name), first);
}

// Start and tag times away from whole seconds, as a level file made from a
// selection at 0.1 s periods starts: they come back to the millisecond in a
// fresh project, and whole seconds keep the text older files hold.
TEST(LevFileXML, TimesBetweenWholeSecondsReopenToTheMillisecond)
{
    struct Case {
        TDateTimeParts start;
        const char* startText;
    };
    // Milliseconds are written with three digits and leading zeros (90 ms as .090); a whole second
    // has no fraction; .999 just before midnight must not round into the next day; a leap day
    // checks date parsing.
    const Case cases[] = {
        {{2023, 1, 5, 12, 0, 0, 300}, "2023/01/05 12:00:00.300"},
        {{2023, 1, 5, 12, 0, 0, 0}, "2023/01/05 12:00:00"},
        {{2023, 1, 5, 23, 59, 59, 999}, "2023/01/05 23:59:59.999"},
        {{2024, 2, 29, 0, 0, 0, 1}, "2024/02/29 00:00:00.001"},
        {{2023, 1, 5, 6, 7, 8, 90}, "2023/01/05 06:07:08.090"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        TLevFile lev;
        lev.hydrophoneID = "H1";
        lev.startTime = encodeDateTime(c.start);
        lev.dt = 0.1;
        lev.LVXFilename = dir.file("H1.lvx");
        lev.data.assign(30, TLeqLpk{-20.1, -10.3});
        TTagList tags;
        // Tag ends 0.7 s and 2.1 s after the start, also away from whole seconds.
        const TDateTime tagStart = incMilliSecond(lev.startTime, 700);
        const TDateTime tagEnd = incMilliSecond(lev.startTime, 2'100);
        tags.add({tagStart, tagEnd, "Bjørn", "", false});
        lev.writeXML(&tags, "");

        const std::string text = readBytes(lev.LVXFilename);
        // Following startTime with channel picks the header element, not a tag's times.
        EXPECT_NE(text.find(std::string("<startTime>") + c.startText + "</startTime><channel>"), std::string::npos)
            << c.startText;
        TTagList readTags;
        std::vector<std::string> messages;
        const auto back = readLevFile(lev.LVXFilename, readTags, &messages);
        EXPECT_TRUE(messages.empty()) << c.startText;
        // Times are compared in whole milliseconds, so the check does not depend on the last bits
        // of the TDateTime fraction.
        EXPECT_EQ(dateTimeToMillis(back->startTime), dateTimeToMillis(lev.startTime)) << c.startText;
        EXPECT_EQ(dateTimeToMillis(back->endTime()), dateTimeToMillis(lev.endTime())) << c.startText;
        ASSERT_EQ(readTags.size(), 1u) << c.startText;
        EXPECT_EQ(dateTimeToMillis(readTags[0].startTime), dateTimeToMillis(tagStart)) << c.startText;
        EXPECT_EQ(dateTimeToMillis(readTags[0].endTime), dateTimeToMillis(tagEnd)) << c.startText;
        // Rewriting from what was read gives the same bytes, so fractions are neither lost nor
        // reformatted.
        back->writeXML(&readTags, "");
        EXPECT_EQ(readBytes(lev.LVXFilename), text) << c.startText;
    }
}

TEST(LevFileXML, HeaderFieldsInTheirFileForm)
{
    // Messages from this read go to standard error instead of being collected.
    TStderrMessageBox messages;
    TempDir dir;
    TLevFile lev;
    lev.hydrophoneID = "H1";
    lev.startTime = levFileXMLAt(12, 30, 0);
    lev.dt = 1;
    lev.bits = 16;
    lev.audioFormat = TWAVAudioFormat::PCM;
    lev.WAVFilename = "/s/H1.wav";
    lev.LVXFilename = dir.file("H1.lvx");
    lev.data.assign(3600, TLeqLpk{-20, -10});
    lev.writeXML(nullptr, "");

    const std::string text = readBytes(lev.LVXFilename);
    // The whole document is one line: the declaration, version 2, the header fields in fixed
    // order, empty CALFilename and tags elements when no tag list or calibration is given, channel
    // 0 by default, then the length and packed Leq.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><lvx><version>2</version><hydrophoneID>H1"
                             "</hydrophoneID><dataLength>3600</dataLength><dt>1</dt><bits>16</bits><AudioFormat>PCM"
                             "</AudioFormat><startTime>2023/01/05 12:30:00</startTime><channel>0</channel>"
                             "<WAVFilename>/s/H1.wav</WAVFilename><LVXFilename>" +
                             lev.LVXFilename + "</LVXFilename><CALFilename></CALFilename><tags></tags><levels>"
                                               "<length>3600</length><Leq>";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // A series without spectrum writes no spectrum element.
    EXPECT_EQ(text.find("<spectrum>"), std::string::npos);
    // The file ends with CRLF after the root element, and that is its only line break.
    EXPECT_TRUE(text.ends_with("</Lpk></levels></lvx>\r\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);

    TTagList tags;
    auto back = TLevFile::createFromXML(lev.LVXFilename, tags, messages);
    EXPECT_EQ(back->dataLength(), 3600);
    EXPECT_EQ(back->startTime, lev.startTime);
    EXPECT_EQ(back->dt, 1);
    EXPECT_FALSE(back->hasSpectrum());
    // An empty calibration text leaves a calibration that is not OK.
    EXPECT_FALSE(back->tempCalibration.isOK());
}

TEST(LevFileXML, FixtureWrittenByHandReads)
{
    TTagList tags;
    // A tag already in the project; the file's tags are merged into this list.
    tags.add({levFileXMLAt(12, 30, 3), levFileXMLAt(12, 30, 4), "existing", "", false});
    std::vector<std::string> messages;
    auto lev = readLevFile(lvxFixture("v2_small.lvx"), tags, &messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(lev->hydrophoneID, "H1 & co");
    EXPECT_EQ(lev->dt, 0.5);
    EXPECT_EQ(lev->bits, 24);
    EXPECT_EQ(lev->audioFormat, TWAVAudioFormat::PCM);
    EXPECT_EQ(lev->startTime, levFileXMLAt(12, 30, 0));
    EXPECT_EQ(lev->channel, 1);
    // Windows paths are kept as written, backslashes included.
    EXPECT_EQ(lev->WAVFilename, "D:\\Survey\\H1_20230105_123000.wav");
    EXPECT_EQ(lev->LVXFilename, lvxFixture("v2_small.lvx"));
    EXPECT_EQ(lev->CALFileName, "D:\\Survey\\H1_20230105_123000.cal");
    EXPECT_EQ(lev->tempCalibration.actualLevel, 94.5);
    EXPECT_EQ(lev->tempCalibration.wavFileLevel, -80);
    // The fixture holds three periods, the last with a NaN Leq.
    ASSERT_EQ(lev->dataLength(), 3);
    EXPECT_EQ(lev->data[0].Leq, -10);
    EXPECT_EQ(lev->data[1].Lpk, -15);
    EXPECT_TRUE(std::isnan(lev->data[2].Leq));
    // Bands 12.5 .. 25 Hz; the 20 Hz row is not in the file.
    EXPECT_EQ(lev->bands.bandsLength(), 4);
    EXPECT_EQ(lev->bands.nominalFreq(0), 12.5);
    const auto rows = bandRows(*lev);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<double>{-30, -31, -32}));
    EXPECT_TRUE(std::isnan(rows[1][1]));
    // The 20 Hz row is present but empty, so row indices still follow the bands.
    EXPECT_TRUE(rows[2].empty());
    EXPECT_EQ(rows[3][2], -52);
    EXPECT_EQ(lev->endTime(), incMilliSecond(levFileXMLAt(12, 30, 1), 500)); // three periods of 0.5 s
    // The tag without comment is dropped; the one starting with the first
    // differs from it otherwise and is kept.
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags[1].name, "Ship <A>");
    EXPECT_EQ(tags[1].comment, "");
    EXPECT_TRUE(tags[1].exclude);
    EXPECT_EQ(tags[2].name, "same start");
    EXPECT_EQ(tags[2].comment, "x");
    EXPECT_EQ(tags[3].name, "Rain");
    EXPECT_FALSE(tags[3].exclude);
    // Read again, the file adds nothing: its tags are all there.
    readLevFile(lvxFixture("v2_small.lvx"), tags, &messages);
    EXPECT_EQ(tags.size(), 4u);
}

TEST(LevFileXML, SampleFormatDefaultsWithoutBitsAndAudioFormat)
{
    TempDir dir;
    std::string text = readBytes(lvxFixture("v2_small.lvx"));
    // Both elements are cut from the fixture text, so the reader must fall back to 16 bits and
    // PCM.
    for (const std::string element : {"<bits>24</bits>", "<AudioFormat>PCM</AudioFormat>"})
        text.erase(text.find(element), element.size());
    writeBytes(dir.file("plain.lvx"), text);
    TTagList tags;
    // Null messages: only the defaults are checked here.
    auto lev = readLevFile(dir.file("plain.lvx"), tags, nullptr);
    EXPECT_EQ(lev->dataLength(), 3);
    EXPECT_EQ(lev->bits, 16);
    EXPECT_EQ(lev->audioFormat, TWAVAudioFormat::PCM);
}

TEST(LevFileXML, AirBandsStartAtTheFirstBandTheFileHolds)
{
    TTagList tags;
    // The same fixture read as an air recording.
    auto lev = readLevFile(lvxFixture("v2_small.lvx"), tags, nullptr, TMedium::Air);
    EXPECT_EQ(lev->bands.medium, TMedium::Air);
    EXPECT_EQ(lev->bands.nominalFreq(0), 12.5);
    ASSERT_EQ(lev->bandRowCount(), 4u);
    EXPECT_EQ(lev->bandRow(0)[0], -30);
    const std::vector<double> flat(4, 0.0);
    // Flat weights and factor 0 sum -30, -40 and -50 dB at period 0: three terms for four bands,
    // as the empty 20 Hz row adds nothing.
    EXPECT_NEAR(lev->LeqWeighted(0, 0, flat), 10 * std::log10(1e-3 + 1e-4 + 1e-5), 1e-12);
}

TEST(LevFileXML, VersionOneIsBroughtToVersionTwoLevels)
{
    TempDir dir;
    TTagList tags;
    auto lev = readLevFile(lvxFixture("v1_small.lvx"), tags, nullptr);
    // A version 1 file is read with a correction of -90.309 dB applied to every level.
    EXPECT_EQ(lev->LVXverLevCorrection, -90.309);
    ASSERT_EQ(lev->dataLength(), 1);
    EXPECT_DOUBLE_EQ(lev->data[0].Leq, -100.309);
    EXPECT_DOUBLE_EQ(lev->data[0].Lpk, -90.309);
    // bandRow keeps single precision, so it matches only within 1e-5; the stored doubles are
    // exact.
    EXPECT_NEAR(lev->bandRow(0)[0], -100.309, 1e-5);
    EXPECT_DOUBLE_EQ(storedBandLevels(*lev)[0][0], -100.309);
    EXPECT_EQ(lev->bits, 16);
    EXPECT_EQ(lev->audioFormat, TWAVAudioFormat::IEEE754Float);

    // Rewritten under a new name, the file becomes version 2 with the correction already in its
    // levels, so reading it again applies none and gives the same values.
    lev->LVXFilename = dir.file("again.lvx");
    lev->writeXML(&tags, "");
    EXPECT_NE(readBytes(lev->LVXFilename).find("<version>2</version>"), std::string::npos);
    auto again = readLevFile(lev->LVXFilename, tags, nullptr);
    EXPECT_EQ(again->LVXverLevCorrection, 0);
    EXPECT_EQ(again->data[0].Leq, lev->data[0].Leq);
    EXPECT_EQ(again->bandRow(0)[0], lev->bandRow(0)[0]);
    EXPECT_EQ(storedBandLevels(*again), storedBandLevels(*lev));
}

TEST(LevFileXML, ComputedLevelFileRoundTrips)
{
    TempDir dir;
    // 200000 samples of a 250 Hz sine at amplitude 0.3 and 48000 Hz, about 4.2 s of signal.
    const auto wav = writeFloatWav(dir, "H1_20230105_123000.wav", 48000, sine(200000, 48000, 250, 0.3));
    LevelRun run;
    run.dt = 0.1;
    run.highF = 10;
    auto lev = computeLevels(wav, run);
    ASSERT_TRUE(lev);
    lev->LVXFilename = dir.file("H1_20230105_123000.lvx");
    lev->writeXML(nullptr, "");
    TTagList tags;
    auto back = readLevFile(lev->LVXFilename, tags, nullptr);
    ASSERT_EQ(back->dataLength(), lev->dataLength());
    // Computed levels, not only hand-set ones, survive bit for bit.
    EXPECT_EQ(std::memcmp(back->data.data(), lev->data.data(), lev->data.size() * sizeof(TLeqLpk)), 0);
    const auto stored = storedBandLevels(*back);
    ASSERT_EQ(stored.size(), lev->spectrum.size());
    for (std::size_t i = 0; i < lev->spectrum.size(); ++i)
        EXPECT_TRUE(sameBits(stored[i], lev->spectrum[i]));
    EXPECT_EQ(back->bands.lastBandRelInd, lev->bands.lastBandRelInd);
}

// A tag across the boundary of two hourly files is stored in both and
// enters the project once.
TEST(LevFileXML, TagsAreStoredInEveryFileTheyMeet)
{
    TempDir dir;
    TTagList project;
    // Each file spans one hour at 1 s periods; across and covering meet both the 10:00 and 11:00
    // files, later meets neither.
    project.add({levFileXMLAt(10, 59, 0), levFileXMLAt(11, 1, 0), "across", "", false});
    project.add({levFileXMLAt(9, 0, 0), levFileXMLAt(13, 0, 0), "covering", "", false});
    project.add({levFileXMLAt(13, 30, 0), levFileXMLAt(13, 40, 0), "later", "", false});
    for (const int hour : {10, 11}) {
        TLevFile lev;
        lev.startTime = levFileXMLAt(hour, 0, 0);
        lev.dt = 1;
        lev.data.assign(3600, TLeqLpk{-20, -10});
        lev.LVXFilename = dir.file(std::to_string(hour) + ".lvx");
        lev.writeXML(&project, "");
    }
    TTagList opened;
    readLevFile(dir.file("10.lvx"), opened, nullptr);
    // Opening the first file adds its two tags.
    ASSERT_EQ(opened.size(), 2u);
    readLevFile(dir.file("11.lvx"), opened, nullptr);
    // The second file holds the same two tags, which are not added again.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].name, "across");
    EXPECT_EQ(opened[1].name, "covering");
}

TEST(LevFileXML, TextsThatAreNotUTF8AreRefusedAndThePreviousFileStays)
{
    TempDir dir;
    TLevFile lev = sampleLevFile(dir.file("x.lvx"), 10);
    lev.writeXML(nullptr, "");
    const std::string before = readBytes(lev.LVXFilename);
    // Lone 0xE9 bytes are not valid UTF-8, so writing throws.
    lev.WAVFilename = "/survey/\xE9t\xE9.wav";  // Latin-1 bytes
    EXPECT_THROW(lev.writeXML(nullptr, ""), EFileError);
    lev.WAVFilename = "/ok.wav";
    TTagList tags;
    // 0xFF never occurs in UTF-8, so a tag name holding it is refused too.
    tags.add({lev.startTime, lev.startTime, "bad \xFF", "", false});
    EXPECT_THROW(lev.writeXML(&tags, ""), EFileError);
    EXPECT_EQ(readBytes(lev.LVXFilename), before);
    // Only x.lvx is in the folder: a refused write leaves no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(LevFileXML, APeriodTheReaderRefusesIsNotWritten)
{
    TempDir dir;
    TLevFile lev = sampleLevFile(dir.file("x.lvx"), 10);
    lev.writeXML(nullptr, "");
    const std::string before = readBytes(lev.LVXFilename);
    // Zero, negative, NaN, infinite, huge, denormal, below 1 ms and beyond the longest period: the
    // values the reader refuses in the corrupt cases below.
    for (double dt : {0.0, -1.0, levFileXMLMissing, std::numeric_limits<double>::infinity(), 1e300, 5e-324, 0.000999, 2e6}) {
        SCOPED_TRACE(dt);
        lev.dt = dt;
        EXPECT_THROW(lev.writeXML(nullptr, ""), EFileError);
        // The earlier file stays byte for byte as it was.
        EXPECT_TRUE(readBytes(lev.LVXFilename) == before);
    }
}

// Faulty files: each shows one message and loads nothing.
struct CorruptCase {
    // Names the case in test output.
    const char* what;
    // Builds the faulty file text from the good fixture text.
    std::function<std::string(const std::string& good)> make;
    // The text the single message must start with; {file} stands for the file's path.
    const char* message;
};

class LevFileCorrupt : public ::testing::TestWithParam<CorruptCase> {};

// Lets gtest print a case by its description instead of its bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.what; }

namespace {

// Only the first occurrence is replaced; a missing text throws, so a changed fixture fails the
// test instead of silently leaving the file good.
std::string replaced(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out = text;
    const auto pos = out.find(from);
    if (pos == std::string::npos)
        throw std::logic_error("fixture lacks " + from);
    out.replace(pos, from.size(), to);
    return out;
}

// The element text between <tag> and </tag>.
std::string elementText(const std::string& text, const std::string& tag)
{
    // Two is the length of the angle brackets around the tag; the first element with that tag is
    // taken.
    const auto start = text.find("<" + tag + ">") + tag.size() + 2;
    return text.substr(start, text.find("</" + tag + ">") - start);
}

// Packed Base64 text put in place of an Lpk or spectrum array in the cases named shorter, which
// the reader must then refuse.
const std::string oneDouble = "CAAAAAAAAAAAAAAA+D8=";

} // namespace

TEST_P(LevFileCorrupt, ShowsItsMessageAndLoadsNothing)
{
    const CorruptCase c = GetParam();
    TempDir dir;
    const std::string good = readBytes(lvxFixture("v2_small.lvx"));
    const std::string file = dir.file("bad.lvx");
    writeBytes(file, c.make(good));
    TTagList tags;
    // A tag already in the project: a faulty file must neither add tags nor remove this one.
    tags.add({levFileXMLAt(1, 0, 0), levFileXMLAt(2, 0, 0), "kept", "", false});
    std::vector<std::string> messages;
    auto lev = readLevFile(file, tags, &messages);
    ASSERT_EQ(messages.size(), 1u) << c.what;
    // Each message names the file it is about.
    std::string expected = c.message;
    // {file} is six characters long.
    expected.replace(expected.find("{file}"), 6, file);
    // rfind at position 0 tests that the message starts with the expected text; some messages
    // carry a detail after it.
    EXPECT_EQ(messages[0].rfind(expected, 0), 0u) << c.what << ": " << messages[0];
    // Nothing from the file is kept, though LVXFilename still names it.
    EXPECT_EQ(lev->dataLength(), 0) << c.what;
    EXPECT_FALSE(lev->hasSpectrum()) << c.what;
    EXPECT_TRUE(lev->hydrophoneID.empty()) << c.what;
    EXPECT_FALSE(lev->tempCalibration.isOK()) << c.what;
    EXPECT_EQ(lev->LVXFilename, file);
    EXPECT_EQ(tags.size(), 1u) << c.what;
}

// Shared start of messages for files that fail to parse or hold an invalid field; any detail
// follows the colon.
const char* const corruptXML = "Unable to read LVX file {file}, file may be corrupted: ";

// Truncated, empty or non-XML text gives the corrupt message; another root gives the header
// message; a version other than 2, empty or absent, gives the unsupported-version message; length
// mismatches and bad Base64 in Leq or Lpk give the Leq or Lpk message and in a band row the
// spectrum message; bad periods and non-numeric fields give the corrupt message, with a reason for
// a denormal, a period below 1 ms or one beyond the longest.
INSTANTIATE_TEST_SUITE_P(
    Files, LevFileCorrupt,
    ::testing::Values(
        CorruptCase{"truncated in the levels", [](const std::string& g) { return g.substr(0, g.size() * 3 / 4); },
                    corruptXML},
        CorruptCase{"truncated in the header", [](const std::string& g) { return g.substr(0, 60); }, corruptXML},
        CorruptCase{"empty", [](const std::string&) { return std::string(); }, corruptXML},
        CorruptCase{"not XML", [](const std::string&) { return std::string("RIFF\x10\0\0\0WAVE", 12); }, corruptXML},
        CorruptCase{"other root", [](const std::string&) { return std::string("<calibration/>"); },
                    "Unable to find file header in {file}, check file type"},
        CorruptCase{"version 3",
                    [](const std::string& g) { return replaced(g, "<version>2</version>", "<version>3</version>"); },
                    "LVX file {file} is corrupt or a currently unsupported version, please recreate"},
        CorruptCase{"version empty",
                    [](const std::string& g) { return replaced(g, "<version>2</version>", "<version></version>"); },
                    "LVX file {file} is corrupt or a currently unsupported version, please recreate"},
        CorruptCase{"version missing", [](const std::string& g) { return replaced(g, "<version>2</version>", ""); },
                    "LVX file {file} is corrupt or a currently unsupported version, please recreate"},
        CorruptCase{"length differs",
                    [](const std::string& g) { return replaced(g, "<length>3</length>", "<length>4</length>"); },
                    "Unable to decompress Leq or Lpk of {file}, file may be corrupted"},
        CorruptCase{"Lpk shorter",
                    [](const std::string& g) { return replaced(g, elementText(g, "Lpk"), oneDouble); },
                    "Unable to decompress Leq or Lpk of {file}, file may be corrupted"},
        CorruptCase{"Leq not Base64",
                    [](const std::string& g) { return replaced(g, elementText(g, "Leq"), "@@@@"); },
                    "Unable to decompress Leq or Lpk of {file}, file may be corrupted"},
        CorruptCase{"Leq stream cut",
                    [](const std::string& g) {
                        // Only the first 16 Base64 characters of Leq remain, so decompression runs
                        // out of input.
                        const std::string leq = elementText(g, "Leq");
                        return replaced(g, leq, leq.substr(0, 16));
                    },
                    "Unable to decompress Leq or Lpk of {file}, file may be corrupted"},
        CorruptCase{"spectrum row shorter",
                    [](const std::string& g) { return replaced(g, elementText(g, "f16"), oneDouble); },
                    "Unable to decompress spectrum of {file}, file may be corrupted"},
        CorruptCase{"spectrum row not Base64",
                    [](const std::string& g) { return replaced(g, elementText(g, "f25"), "A"); },
                    "Unable to decompress spectrum of {file}, file may be corrupted"},
        CorruptCase{"period huge",
                    [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", "<dt>1e300</dt>"); }, corruptXML},
        CorruptCase{"period beyond the doubles",
                    [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", "<dt>1e999</dt>"); }, corruptXML},
        CorruptCase{"period zero", [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", "<dt>0</dt>"); },
                    corruptXML},
        CorruptCase{"period negative",
                    [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", "<dt>-0.5</dt>"); }, corruptXML},
        CorruptCase{"period missing", [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", ""); },
                    corruptXML},
        // Periods the level computation refuses at every sampling rate.
        CorruptCase{"period a denormal",
                    [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", "<dt>5e-324</dt>"); },
                    "Unable to read LVX file {file}, file may be corrupted: a period of "},
        CorruptCase{"period below a millisecond and no whole number of samples",
                    [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", "<dt>0.000999</dt>"); },
                    "Unable to read LVX file {file}, file may be corrupted: a period of 0.000999 s is below 1 ms"},
        CorruptCase{"period beyond the longest",
                    [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", "<dt>2000000</dt>"); },
                    "Unable to read LVX file {file}, file may be corrupted: a period of 2000000 s is longer"},
        CorruptCase{"period not a number",
                    [](const std::string& g) { return replaced(g, "<dt>0.5</dt>", "<dt>half</dt>"); }, corruptXML},
        CorruptCase{"channel not a number",
                    [](const std::string& g) { return replaced(g, "<channel>1</channel>", "<channel>one</channel>"); },
                    corruptXML},
        CorruptCase{"bits not a number",
                    [](const std::string& g) { return replaced(g, "<bits>24</bits>", "<bits>24.5</bits>"); },
                    corruptXML},
        CorruptCase{"start time not a date",
                    [](const std::string& g) {
                        // A day past the end of February is not a date; including channel picks
                        // the header startTime.
                        return replaced(g, "<startTime>2023/01/05 12:30:00</startTime><channel>",
                                        "<startTime>2023/02/30 12:30:00</startTime><channel>");
                    },
                    corruptXML},
        CorruptCase{"calibration level not a number",
                    [](const std::string& g) { return replaced(g, "<wavFileLevel>-80<", "<wavFileLevel>low<"); },
                    corruptXML},
        CorruptCase{"tag exclude not a Boolean",
                    [](const std::string& g) { return replaced(g, "<exclude>-1</exclude>", "<exclude>maybe</exclude>"); },
                    corruptXML}));

TEST(LevFileXML, MissingFileShowsAMessageAndLoadsNothing)
{
    TempDir dir;
    TTagList tags;
    std::vector<std::string> messages;
    auto lev = readLevFile(dir.file("none.lvx"), tags, &messages);
    ASSERT_EQ(messages.size(), 1u);
    // The message names the missing file.
    EXPECT_NE(messages[0].find("none.lvx"), std::string::npos);
    EXPECT_EQ(lev->dataLength(), 0);
}

TEST(LevFileXML, SeriesWithoutStartTimeRoundTrips)
{
    TempDir dir;
    TLevFile lev = sampleLevFile(dir.file("nostart.lvx"), 3);
    // A series with nullDate as start must also be writable and readable.
    lev.startTime = nullDate;
    lev.writeXML(nullptr, "");
    TTagList tags;
    std::vector<std::string> messages;
    auto back = readLevFile(lev.LVXFilename, tags, &messages);
    EXPECT_TRUE(messages.empty()) << messages[0];
    // The missing start comes back as nullDate instead of being refused.
    EXPECT_EQ(back->startTime, nullDate);
    EXPECT_EQ(back->dataLength(), 3);
}

TEST(LevFileXML, ALengthClaimIsComparedBeforeTheArraysAreUnpacked)
{
    // A Leq array of 16 Mi periods (128 MiB) packs into about 1.5 MB; the
    // file says 3 periods.  It is refused without unpacking 128 MiB.
    TempDir dir;
    const std::string file = dir.file("claims.lvx");
    {
        // 2^24 doubles of 8 bytes are 128 MiB unpacked; equal values pack small.
        const std::vector<double> many(std::size_t{1} << 24, -40.0);
        const std::string packed = TMyCompression::compressTDoubleDynArrayToBase64(many);
        const std::string good = readBytes(lvxFixture("v2_small.lvx"));
        // Only Leq is replaced, so the file still states three periods.
        writeBytes(file, replaced(good, elementText(good, "Leq"), packed));
    }
    // The peak is reset just before the read so the growth measures the read alone.
    const long before = peakResidentKiB(true);
    TTagList tags;
    std::vector<std::string> messages;
    auto lev = readLevFile(file, tags, &messages);
    const long growth = peakResidentKiB(false) - before;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to decompress Leq or Lpk of " + file + ", file may be corrupted");
    EXPECT_EQ(lev->dataLength(), 0);
    // 48 MiB is well under the 128 MiB that unpacking would take.
    EXPECT_LT(growth, 48 * 1024) << "peak memory grew by " << growth << " KiB";
}

TEST(LevFileXML, ASpectrumRowClaimingMoreThanThePeriodsIsRefused)
{
    TempDir dir;
    const std::string file = dir.file("row.lvx");
    // 100000 values in one row while the file holds three periods.
    const std::vector<double> many(100000, -40.0);
    const std::string good = readBytes(lvxFixture("v2_small.lvx"));
    writeBytes(file, replaced(good, elementText(good, "f16"), TMyCompression::compressTDoubleDynArrayToBase64(many)));
    TTagList tags;
    std::vector<std::string> messages;
    auto lev = readLevFile(file, tags, &messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to decompress spectrum of " + file + ", file may be corrupted");
    EXPECT_EQ(lev->dataLength(), 0);
}

TEST(LevFileXML, ARecorderIdWithNulPaddingIsWrittenAsTheRecorderKnowsIt)
{
    TempDir dir;
    const std::string name = dir.file("padded.lvx");
    TLevFile lev = sampleLevFile(name, 10);
    // H1 followed by three NUL bytes.
    lev.hydrophoneID = std::string("H1\0\0\0", 5);
    lev.writeXML(nullptr, "");
    // No NUL byte reaches the file.
    EXPECT_EQ(readBytes(name).find('\0'), std::string::npos);

    TTagList tags;
    std::vector<std::string> messages;
    auto back = readLevFile(name, tags, &messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(back->hydrophoneID, "H1");
    EXPECT_EQ(back->dataLength(), 10);
}

TEST(LevFileXML, AnEmbeddedCalibrationThatIsNotFiniteIsNoCalibration)
{
    // Files written while an infinite calibration was accepted keep their
    // levels; only the calibration is dropped.
    TempDir dir;
    const std::string good = readBytes(lvxFixture("v2_small.lvx"));
    const std::string file = dir.file("inf.lvx");
    // Both infinities, an overflowing 1e999 and NaN in place of -80.
    for (const char* level : {"INF", "-INF", "1e999", "NAN"}) {
        SCOPED_TRACE(level);
        writeBytes(file, replaced(good, "<wavFileLevel>-80<", std::string("<wavFileLevel>") + level + "<"));
        TTagList tags;
        std::vector<std::string> messages;
        auto lev = readLevFile(file, tags, &messages);
        EXPECT_TRUE(messages.empty()) << messages.front();
        // All three periods still load.
        EXPECT_EQ(lev->dataLength(), 3);
        EXPECT_FALSE(lev->tempCalibration.isOK());
    }
}
