/*
 * Tests convertMeterLevelsAndAudio, which reads measurement folders and writes one level file
 * (.lvx) and one WAV per audio file. Each folder holds settings XML, 16-bit .bid stores of levels,
 * peaks and 36 bands per interval, and an Audio folder. makeMeasurement builds folders whose
 * stored values encode interval and band, so every written level can be checked against leqAt,
 * peakAt and bandAt. Converted owns a temporary directory with a root, a destination and a script
 * that copies audio in place of ffmpeg; run() converts the root into the destination.
 * Parameterized MendCase setups with their checks cover edge cases, and further tests cover dating
 * audio before the start, unreadable or oversized stores, memory bounds, failing folders,
 * audio-only conversion and the path helpers.
 */
#include "recordings/MeterConversion.h"

#include "core/Settings.h"
#include "core/Tag.h"
#include "recordings/LevFile.h"
#include "StoredBands.h"
#include "recordings/ScriptHelpers.h"
#include "support/MemoryLimit.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

namespace fs = std::filesystem;

// 2019-03-12 is day 43536 counted from 1899-12-30 (43466 is 2019-01-01).
constexpr double meterConversionDay20190312 = 43536;
// Start times are counted in days, so one second is 1/86400 of a day.
constexpr double meterConversionOneSecond = 1.0 / 86400;

// Store values chosen so that every interval i and band b can be checked by hand.
double leqAt(std::int64_t i) { return i / 100.0; }
// The stores hold i + 10000 for peaks, read back in hundredths: interval 300 gives 103.00.
double peakAt(std::int64_t i) { return (i + 10000) / 100.0; }
// Band b of interval i is stored as 8i + b: interval 300, band 17 gives 2417, read as 24.17.
double bandAt(std::int64_t i, int b) { return (8 * i + b) / 100.0; }

// The folder name gives the measurement's start, and optionally its end. site is spliced raw into
// infos.xml and interval into RecordingInterval as text, so tests can give malformed or odd
// values; intervals is the number of values each store holds.
struct Measurement {
    std::string name = "20190312_120000";
    std::string site = "<SiteName>SITE</SiteName>";
    std::string interval = "1";
    int intervals = 3600;
    bool leq = true, peak = true, bands = true;
    std::string leqTail;                       // bytes appended to LZeq.bid
    std::vector<std::string> audio{"120500_121000.mp3"};
};

// Writes infos.xml naming Config1 as active, and Config1.xml with the recording interval. Each
// enabled store is written as 16-bit samples, and each audio file's content is the text "mp3 of"
// plus its name, so a WAV copy shows which file it came from. Returns the folder path.
std::string makeMeasurement(const fs::path& root, const Measurement& m)
{
    const fs::path folder = root / m.name;
    fs::create_directories(folder / "settings" / "configuration");
    fs::create_directories(folder / "Audio");
    writeBytes((folder / "settings" / "infos.xml").string(),
               "<Infos>" + m.site + "<SiteInformation>pier</SiteInformation>"
                                    "<ActiveConfiguration>Config1</ActiveConfiguration></Infos>");
    writeBytes((folder / "settings" / "configuration" / "Config1.xml").string(),
               "<Configuration><Store><LZeq>1</LZeq><LZPeak>1</LZPeak></Store><Param><RecordingInterval>" +
                   m.interval + "</RecordingInterval></Param></Configuration>");
    // Bands are written interval by interval, 36 per interval, so band b of interval i is sample
    // 36i + b.
    std::vector<std::int16_t> leqs, peaks, bands;
    for (int i = 0; i < m.intervals; ++i) {
        leqs.push_back(static_cast<std::int16_t>(i));
        peaks.push_back(static_cast<std::int16_t>(i + 10000));
        for (int b = 0; b < 36; ++b)
            bands.push_back(static_cast<std::int16_t>(8 * i + b));
    }
    // A disabled store is not written at all, which differs from a store that exists but cannot be
    // read.
    if (m.leq)
        writeBytes((folder / "LZeq.bid").string(), samples16(leqs) + m.leqTail);
    if (m.peak)
        writeBytes((folder / "LZpeak.bid").string(), samples16(peaks));
    if (m.bands)
        writeBytes((folder / "OctLeq3.bid").string(), samples16(bands));
    for (const std::string& audio : m.audio)
        writeBytes((folder / "Audio" / audio).string(), "mp3 of " + audio);
    return folder.string();
}

