#include "recordings/WAVFileName.h"
#include "recordings/WAVReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace snv;
using namespace snv::test;

namespace {

// 2023-01-05 is day 44931 after 1899-12-30.
constexpr TDateTime jan5At1230 = 44931.0 + 12.5 / 24.0;

struct NameCase {
    const char* path;
    bool matches;
    const char* id;
    TDateTime start;
};

} // namespace

TEST(WAVFileName, ConventionTable)
{
    const NameCase cases[] = {
        {"H1_20230105_123000.wav", true, "H1", jan5At1230},                 // date and time apart
        {"H1.20230105.123000.wav", true, "H1", jan5At1230},
        {"/data/5003.230105123000.wav", true, "5003", jan5At1230},         // 12 digits
        {"ST300_2023-01-05_12-30-00.wav", true, "ST300", jan5At1230},      // dashed
        {"ST300_2023-01-05_12h30m00.wav", true, "ST300", jan5At1230},      // any separators inside
        {"rec_20230105123000.wav", true, "rec", jan5At1230},               // 14 digits
        {"D:\\Survey\\20230105123000.wav", true, "Survey", jan5At1230},    // id from the folder
        {"/home/a/Survey/20230105123000.wav", true, "Survey", jan5At1230},
        {"/data/H1__20230105_123000.wav", true, "", jan5At1230},           // empty part counts
        {"H1_2023-01-05.wav", false, "", nullDate},
        {"H1_20231305_123000.wav", false, "", nullDate},                    // month 13
        {"H1_20230105_253000.wav", false, "", nullDate},                    // hour 25
        {"rec_20230230123000.wav", false, "", nullDate},                    // 30 February
        {"5003.231305123000.wav", false, "", nullDate},
        {"H1_2023x105_123000.wav", false, "", nullDate},
        {"ST300_2023-01-05_12-30-0x.wav", false, "", nullDate},
        {"20230105123000.wav", false, "", nullDate},                        // no part for the id
        {"", false, "", nullDate},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        TWAVInfo info;
        info.activeChannel = 3;
        info.hydrophoneID = "old";
        info.startTime = 1.0;
        EXPECT_EQ(hydrophoneFromFilename(c.path, info), c.matches);
        EXPECT_EQ(info.hydrophoneID, c.id);
        EXPECT_NEAR(info.startTime, c.start, 1e-9);
        EXPECT_EQ(info.activeChannel, 0);
    }
}

TEST(WAVFileName, IdIsCutTo255Characters)
{
    const std::string id(300, 'x');
    TWAVInfo info;
    ASSERT_TRUE(hydrophoneFromFilename("/d/" + id + "_20230105_123000.wav", info));
    EXPECT_EQ(info.hydrophoneID, std::string(255, 'x'));
}

TEST(WAVFileName, HasHydrophoneFilenameNeedsAnExistingFile)
{
    TempDir dir;
    const std::string named = dir.file("H1_20230105_123000.wav");
    const std::string unnamed = dir.file("recording.wav");
    writeBytes(named, "x");
    writeBytes(unnamed, "x");
    EXPECT_TRUE(TWAVReader::hasHydrophoneFilename(named));
    EXPECT_FALSE(TWAVReader::hasHydrophoneFilename(unnamed));
    EXPECT_FALSE(TWAVReader::hasHydrophoneFilename(dir.file("H2_20230105_123000.wav")));
}
