#include "core/Errors.h"
#include "core/EventLog.h"
#include "dsp/Weighting.h"
#include "dsp/WeightingFile.h"
#include "dsp/WeightingList.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/TempFifo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

const double weightingFileNaN = std::numeric_limits<double>::quiet_NaN();

TWeighting tableWeighting()
{
    TWeighting w;
    w.init("UserWeighting", TMedium::Water);
    w.isFormula = false;
    w.weightedThreshold = 100;
    w.freqAttenList.clear();
    w.addAttenuation({1000, -3.5}).addAttenuation({2000, weightingFileNaN});
    return w;
}

std::vector<std::string> labelsOf(const TWeightingList& list)
{
    std::vector<std::string> labels;
    for (const auto& w : list.items())
        labels.push_back(w->weightingLabel);
    return labels;
}

std::string goodFile(const std::string& label, const std::string& medium = "Water")
{
    return R"({"weightingLabel":")" + label + R"(","isFormula":false,"category":"User-defined",)"
           + R"("medium":")" + medium + R"(","weightingTable":[{"freq":1000,"atten":-6}]})" + "\r\n";
}

// A table weighting file of n points from 1 Hz up; nested values and a
// second table at a lower level do not count as points.
std::string fileOfPoints(const std::string& label, std::size_t n)
{
    std::string text = R"({"weightingLabel":")" + label + R"(","isFormula":false,"category":"User-defined","medium":"Water",)" +
                       R"("notes":{"weightingTable":[1,2,3]},"weightingTable":[)";
    for (std::size_t i = 0; i < n; ++i)
        text += (i ? "," : "") + std::string(R"({"freq":)") + std::to_string(i + 1) + R"(,"atten":-1,"tags":[0,1]})";
    return text + "]}\r\n";
}

bool logHas(const TEventLog& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(WeightingFile, WritesOneLineInKeyOrderWithProgramNumberForms)
{
    TempDir dir;
    const std::string file = dir.file("UserWeighting.snvw");
    tableWeighting().saveToFile(file);
    EXPECT_EQ(readBytes(file),
              R"({"weightingLabel":"UserWeighting","isFormula":false,"formulaName":"MarineMammal",)"
              R"("a":1,"b":1,"f1":1,"f2":10,"C":0,"K":0,"weightedThreshold":100,"fullName":"",)"
              R"("unitLabel":"dB","category":"User-defined","linear":false,"medium":"Water",)"
              R"("weightingTable":[{"freq":1000,"atten":-3.5},{"freq":2000,"atten":"NaN"}]})"
              "\r\n");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WeightingFile, NumbersUseTheGeneralFormWithEnoughDigitsToReadBack)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.13, "0.13"},
                          {-19.145, "-19.145"},
                          {200000, "200000"},
                          {0.0001, "0.0001"},
                          {0.00001, "1E-5"},
                          {1e20, "1E20"},
                          {-2.5e-7, "-2.5E-7"},
                          {12.589254117941673, "12.589254117941673"},
                          {0.1 + 0.2, "0.30000000000000004"},
                          {-0.0, "0"}};
    for (const Case& c : cases) {
        const std::string text = weightingFileText(TJSONValue::array({c.value}));
        EXPECT_EQ(text, "[" + std::string(c.text) + "]") << c.text;
        EXPECT_EQ(TJSONValue::parse(text)[0].get<double>(), c.value) << c.text;
    }
}