// A stand-in for ffmpeg: copies the input to the output and logs its arguments.
struct StandInFFmpeg {
    // Writes a shell script that appends all its arguments to the log and copies its third
    // argument to its fourth, each with the "file:" prefix stripped. The converter's call must
    // therefore be shaped as "-y -i file:input file:output".
    explicit StandInFFmpeg(const TempDir& dir)
        : log(dir.file("ffmpeg.log")),
          path(writeScript(dir.file("ffmpeg"), "echo \"$@\" >> '" + log +
                                                   "'\nin=\"${3#file:}\"\nout=\"${4#file:}\"\n"
                                                   "cat \"$in\" > \"$out\"")) {}
    // log is declared before path so that it is initialized first; path's initializer builds the
    // script from log.
    std::string log;
    std::string path;
};

// Collects the regular files below folder as relative paths; the std::set makes comparisons
// independent of directory order.
std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// Read as a project in air reads them: the bands are the air table's.
std::unique_ptr<TLevFile> readLevelFile(const std::string& file, IMessageBox& messages)
{
    // The tag list is empty, so no tags are applied while reading.
    TTagList tags;
    return TLevFile::createFromXML(file, tags, messages, TMedium::Air);
}

// Members initialize in declaration order: root, destination and the ffmpeg script all depend on
// dir. root is created only by makeMeasurement or a test, while destination is created here.
struct Converted {
    TempDir dir;
    fs::path root = dir.path() / "root";
    fs::path destination = dir.path() / "out";
    StandInFFmpeg ffmpeg{dir};
    RecordingMessageBox box;
    TMeterConversionResult result;

    Converted() { fs::create_directories(destination); }
    void run()
    {
        result = convertMeterLevelsAndAudio(root.string(), destination.string(), ffmpeg.path, nullptr, box);
    }
    std::string out(const std::string& name) const { return (destination / name).string(); }
};

} // namespace

// Expects one folder with three audio entries and one folder without Leq or band stores. Only the
// .mp3 and .mpeg3 files produce output; the upper-case .MP3 and notes.txt produce neither files
// nor messages.
TEST(MeterConversion, WritesTheLevelsOfEachAudioFileAndItsWAV)
{
    Converted c;
    Measurement m;
    m.audio = {"120500_121000.mp3", "121000_121500.MP3", "notes.txt"};
    const std::string folder = makeMeasurement(c.root, m);
    Measurement bare;
    bare.name = "20190313_080000";
    bare.leq = bare.bands = false;
    bare.audio = {"080000_080010.mpeg3"};
    makeMeasurement(c.root, bare);
    c.run();

    EXPECT_TRUE(c.box.messages.empty()) << c.box.messages.front();
    EXPECT_EQ(c.result.folders, 2);
    // Output names are the site, an underscore, the folder's date and the audio file's start time.
    EXPECT_EQ(filesIn(c.destination), (std::set<std::string>{"SITE_20190312120500.lvx", "SITE_20190312120500.wav",
                                                            "SITE_20190313080000.lvx", "SITE_20190313080000.wav"}));
    EXPECT_EQ(readBytes(c.out("SITE_20190312120500.wav")), "mp3 of 120500_121000.mp3");
    // ffmpeg writes a temporary WAV beside the target, renamed when it succeeds.
    const std::string log = readBytes(c.ffmpeg.log);
    // Only the first logged call is inspected: its target is a file in the destination whose name
    // begins with "." and the site, and which ends in .wav.
    const std::string firstCall = log.substr(0, log.find('\n'));
    EXPECT_EQ(firstCall.rfind("-y -i file:" + folder + "/Audio/120500_121000.mp3 file:" + c.destination.string() +
                                  "/.SITE_20190312120500.",
                              0),
              0u)
        << firstCall;
    EXPECT_TRUE(firstCall.ends_with(".wav")) << firstCall;

    // 12:05:00 is 300 s after the start: intervals 300 .. 599.
    const auto levels = readLevelFile(c.out("SITE_20190312120500.lvx"), c.box);
    // The audio name 120500_121000 spans 300 s after the folder's start at 1 s intervals, so 300
    // periods from interval 300.
    ASSERT_EQ(levels->dataLength(), 300);
    EXPECT_EQ(levels->hydrophoneID, "SITE");
    // The start time is the folder's day plus 12 h 5 min in days, 43500/86400.
    EXPECT_NEAR(levels->startTime, meterConversionDay20190312 + (12 * 3600 + 300) * meterConversionOneSecond, 1e-9);
    EXPECT_EQ(levels->dt, 1.0);
    EXPECT_EQ(levels->bits, 16);
    EXPECT_EQ(levels->WAVFilename, c.out("SITE_20190312120500.wav"));
    for (int p : {0, 1, 150, 299}) {
        EXPECT_DOUBLE_EQ(levels->data[p].Leq, leqAt(300 + p));
        EXPECT_DOUBLE_EQ(levels->data[p].Lpk, peakAt(300 + p));
    }
    const auto spectrum = storedBandLevels(*levels);
    ASSERT_EQ(spectrum.size(), 36u);
    // The 36 stored bands run from relative index -22 to 13 inclusive.
    EXPECT_EQ(levels->bands.firstBandRelInd, -22);
    EXPECT_EQ(levels->bands.lastBandRelInd, 13);
    for (int b : {0, 17, 35})
        for (int p : {0, 299})
            EXPECT_DOUBLE_EQ(spectrum[b][p], bandAt(300 + p, b));
    EXPECT_EQ(levels->tempCalibration.actualLevel, 0.0);
    EXPECT_EQ(levels->tempCalibration.wavFileLevel, 0.0);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(c.out("SITE_20190312120500.lvx").c_str()));
    const std::string xml = readBytes(c.out("SITE_20190312120500.lvx"));
    // Only the presence of these two strings in the written XML is checked.
    EXPECT_NE(xml.find("f6.3"), std::string::npos);
    EXPECT_NE(xml.find("f20000"), std::string::npos);

    // The folder with only a peak store: Leq 0, bands missing.
    const auto bareLevels = readLevelFile(c.out("SITE_20190313080000.lvx"), c.box);
    // The bare folder's audio spans 10 s, so 10 periods. Its missing Leq store reads as 0, and its
    // missing band store leaves the bands NaN.
    ASSERT_EQ(bareLevels->dataLength(), 10);
    EXPECT_EQ(bareLevels->data[0].Leq, 0.0);
    EXPECT_DOUBLE_EQ(bareLevels->data[9].Lpk, peakAt(9));
    EXPECT_TRUE(std::isnan(bareLevels->bandRow(10)[5]));
}