TEST(WeightingFile, SavedAndReadBackIsIdentical)
{
    TempDir dir;
    std::vector<TWeighting> weightings;
    weightings.push_back(tableWeighting());
    TWeighting exact; // exact band centres, texts that need escaping
    exact.init("Baleine \"bleue\" é/\\ \t", TMedium::Air);
    exact.isFormula = false;
    exact.fullName = "Line one\r\nLine two ✓";
    exact.a = 1.0 / 3.0;
    exact.K = weightingFileNaN;
    exact.weightedThreshold = -1e-300;
    exact.freqAttenList[3].atten = -7.123456789012345;
    weightings.push_back(exact);
    TWeighting formula;
    formula.init("Formula", TMedium::Water);
    formula.setSeaMammalParams(1.8, 2, 12, 140, 1.36, 152);
    weightings.push_back(formula);

    for (const TWeighting& w : weightings) {
        SCOPED_TRACE(w.weightingLabel);
        const std::string file = dir.file("w.snvw");
        w.saveToFile(file);
        const std::string bytes = readBytes(file);
        for (char c : bytes)
            EXPECT_LT(static_cast<unsigned char>(c), 128); // 7-bit: nothing lost on reading
        TWeighting back;
        ASSERT_TRUE(back.loadFromFile(file));
        // A formula's table is written but not read: its gains come from the
        // formula, and the editor rebuilds the table from it.
        TWeighting expected = w;
        if (w.isFormula)
            expected.freqAttenList.clear();
        EXPECT_TRUE(back == expected);
        back.saveToFile(file);
        if (!w.isFormula) {
            EXPECT_EQ(readBytes(file), bytes);
        }
    }
}

TEST(WeightingFile, ReadsFilesOfTheOriginalShape)
{
    TempDir dir;
    const std::string file = dir.file("old.snvw");
    // Written elsewhere: a cp1252 byte, ',' decimals in strings, a key we do
    // not know, a formula name of another weighting.
    writeBytes(file, "{\"weightingLabel\":\"Ph\xe9nix\",\"isFormula\":false,\"formulaName\":\"MarineMammal\","
                     "\"a\":\"2,5\",\"b\":\"-nan\",\"f1\":\"word\",\"f2\":10,\"C\":0,\"K\":0,"
                     "\"weightedThreshold\":\"NaN\",\"fullName\":\"\",\"unitLabel\":\"dB\","
                     "\"category\":\"User-defined\",\"linear\":false,\"medium\":\"air\",\"extra\":1,"
                     "\"weightingTable\":[{\"freq\":1000,\"atten\":-3.5},7,{\"atten\":-1},"
                     "{\"freq\":4000,\"atten\":-9}]}\r\n");
    TWeighting w;
    ASSERT_TRUE(w.loadFromFile(file));
    EXPECT_EQ(w.weightingLabel, "Ph?nix");
    EXPECT_EQ(w.a, 2.5);
    EXPECT_TRUE(std::isnan(w.b));
    EXPECT_TRUE(std::isnan(w.f1));
    EXPECT_TRUE(std::isnan(w.weightedThreshold));
    EXPECT_EQ(w.medium, TMedium::Air);
    ASSERT_EQ(w.freqAttenList.size(), 3u); // the number element is skipped
    EXPECT_TRUE(std::isnan(w.freqAttenList[1].freq));
    EXPECT_EQ(w.freqAttenList[1].atten, -1);
    EXPECT_EQ(w.freqAttenList[2].atten, -9);
}

TEST(WeightingFile, AFormulaFileKeepsThePreviousTable)
{
    TempDir dir;
    const std::string file = dir.file("f.snvw");
    writeBytes(file, R"({"weightingLabel":"F","isFormula":true,"weightingTable":[{"freq":1,"atten":2}]})");
    TWeighting w = tableWeighting();
    ASSERT_TRUE(w.loadFromFile(file));
    EXPECT_TRUE(w.isFormula);
    EXPECT_EQ(w.freqAttenList, tableWeighting().freqAttenList);
    // A table file without a table empties it.
    writeBytes(file, R"({"weightingLabel":"T","isFormula":false})");
    ASSERT_TRUE(w.loadFromFile(file));
    EXPECT_TRUE(w.freqAttenList.empty());
}

TEST(WeightingFile, LoadFromFileLeavesTheWeightingOnBadInput)
{
    TempDir dir;
    const std::vector<std::string> contents = {"", "not json", "[1,2]", "42", "\"text\"", "{\"weightingLabel\":"};
    for (const std::string& content : contents) {
        const std::string file = dir.file("bad.snvw");
        writeBytes(file, content);
        TWeighting w = tableWeighting();
        EXPECT_FALSE(w.loadFromFile(file)) << content;
        EXPECT_TRUE(w == tableWeighting()) << content;
    }
    TWeighting w = tableWeighting();
    EXPECT_FALSE(w.loadFromFile(dir.file("missing.snvw")));
    EXPECT_FALSE(w.loadFromFile(dir.path().string())); // a folder
    EXPECT_TRUE(w == tableWeighting());
    // updateFromJSON itself refuses a value that is not an object.
    EXPECT_THROW(w.updateFromJSON(TJSONValue::array()), EJSONError);
    w.updateFromJSON(nullptr);
    EXPECT_TRUE(w == tableWeighting());
}

TEST(WeightingFile, AFifoOrDeviceIsRefusedAtOnce)
{
    TempDir dir;
    const TempFifo fifo(dir.file("user.snvw"));
    for (const std::string& name : {fifo.path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        TWeighting w = tableWeighting();
        bool loaded = true;
        std::string message;
        ASSERT_TRUE(returnsPromptly(fifo, [&] {
            loaded = w.loadFromFile(name);
            try {
                readWeightingJSON(name);
            } catch (const EFileError& e) {
                message = e.what();
            }
        })) << "the reader waited for a writer";
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(w == tableWeighting());
        EXPECT_NE(message.find("is not a regular file"), std::string::npos) << message;
    }
}

// A table of more points than a weighting can use is refused before it is
// built, with a message that says so; one at the limit is read.
TEST(WeightingFile, ATableTooLargeForAnyWeightingIsRefused)
{
    TEventLog log;
    TempDir dir;
    const std::string atLimit = dir.file("limit.snvw");
    const std::string beyond = dir.file("beyond.snvw");
    writeBytes(atLimit, fileOfPoints("Limit", maxWeightingTablePoints));
    writeBytes(beyond, fileOfPoints("Beyond", maxWeightingTablePoints + 1));
    const std::string refusal = "The weighting table in " + beyond +
                                " has more than 100000 points; a weighting can use at most 100000, so the file is "
                                "not read.";

    TWeighting w = tableWeighting();
    ASSERT_TRUE(w.loadFromFile(atLimit));
    EXPECT_EQ(w.freqAttenList.size(), maxWeightingTablePoints);
    w = tableWeighting();
    try {
        w.loadFromFile(beyond);
        ADD_FAILURE() << "read";
    } catch (const ETooManyWeightingPoints& e) {
        EXPECT_EQ(std::string(e.what()), refusal);
    }
    EXPECT_TRUE(w == tableWeighting());

    RecordingMessageBox messages;
    TWeightingList list;
    list.loadDefault(TMedium::Water);
    ASSERT_NO_THROW(list.loadFromFolder(TMedium::Water, dir.path().string(), log, messages));
    EXPECT_EQ(labelsOf(list), (std::vector<std::string>{"Unweighted", "NOAA-HF", "NOAA-LF", "NOAA-MF", "NOAA-OW",
                                                        "NOAA-PW", "NOAA-SI", "Limit"}));
    EXPECT_EQ(messages.messages, std::vector<std::string>{refusal});
    EXPECT_TRUE(logHas(log, refusal));
}

TEST(WeightingFile, FileNameIsTheLabelInTheFolder)
{
    EXPECT_EQ(weightingFilePath("/data/Weightings", "Test"), "/data/Weightings/Test.snvw");
    EXPECT_EQ(weightingFilePath("/data/Weightings/", "NOAA-LF"), "/data/Weightings/NOAA-LF.snvw");
    for (const std::string& label : std::vector<std::string>{"", ".", "..", "../Test", "a/b", std::string("a\0b", 3)})
        EXPECT_THROW(weightingFilePath("/data/Weightings", label), EFileError) << label;
}

// Every bad file is reported and skipped; the good files and the built-in
// weightings load all the same.
TEST(WeightingFolder, BadFilesAreSkippedAndEverythingElseLoads)
{
    TEventLog log;
    struct Case {
        const char* name;
        std::string content;
        bool message; // reported as corrupt, or skipped quietly
    };
    const Case cases[] = {
        {"empty.snvw", "", true},
        {"text.snvw", "this is not JSON", true},
        {"truncated.snvw", R"({"weightingLabel":"Cut","isFormula":fal)", true},
        {"array.snvw", R"([{"weightingLabel":"InArray"}])", true},
        {"number.snvw", "42\r\n", true},
        {"string.snvw", R"("weightingLabel")", true},
        {"nolabel.snvw", R"({"isFormula":false,"medium":"Water"})", true},
        {"emptylabel.snvw", R"({"weightingLabel":"","medium":"Water"})", true},
        {"labelkind.snvw", R"({"weightingLabel":["x"],"medium":"Water"})", true},
        {"air.snvw", goodFile("AirOne", "Air"), false},
        {"sea.snvw", goodFile("SeaOne", "Sea"), false},
        {"bytes.snvw", std::string("\xff\xfe{\0\"", 5), true},
    };
    TempDir dir;
    for (const Case& c : cases)
        writeBytes(dir.file(c.name), c.content);
    writeBytes(dir.file("good.snvw"), goodFile("Good"));
    writeBytes(dir.file("UPPER.SNVW"), goodFile("Upper"));
    writeBytes(dir.file("other.txt"), goodFile("NotAWeightingFile"));
    writeBytes(dir.file("good.snvw.bak"), goodFile("Backup"));
    std::filesystem::create_directory(dir.file("folder.snvw"));
    std::filesystem::create_directory(dir.file("sub"));
    writeBytes(dir.file("sub/deep.snvw"), goodFile("Deep"));

    RecordingMessageBox messages;
    TWeightingList list;
    list.loadDefault(TMedium::Water);
    ASSERT_NO_THROW(list.loadFromFolder(TMedium::Water, dir.path().string(), log, messages));
    EXPECT_EQ(labelsOf(list), (std::vector<std::string>{"Unweighted", "NOAA-HF", "NOAA-LF", "NOAA-MF",
                                                        "NOAA-OW", "NOAA-PW", "NOAA-SI", "Good",
                                                        "Upper"}));
    EXPECT_EQ(list[7].weighting(1000), -6);

    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.message)
            expected.push_back("Error reading " + dir.file(c.name) + ".\r\nThe file may be corrupt.");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> shown = messages.messages;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(logHas(log, dir.file("array.snvw") + " skipped: the JSON is array, not an object."));

    // The air file belongs to the air list.
    TWeightingList air;
    air.loadDefault(TMedium::Air);
    air.loadFromFolder(TMedium::Air, dir.path().string(), log, messages);
    EXPECT_EQ(labelsOf(air), (std::vector<std::string>{"Unweighted", "A", "C", "AirOne"}));
}