namespace {

// name labels the case in output and becomes the test's name; make builds the measurement before
// run(), and check inspects results after it.
struct MendCase {
    const char* name;
    std::function<void(Converted&)> make;
    std::function<void(Converted&)> check;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const MendCase& c, std::ostream* os) { *os << c.name; }

bool anyMessageContains(const RecordingMessageBox& box, const std::string& text)
{
    for (const std::string& m : box.messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

const MendCase mendCases[] = {
    {"audio beyond the stores ends with them, reported",
     [](Converted& c) {
         Measurement m;
         m.intervals = 600;
         m.audio = {"120900_121100.mp3"}; // intervals 540 .. 659 of 600
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         // Audio from 540 s over 120 s reaches interval 659, but the stores end at 599. The level
         // file keeps the 60 periods that exist, and a single error gives the 60 s overrun.
         EXPECT_EQ(c.box.errors, std::vector<std::string>{
                                     "Audio file " + (c.root / "20190312_120000" / "Audio" / "120900_121100.mp3").string() +
                                     " reaches 60 s beyond the levels of its measurement (600 recording intervals of "
                                     "1 s from 2019/03/12 12:00:00); its level file ends with them"});
         const auto levels = readLevelFile(c.out("SITE_20190312120900.lvx"), c.box);
         ASSERT_EQ(levels->dataLength(), 60);
         EXPECT_DOUBLE_EQ(levels->data[59].Leq, leqAt(599));
         EXPECT_DOUBLE_EQ(levels->data[59].Lpk, peakAt(599));
         EXPECT_DOUBLE_EQ(storedBandLevels(*levels)[3][59], bandAt(599, 3));
         EXPECT_EQ(readBytes(c.out("SITE_20190312120900.wav")), "mp3 of 120900_121100.mp3");
     }},
    {"audio a second beyond the stores is no news",
     [](Converted& c) {
         Measurement m;
         m.intervals = 600;
         // Audio to interval 600 overruns 600 stored intervals by one second, which is accepted
         // silently with 60 periods.
         m.audio = {"120900_121001.mp3"}; // intervals 540 .. 600 of 600
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(c.box.messages.empty()) << c.box.messages.front();
         EXPECT_EQ(readLevelFile(c.out("SITE_20190312120900.lvx"), c.box)->dataLength(), 60);
     }},
    {"audio outside the stores skipped",
     [](Converted& c) {
         Measurement m;
         m.intervals = 600;
         // 121000 is 600 s after the start, the first interval past the 600 stored, so neither
         // file has levels, nothing is written and the run ends with an error.
         m.audio = {"121000_121100.mp3", "121100_121200.mp3"};
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(filesIn(c.destination).empty());
         EXPECT_TRUE(anyMessageContains(c.box, "121000_121100.mp3 skipped: it lies outside the levels of its "
                                               "measurement (600 recording intervals of 1 s from 2019/03/12 12:00:00)"));
         EXPECT_TRUE(anyMessageContains(c.box, "121100_121200.mp3 skipped: it lies outside"));
         EXPECT_EQ(c.box.errors.back(), "No level file was written from the measurement folders in " + c.root.string());
     }},
    {"audio starting further before the stores than they last skipped",
     [](Converted& c) {
         Measurement m;
         m.intervals = 60;
         // The audio starts 300 s before the start while the stores last only 60 s, so it is
         // skipped; ten seconds before a longer measurement is accepted in a later test.
         m.audio = {"115500_120100.mp3"}; // 300 s before 60 s of levels
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(filesIn(c.destination).empty());
         EXPECT_TRUE(anyMessageContains(c.box, "115500_120100.mp3 skipped: it starts 300 s before the levels of its "
                                               "measurement (60 recording intervals of 1 s from 2019/03/12 12:00:00), "
                                               "more than they last"));
     }},
    {"a folder without stores skipped",
     [](Converted& c) {
         Measurement m;
         m.leq = m.peak = m.bands = false;
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(filesIn(c.destination).empty());
         EXPECT_TRUE(anyMessageContains(c.box, "120500_121000.mp3 skipped: its measurement holds no levels to read"));
     }},
    {"a folder without audio files writes nothing and says so",
     [](Converted& c) {
         Measurement m;
         // A folder with stores but no audio is still counted in result.folders, yet it yields no
         // level file, so the run's single error is that nothing was written.
         m.audio = {};
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_EQ(c.box.errors,
                   std::vector<std::string>{"No level file was written from the measurement folders in " +
                                            c.root.string()});
         EXPECT_EQ(c.result.folders, 1);
     }},
    {"interval of zero skipped",
     [](Converted& c) {
         Measurement m;
         m.interval = "0";
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(filesIn(c.destination).empty());
         EXPECT_TRUE(anyMessageContains(c.box, "skipped: the recording interval of its measurement is 0 s"));
     }},
    {"negative interval skipped",
     [](Converted& c) {
         Measurement m;
         m.interval = "-1";
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(filesIn(c.destination).empty());
         // The skip is the first of exactly two messages.
         ASSERT_EQ(c.box.messages.size(), 2u);
         EXPECT_NE(c.box.messages[0].find("skipped: the recording interval of its measurement is -1 s"),
                   std::string::npos);
     }},
    {"interval too short for any memory skipped",
     [](Converted& c) {
         Measurement m;
         // An interval of 1e-300 s would make the audio span an enormous number of intervals; only
         // the message's mention of recording intervals is checked.
         m.interval = "1e-300";
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(filesIn(c.destination).empty());
         EXPECT_TRUE(anyMessageContains(c.box, "recording intervals"));
     }},
    {"length of zero skipped, the next file converted",
     [](Converted& c) {
         Measurement m;
         // Both files start at 121000 and would get the same output names; skipping the
         // zero-length first one leaves the names to the second, whose content is checked.
         m.audio = {"121000_121000.mp3", "121000_121001.mp3"};
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(anyMessageContains(c.box, "121000_121000.mp3 skipped: it spans 0 recording intervals"));
         EXPECT_EQ(filesIn(c.destination),
                   (std::set<std::string>{"SITE_20190312121000.lvx", "SITE_20190312121000.wav"}));
         EXPECT_EQ(readBytes(c.out("SITE_20190312121000.wav")), "mp3 of 121000_121001.mp3");
     }},
    {"site name cannot leave the destination",
     [](Converted& c) {
         Measurement m;
         // fileNamePart turns '/' into '_' and the leading dots into '_', so the files stay in the
         // destination, while the level file still records the raw site name.
         m.site = "<SiteName>../../escaped/x</SiteName>";
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_EQ(filesIn(c.destination), (std::set<std::string>{"___.._escaped_x_20190312120500.lvx",
                                                                 "___.._escaped_x_20190312120500.wav"}));
         EXPECT_FALSE(fs::exists(c.dir.path() / "escaped"));
         EXPECT_EQ(readLevelFile(c.out("___.._escaped_x_20190312120500.lvx"), c.box)->hydrophoneID,
                   "../../escaped/x");
     }},
    {"site names of dots give visible files",
     [](Converted& c) {
         Measurement dot;
         dot.site = "<SiteName>.</SiteName>";
         // "." becomes "_" and "../.." becomes "___..", each followed by the "_" separator, so
         // neither name starts with a dot.
         makeMeasurement(c.root, dot);
         Measurement up;
         up.name = "20190313_120000";
         up.site = "<SiteName>../..</SiteName>";
         makeMeasurement(c.root, up);
     },
     [](Converted& c) {
         EXPECT_EQ(filesIn(c.destination),
                   (std::set<std::string>{"__20190312120500.lvx", "__20190312120500.wav", "___.._20190313120500.lvx",
                                          "___.._20190313120500.wav"}));
         EXPECT_EQ(readLevelFile(c.out("__20190312120500.lvx"), c.box)->hydrophoneID, ".");
     }},
    {"a '.' in the site name keeps the files apart",
     [](Converted& c) {
         Measurement m;
         m.site = "<SiteName>Pier.North</SiteName>";
         // Dots after the first character are kept, so both Pier.North files keep distinct full
         // names.
         m.audio = {"120500_121000.mp3", "121000_121500.mp3"};
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_EQ(filesIn(c.destination),
                   (std::set<std::string>{"Pier.North_20190312120500.lvx", "Pier.North_20190312120500.wav",
                                          "Pier.North_20190312121000.lvx", "Pier.North_20190312121000.wav"}));
         EXPECT_EQ(readBytes(c.out("Pier.North_20190312121000.wav")), "mp3 of 121000_121500.mp3");
     }},
    {"destination inside the root is no measurement",
     [](Converted& c) {
         makeMeasurement(c.root, Measurement{});
         // The destination is moved inside the root after the measurement is made; it must not
         // count as a folder, so result.folders stays 1.
         c.destination = c.root / "converted";
         fs::create_directories(c.destination);
     },
     [](Converted& c) {
         EXPECT_TRUE(c.box.messages.empty()) << c.box.messages.front();
         EXPECT_EQ(c.result.folders, 1);
         EXPECT_EQ(filesIn(c.destination),
                   (std::set<std::string>{"SITE_20190312120500.lvx", "SITE_20190312120500.wav"}));
     }},
    {"audio after midnight gets the next day",
     [](Converted& c) {
         Measurement m;
         m.name = "20190312_220000_063000";
         m.intervals = 30000;
         // The folder name gives the start time 220000 and the end time 063000, so audio at 013000
         // falls on the next day and audio at 235500 stays on the start day.
         m.audio = {"013000_014000.mp3", "235500_000500.mp3"};
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(c.box.messages.empty()) << c.box.messages.front();
         // 01:30 on the 13th is 3.5 h = 12600 s after 22:00 on the 12th.
         const auto night = readLevelFile(c.out("SITE_20190313013000.lvx"), c.box);
         EXPECT_NEAR(night->startTime, meterConversionDay20190312 + 1 + 1.5 / 24, 1e-9);
         ASSERT_EQ(night->dataLength(), 600);
         EXPECT_DOUBLE_EQ(night->data[0].Leq, leqAt(12600));
         // 23:55 to 00:05 crosses midnight: 600 intervals from 6900.
         const auto crossing = readLevelFile(c.out("SITE_20190312235500.lvx"), c.box);
         ASSERT_EQ(crossing->dataLength(), 600);
         EXPECT_DOUBLE_EQ(crossing->data[0].Leq, leqAt(6900));
     }},
    {"values a read error left unread are missing",
     [](Converted& c) {
         Measurement m;
         m.intervals = 599;
         // 599 values plus one stray byte make 1199 bytes. The read error is reported, and the
         // last period of 120900_121000 (interval 599) is NaN, while interval 598 reads normally.
         m.leqTail = "\x01"; // 1199 bytes: 599.5 values round to 600
         m.audio = {"120900_121000.mp3"};
         makeMeasurement(c.root, m);
     },
     [](Converted& c) {
         EXPECT_TRUE(anyMessageContains(c.box, "ProcessBinaryFile, cannot read file: "));
         const auto levels = readLevelFile(c.out("SITE_20190312120900.lvx"), c.box);
         ASSERT_EQ(levels->dataLength(), 60);
         EXPECT_DOUBLE_EQ(levels->data[58].Leq, leqAt(598));
         EXPECT_TRUE(std::isnan(levels->data[59].Leq));
     }},
    {"folders in name order",
     [](Converted& c) {
         Measurement later;
         later.name = "20190313_120000";
         // With an empty site fragment the folder takes the site of the folder processed before
         // it. ALPHA on both shows that 20190312 is processed before 20190313, though it was
         // created second.
         later.site = ""; // takes the site of the folder before it
         makeMeasurement(c.root, later);
         Measurement first;
         first.site = "<SiteName>ALPHA</SiteName>";
         makeMeasurement(c.root, first);
     },
     [](Converted& c) {
         EXPECT_EQ(filesIn(c.destination),
                   (std::set<std::string>{"ALPHA_20190312120500.lvx", "ALPHA_20190312120500.wav",
                                          "ALPHA_20190313120500.lvx", "ALPHA_20190313120500.wav"}));
     }},
    {"no measurement folder",
     [](Converted& c) { fs::create_directories(c.root); },
     [](Converted& c) {
         EXPECT_EQ(c.box.messages, std::vector<std::string>{noMeterFoldersMessage});
         EXPECT_EQ(c.result.folders, 0);
     }},
};

class MeterConversionMends : public ::testing::TestWithParam<MendCase> {};

// gtest test names allow only letters, digits and underscores, so every other character of the
// case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Cases, MeterConversionMends, ::testing::ValuesIn(mendCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

} // namespace

TEST_P(MeterConversionMends, BehaveSoundly)
{
    Converted c;
    GetParam().make(c);
    c.run();
    GetParam().check(c);
}

// Audio that starts before its measurement's start time of day lies on the
// next day only when that puts it inside the measurement (up to the end its
// folder's name gives, or its start plus the stores' values); otherwise on
// the start day, its periods before the start missing.
TEST(MeterConversion, AudioBeforeTheStartIsDatedInsideTheMeasurement)
{
    // firstInterval is the store index of the level file's first period; periods is its expected
    // length.
    struct Case {
        const char* what;
        const char* folder;
        int intervals;
        const char* audio;
        const char* levelFile;
        std::int64_t firstInterval; // of the stores; negative before the start
        int periods;
    };
    // The first case spans 115950 to 120010, giving -10 to 9 over 20 periods, the first 10 NaN.
    // The second stays on the start day, since the next day's 21:30 would pass the 06:30 end: 1800
    // s before, 2100 periods. In the third and fourth, 01:00 is 3 h after 22:00. Without an end in
    // the name, 30600 values of 1 s reach 8.5 h, so the next day still fits.
    const Case cases[] = {
        {"day measurement, audio from 10 s before its start", "20190315_120000", 30, "115950_120010.mp3",
         "SITE_20190315115950.lvx", -10, 20},
        {"night measurement, audio from before its start", "20190312_220000_063000", 30600, "213000_220500.mp3",
         "SITE_20190312213000.lvx", -1800, 2100},
        {"night measurement, audio after midnight", "20190312_220000_063000", 30600, "010000_011000.mp3",
         "SITE_20190313010000.lvx", 3 * 3600, 600},
        {"night measurement without its end in the name: the values give it", "20190312_220000", 30600,
         "010000_011000.mp3", "SITE_20190313010000.lvx", 3 * 3600, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Converted conv;
        Measurement m;
        m.name = c.folder;
        m.intervals = c.intervals;
        m.audio = {c.audio};
        makeMeasurement(conv.root, m);
        conv.run();
        EXPECT_TRUE(conv.box.messages.empty()) << conv.box.messages.front();
        ASSERT_EQ(conv.result.levelFiles, std::vector<std::string>{conv.out(c.levelFile)});
        const auto levels = readLevelFile(conv.out(c.levelFile), conv.box);
        ASSERT_EQ(levels->dataLength(), c.periods);
        const auto spectrum = storedBandLevels(*levels);
        for (int p = 0; p < c.periods; ++p) {
            const std::int64_t i = c.firstInterval + p;
            // Periods before index 0 or past the stored values must be missing in Leq, Lpk and the
            // bands alike.
            if (i >= 0 && i < c.intervals) {
                ASSERT_DOUBLE_EQ(levels->data[p].Leq, leqAt(i)) << p;
                // The stores hold 16-bit values: 8 i + b wraps for large i.
                ASSERT_DOUBLE_EQ(spectrum[20][p], static_cast<std::int16_t>(8 * i + 20) / 100.0) << p;
            } else {
                ASSERT_TRUE(std::isnan(levels->data[p].Leq)) << p;
                ASSERT_TRUE(std::isnan(levels->data[p].Lpk)) << p;
                ASSERT_TRUE(std::isnan(spectrum[20][p])) << p;
            }
        }
    }

    // The values end before the next day's audio, which stays on the start
    // day, 21 hours before them: it holds none of them.
    Converted conv;
    Measurement m;
    m.name = "20190312_220000";
    // 600 values end 10 min after 22:00, so the 01:00 audio cannot lie on the next day; on the
    // start day it lies 21 h before the values and is skipped.
    m.intervals = 600;
    m.audio = {"010000_011000.mp3"};
    makeMeasurement(conv.root, m);
    conv.run();
    EXPECT_TRUE(conv.result.levelFiles.empty());
    EXPECT_TRUE(anyMessageContains(conv.box, "010000_011000.mp3 skipped: it lies outside the levels of its measurement "
                                             "(600 recording intervals of 1 s from 2019/03/12 22:00:00)"));
}

// An entry named like a store that is no readable file is reported, and its
// values are missing rather than the 0 dB of a folder without that store.
TEST(MeterConversion, AStoreThatCannotBeOpenedIsReported)
{
    Converted c;
    Measurement m;
    m.leq = false;
    const std::string folder = makeMeasurement(c.root, m);
    // A symlink to a file that does not exist makes LZeq.bid present but unopenable; Leq is NaN
    // and the peaks are still read.
    fs::create_symlink(c.dir.file("elsewhere.bid"), fs::path(folder) / "LZeq.bid");
    c.run();
    ASSERT_EQ(c.box.messages.size(), 1u);
    EXPECT_EQ(c.box.messages[0].rfind("ProcessBinaryFile, cannot read file: " + folder + "/LZeq.bid EFOpenError:", 0),
              0u)
        << c.box.messages[0];
    const auto levels = readLevelFile(c.out("SITE_20190312120500.lvx"), c.box);
    ASSERT_EQ(levels->dataLength(), 300);
    EXPECT_TRUE(std::isnan(levels->data[0].Leq));
    EXPECT_DOUBLE_EQ(levels->data[0].Lpk, peakAt(300));
}

// A measurement of 30 s whose folder name gives its end holds 30 values, or
// 31 with a last partial interval; a store holding more does not belong to
// it and is refused, its values missing.
TEST(MeterConversion, AStoreLargerThanItsMeasurementIsRefused)
{
    // The name fixes 30 s: 30 and 31 values are read, while 32 and 100000 are refused with one
    // message and Leq is left NaN.
    for (const int values : {30, 31, 32, 100000}) {
        SCOPED_TRACE(values);
        Converted c;
        Measurement m;
        m.name = "20190312_120000_120030";
        m.intervals = 30;
        m.bands = false;
        // 120010_120020 covers intervals 10 to 19, hence 10 periods beginning at leqAt(10).
        m.audio = {"120010_120020.mp3"};
        const std::string folder = makeMeasurement(c.root, m);
        std::vector<std::int16_t> leqs;
        for (int i = 0; i < values; ++i)
            leqs.push_back(static_cast<std::int16_t>(i));
        writeBytes(folder + "/LZeq.bid", samples16(leqs));
        c.run();
        const auto levels = readLevelFile(c.out("SITE_20190312120010.lvx"), c.box);
        ASSERT_EQ(levels->dataLength(), 10);
        if (values <= 31) {
            EXPECT_TRUE(c.box.messages.empty()) << c.box.messages.front();
            EXPECT_DOUBLE_EQ(levels->data[0].Leq, leqAt(10));
        } else {
            EXPECT_EQ(c.box.messages, std::vector<std::string>{
                                          folder + "/LZeq.bid holds " + std::to_string(values) +
                                          " values, more than the 30 recording intervals of its measurement from "
                                          "2019/03/12 12:00:00 to 2019/03/12 12:00:30; it is not read."});
            EXPECT_TRUE(std::isnan(levels->data[0].Leq));
        }
    }
}

// What a conversion holds does not grow with the size of the stores: with
// the address space of the process limited to 512 MiB more than it holds, a
// measurement whose stores are sparse files of 2 GiB and more (the spectra
// 9 GiB) converts as one with small stores.  (A limit on the address space does not go with
// the address sanitizer's shadow memory, so that build leaves it out.)
TEST(MeterConversion, StoresLargerThanMemoryAreReadByPosition)
{
    if (!addressSpaceLimitsWork())
        GTEST_SKIP() << "address space limits do not go with the address sanitizer";
    Converted c;
    Measurement m;
    // intervals = 0 writes empty stores, which are then grown into sparse files of zeros: 2^30 Leq
    // values, one more for the peaks, and 36 × 2^27 band values. Zero bytes read as 0 dB.
    m.intervals = 0;
    const std::string folder = makeMeasurement(c.root, m);
    for (const auto& [store, size] : {std::pair<const char*, std::uintmax_t>{"LZeq.bid", std::uintmax_t(1) << 31},
                                      {"LZpeak.bid", (std::uintmax_t(1) << 31) + 2},
                                      {"OctLeq3.bid", std::uintmax_t(72) << 27}})
        fs::resize_file(fs::path(folder) / store, size);

    // The run passes only if it finishes within the limit with no messages and the expected zeros
    // at period 299.
    const int status = runWithinMemory(std::size_t(512) << 20, [&] {
        c.run();
        const auto levels = readLevelFile(c.out("SITE_20190312120500.lvx"), c.box);
        return c.box.messages.empty() && levels->dataLength() == 300 && levels->data[299].Leq == 0 &&
               levels->bandRow(35)[299] == 0;
    });
    EXPECT_EQ(status, 0) << memoryOutcome(status);
}

// What a conversion holds follows the records its stores hold, not the
// span its names claim: a measurement of 4.33 ms intervals whose stores
// hold 10 records, with an audio file named to last a day (19.95 million
// intervals), converts with the address space limited to 256 MiB more than
// the process holds; its level file holds the 10 records, and the audio
// reaching a day beyond them is reported.  (A limit on the address space does not go with the
// address sanitizer's shadow memory, so that build leaves it out.)
TEST(MeterConversion, WhatAConversionHoldsFollowsItsStores)
{
    if (!addressSpaceLimitsWork())
        GTEST_SKIP() << "address space limits do not go with the address sanitizer";
    Converted c;
    Measurement m;
    // 120000_115959 ends a second before it starts, so it ends on the next day, 86399 s later,
    // nearly 20 million intervals of 0.00433 s, while the stores hold 10.
    m.interval = "0.00433";
    m.intervals = 10;
    m.audio = {"120000_115959.mp3"};
    makeMeasurement(c.root, m);
    const int status = runWithinMemory(std::size_t(256) << 20, [&] {
        c.run();
        const auto levels = readLevelFile(c.out("SITE_20190312120000.lvx"), c.box);
        // The check needs exactly one message, the overrun.
        return levels->dataLength() == 10 && levels->data[9].Leq == leqAt(9) && storedBandLevels(*levels)[35][9] == bandAt(9, 35) &&
               c.box.messages.size() == 1 && c.box.messages[0].find("reaches 86398.9581 s beyond the levels of its measurement (10 recording "
                                           "intervals of 0.00433 s from 2019/03/12 12:00:00)") != std::string::npos;
    });
    EXPECT_EQ(status, 0) << memoryOutcome(status);
}

TEST(MeterConversion, AFolderThatCannotBeReadEndsTheRunKeepingWhatWasWritten)
{
    Converted c;
    makeMeasurement(c.root, Measurement{});
    // Folders go in name order, so the first folder's file is written before the settings-less
    // second folder throws, and the file remains.
    fs::create_directories(c.root / "20190313_120000"); // no settings
    EXPECT_THROW(c.run(), std::runtime_error);
    EXPECT_TRUE(fs::exists(c.out("SITE_20190312120500.lvx")));
}

TEST(MeterConversion, AudioOnlyNamesTheFilesAfterTheFolderAndTheAudioFile)
{
    Converted c;
    Measurement m;
    m.name = "20190312_120000_130000";
    m.audio = {"120500_121000.mp3", "121000_121500.mpeg3", "skip.wav"};
    makeMeasurement(c.root, m);
    // convertMeterAudio writes only WAVs: skip.wav produces nothing, and each name is a fixed
    // prefix, the folder's date and the audio file's end time.
    c.result = convertMeterAudio(c.root.string(), c.destination.string(), c.ffmpeg.path, nullptr, c.box);
    EXPECT_TRUE(c.box.messages.empty()) << c.box.messages.front();
    // The folder's path ends 20190312_120000_130000: its third-last part is the date.
    EXPECT_EQ(filesIn(c.destination), (std::set<std::string>{"01dB-Audio_20190312121000.wav",
                                                            "01dB-Audio_20190312121500.wav"}));
    EXPECT_EQ(readBytes(c.out("01dB-Audio_20190312121500.wav")), "mp3 of 121000_121500.mpeg3");
}

TEST(MeterConversion, PathTokensAndFileNameParts)
{
    // Paths split on '/', '\\', '_' and '.', and a leading '/' yields an empty first token.
    EXPECT_EQ(splitPathTokens("/m/20190312_120000/Audio/120500_121000.mp3"),
              (std::vector<std::string>{"", "m", "20190312", "120000", "Audio", "120500", "121000", "mp3"}));
    EXPECT_EQ(splitPathTokens("C:\\a\\b.c"), (std::vector<std::string>{"C:", "a", "b", "c"}));
    // Separators and newlines become '_', and leading dots become '_', while later and trailing
    // dots stay.
    EXPECT_EQ(fileNamePart("a/b\\c\nd.e"), "a_b_c_d.e");
    EXPECT_EQ(fileNamePart("."), "_");
    EXPECT_EQ(fileNamePart(".."), "__");
    EXPECT_EQ(fileNamePart("../.."), "___..");
    EXPECT_EQ(fileNamePart(".hidden.site"), "_hidden.site");
    EXPECT_EQ(fileNamePart("Pier.North."), "Pier.North.");
}