TEST(WeightingFolder, AMissingFolderLeavesTheBuiltInWeightings)
{
    TEventLog log;
    RecordingMessageBox messages;
    TempDir dir;
    const std::string missing = dir.file("gone");
    TWeightingList list;
    list.loadDefault(TMedium::Water);
    ASSERT_NO_THROW(list.loadFromFolder(TMedium::Water, missing, log, messages));
    EXPECT_EQ(list.size(), 7u);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(logHas(log, "Weightings folder \"" + missing + "\" cannot be read"));
    ASSERT_NO_THROW(list.loadFromFolder(TMedium::Water, "", log, messages));
    EXPECT_EQ(list.size(), 7u);
}

TEST(WeightingFolder, SavedWeightingsComeBackSortedAfterThePresets)
{
    TEventLog log;
    TempDir dir;
    for (const char* label : {"Zeta", "Alpha"}) {
        TWeighting w;
        w.init(label, TMedium::Water);
        w.saveToFile(weightingFilePath(dir.path().string(), label));
    }
    TWeighting preset = tableWeighting();
    preset.weightingLabel = "NOAA-AB";
    preset.category = "Preset";
    preset.saveToFile(weightingFilePath(dir.path().string(), preset.weightingLabel));

    RecordingMessageBox messages;
    TWeightingList list;
    list.loadDefault(TMedium::Water);
    list.loadFromFolder(TMedium::Water, dir.path().string(), log, messages);
    EXPECT_EQ(labelsOf(list), (std::vector<std::string>{"Unweighted", "NOAA-AB", "NOAA-HF", "NOAA-LF",
                                                        "NOAA-MF", "NOAA-OW", "NOAA-PW", "NOAA-SI",
                                                        "Alpha", "Zeta"}));
    EXPECT_TRUE(list[1] == preset);
    EXPECT_TRUE(messages.messages.empty());
}
