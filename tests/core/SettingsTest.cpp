/*
 * Tests loading and saving the program's settings in the ini file that settingsFileName places in
 * the data folder. loadSettings reads the file into a TProgramSettings and writes the start values
 * when there is no file. It returns a list of problem texts instead of throwing, and a bad value
 * keeps the setting it had. saveSettings rewrites the file with CRLF line ends, keeps unknown
 * lines and the file's own spelling of keys, and throws EFileError when it cannot write.
 * currentStoredSettings and applyStoredSettings carry the stored values to and from a
 * TStoredSettings, which the tests compare whole, and assignSettingsStartValues resets an object
 * between loads.
 */
#include "core/Errors.h"
#include "core/IniFile.h"
#include "core/Settings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace snv;
using snv::test::readBytes;
using snv::test::TempDir;
using snv::test::writeBytes;

namespace {

// Each test starts from the start values with the settings file in a fresh
// folder, under the neutral locale.
class Settings : public ::testing::Test {
protected:
    // Each test gets a folder of its own. The weightings path points into it, so a written file
    // names a path the test can predict. iniFile is worked out from the data folder, and
    // FirstStart checks that it is Sonivel.ini there.
    void SetUp() override
    {
        settings.fileLocations.SonivelDataPath = dir.path().string();
        settings.fileLocations.WeightingsPath = dir.file("Weightings");
        iniFile = settingsFileName(settings.fileLocations);
    }

    // The expected stored values of an untouched object. Only the weightings path depends on the
    // test's folder, so it is filled in here.
    static TStoredSettings startValues(const std::string& weightingsPath)
    {
        TStoredSettings s;
        s.weightingsPath = weightingsPath;
        return s;
    }

    TempDir dir;
    TProgramSettings settings;
    std::string iniFile;
};

// The exact bytes a first start writes, with %W% standing for the weightings path that
// withWeightings puts in. Booleans are written as -1 or 0, and night times as hh:mm:ss.
const char* const startFileText = "[Settings]\r\n"
                                  "WeightingsFilePath=%W%\r\n"
                                  "ShowHints=-1\r\n"
                                  "Medium=Water\r\n"
                                  "\r\n"
                                  "[DefaultAnalysisOptions]\r\n"
                                  "LowPass=0\r\n"
                                  "HighPass=-1\r\n"
                                  "TimePeriod=0.1\r\n"
                                  "LowPassFreq=250000\r\n"
                                  "HighPassFreq=10\r\n"
                                  "HPfilterOrder=6\r\n"
                                  "LPfilterOrder=6\r\n"
                                  "\r\n"
                                  "[DefaultEventSettings]\r\n"
                                  "LowPass=0\r\n"
                                  "Threshold=120\r\n"
                                  "EventType=LeqThreshold\r\n"
                                  "SlopeThreshold=5\r\n"
                                  "TriggerSlope=Rising\r\n"
                                  "\r\n"
                                  "[DayNightDefinition]\r\n"
                                  "nightPenaltydB=10\r\n"
                                  "nightStartTime=22:00:00\r\n"
                                  "nightEndTime=07:00:00\r\n";

// Every stored value away from its start value.
TStoredSettings everyValueChanged()
{
    // The weightings path holds a space, a comma and a backslash, to show they survive a file line
    // unquoted. The night times are fractions of a day: 23.5 / 24 is 23:30 and 6.25 / 24 is 06:15.
    TStoredSettings changed;
    changed.weightingsPath = "/data/user weightings,old\\2019";
    changed.showHints = false;
    changed.medium = TMedium::Air;
    changed.analysisOptions = {true, false, 0.125, 20000.5, 3.15, 4, 8, 9};
    changed.eventSettings = {true, 97.25, TEventType::LpkThreshold, TTriggerSlope::Falling, 2.5};
    changed.dayNight = {false, 5, 23.5 / 24, 6.25 / 24};
    return changed;
}

// A line feed without a carriage return before it fails the check, and so does a lone carriage
// return. The text must also end with CRLF, so an empty text fails.
bool endsLinesWithCrLfOnly(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
    }
    return text.ends_with("\r\n");
}

// Replaces only the first %W%, which startFileText holds once.
std::string withWeightings(const std::string& path)
{
    std::string text = startFileText;
    text.replace(text.find("%W%"), 3, path);
    return text;
}

} // namespace

// Night times are fractions of a day, so multiplying by 24 gives hours: 22 for the start and 7 for
// the end.
TEST_F(Settings, StartValues)
{
    EXPECT_EQ(settings.currentMedium, TMedium::Water);
    EXPECT_TRUE(settings.showHints);
    const TAnalysisOptions& a = settings.defaultAnalysisOptions;
    EXPECT_FALSE(a.lowPass);
    EXPECT_TRUE(a.highPass);
    EXPECT_EQ(a.timePeriod, 0.1);
    EXPECT_EQ(a.lowPassFreq, 250000);
    EXPECT_EQ(a.highPassFreq, 10);
    EXPECT_EQ(a.HPfilterOrder, 6);
    EXPECT_EQ(a.LPfilterOrder, 6);
    EXPECT_EQ(a.minNumFFTLinesInBand, 9);
    const TEventSettings& e = settings.defaultEventSettings;
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.threshold, 120);
    EXPECT_EQ(e.eventType, TEventType::LeqThreshold);
    EXPECT_EQ(e.triggerSlope, TTriggerSlope::Rising);
    EXPECT_EQ(e.slopeThreshold, 5);
    EXPECT_FALSE(settings.dayNightDefinition.showDayNightLevel);
    EXPECT_EQ(settings.dayNightDefinition.nightPenaltydB, 10);
    EXPECT_DOUBLE_EQ(settings.dayNightDefinition.nightStartTime * 24, 22);
    EXPECT_DOUBLE_EQ(settings.dayNightDefinition.nightEndTime * 24, 7);
}

TEST_F(Settings, FirstStartWritesTheStartValuesAndReadsThemBackUnchanged)
{
    ASSERT_EQ(iniFile, dir.file("Sonivel.ini"));
    // No file exists yet, so this load writes the start file and reports no problem.
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(readBytes(iniFile), withWeightings(dir.file("Weightings")));
    EXPECT_EQ(currentStoredSettings(settings), startValues(dir.file("Weightings")));

    // A second start reads the file and leaves it as it is.
    assignSettingsStartValues(settings);
    // With the file present, a second load reads it and does not rewrite it: the bytes stay those
    // of the start file.
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(currentStoredSettings(settings), startValues(dir.file("Weightings")));
    EXPECT_EQ(readBytes(iniFile), withWeightings(dir.file("Weightings")));
}

TEST_F(Settings, EveryStoredValueSurvivesARewrite)
{
    const TStoredSettings changed = everyValueChanged();
    applyStoredSettings(settings, changed);
    saveSettings(settings);

    assignSettingsStartValues(settings);
    // Clearing the weightings path first means an equal result can only come from the file.
    settings.fileLocations.WeightingsPath.clear();
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(currentStoredSettings(settings), changed);
}

TEST_F(Settings, SavedSettingsReopenInAFreshObject)
{
    TStoredSettings changed = everyValueChanged();
    changed.ffmpegPath = "/opt/ffmpeg";
    applyStoredSettings(settings, changed);
    saveSettings(settings);

    // A new start: a fresh object that knows only the data folder.
    TProgramSettings reopened;
    reopened.fileLocations.SonivelDataPath = dir.path().string();
    EXPECT_TRUE(loadSettings(reopened).empty());
    EXPECT_EQ(currentStoredSettings(reopened), changed);
    EXPECT_EQ(currentStoredSettings(settings), changed);
}

// Values as a user types them, few of them exact in binary, reopen as the
// very same values in a fresh object, and saving what was read changes no
// byte of the file.
TEST_F(Settings, TypedValuesReopenUnchangedAndRewriteTheSameFile)
{
    // Turns hours, minutes and seconds into the fraction of a day the settings hold; 22:30:15
    // gives 81015 / 86400.
    const auto atTime = [](int h, int n, int s) { return (h * 3600.0 + n * 60.0 + s) / 86400.0; };
    TStoredSettings first = everyValueChanged();
    first.weightingsPath = dir.file("Vægtning Ærø");
    first.analysisOptions.timePeriod = 0.3;
    first.analysisOptions.lowPassFreq = 12000.7;
    first.analysisOptions.highPassFreq = 3.3;
    first.eventSettings.threshold = 171.3;
    first.eventSettings.slopeThreshold = 0.1;
    first.dayNight.nightPenaltydB = 9.9;
    first.dayNight.nightStartTime = atTime(22, 30, 15);
    first.dayNight.nightEndTime = atTime(6, 59, 59);
    TStoredSettings second = first;
    second.analysisOptions.timePeriod = 0.7;
    second.analysisOptions.highPassFreq = 0.2;
    second.eventSettings.threshold = 120.05;
    second.dayNight.nightStartTime = atTime(19, 0, 1);

    // For each set, the saved values reload equal in a fresh object, and saving what was read
    // gives the same bytes. The numbers' written form therefore reads back exact and is stable.
    // The path's non-ASCII letters must survive as well.
    for (const TStoredSettings& typed : {first, second}) {
        applyStoredSettings(settings, typed);
        saveSettings(settings);
        const std::string bytes = readBytes(iniFile);

        TProgramSettings reopened;
        reopened.fileLocations.SonivelDataPath = dir.path().string();
        EXPECT_TRUE(loadSettings(reopened).empty());
        EXPECT_EQ(currentStoredSettings(reopened), typed);
        saveSettings(reopened);
        EXPECT_EQ(readBytes(iniFile), bytes);
    }
}

TEST_F(Settings, TwoSettingsObjectsAreIndependent)
{
    // A second folder and object, to show that loading one object neither reads nor changes the
    // other.
    TempDir otherDir;
    TProgramSettings other;
    other.fileLocations.SonivelDataPath = otherDir.path().string();
    other.fileLocations.WeightingsPath = otherDir.file("Weightings");

    writeBytes(iniFile, "[Settings]\r\nMedium=Air\r\nShowHints=0\r\n"
                        "[DefaultAnalysisOptions]\r\nTimePeriod=2\r\n");
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(settings.currentMedium, TMedium::Air);
    EXPECT_EQ(currentStoredSettings(other), startValues(otherDir.file("Weightings")));

    // Loading the other changes nothing in the first, and writes only its own file.
    EXPECT_TRUE(loadSettings(other).empty());
    EXPECT_EQ(other.currentMedium, TMedium::Water);
    EXPECT_TRUE(other.showHints);
    EXPECT_EQ(other.defaultAnalysisOptions.timePeriod, 0.1);
    EXPECT_EQ(settings.currentMedium, TMedium::Air);
    EXPECT_FALSE(settings.showHints);
    EXPECT_EQ(settings.defaultAnalysisOptions.timePeriod, 2);
    EXPECT_EQ(readBytes(otherDir.file("Sonivel.ini")), withWeightings(otherDir.file("Weightings")));

    // Start values given to one leave the other alone.
    assignSettingsStartValues(settings);
    EXPECT_EQ(settings.currentMedium, TMedium::Water);
    // Changing the other object afterwards leaves the first at its start value.
    other.currentMedium = TMedium::Air;
    EXPECT_EQ(settings.currentMedium, TMedium::Water);
}

TEST_F(Settings, FileWithOnlySomeKeys)
{
    // Keys missing from the file keep their start values, and the file is left as written rather
    // than completed.
    writeBytes(iniFile, "[Settings]\r\nMedium=Air\r\n");
    EXPECT_TRUE(loadSettings(settings).empty());
    TStoredSettings expected = startValues(dir.file("Weightings"));
    expected.medium = TMedium::Air;
    EXPECT_EQ(currentStoredSettings(settings), expected);
    // Reading does not write.
    EXPECT_EQ(readBytes(iniFile), "[Settings]\r\nMedium=Air\r\n");
}

TEST_F(Settings, LowPassMeansTwoThingsInTwoSections)
{
    // LowPass in [DefaultEventSettings] sets the event settings' enabled flag, while in
    // [DefaultAnalysisOptions] it sets lowPass. Lines ending in a bare line feed are read too.
    writeBytes(iniFile, "[DefaultEventSettings]\nLowPass=-1\n");
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_TRUE(settings.defaultEventSettings.enabled);
    EXPECT_FALSE(settings.defaultAnalysisOptions.lowPass);

    writeBytes(iniFile, "[DefaultAnalysisOptions]\nLowPass=-1\n[DefaultEventSettings]\nLowPass=0\n");
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_FALSE(settings.defaultEventSettings.enabled);
    EXPECT_TRUE(settings.defaultAnalysisOptions.lowPass);
}

TEST_F(Settings, AcceptedSpellings)
{
    struct Case {
        const char* line;
        void (*check)(const TProgramSettings&);
    };
    // A nonzero number reads as true (1, 2.5), while 0 and "0,0" read as false. Names of values
    // match in any case. Numbers take a comma or a point, spaces and an exponent. Whole numbers
    // may carry a sign. Times may leave out the seconds or add milliseconds. A path is taken as
    // written, commas and backslashes included. The texts have no final line break.
    const Case cases[] = {
        {"[Settings]\nShowHints=0", [](const TProgramSettings& loaded) { EXPECT_FALSE(loaded.showHints); }},
        {"[Settings]\nShowHints=FALSE", [](const TProgramSettings& loaded) { EXPECT_FALSE(loaded.showHints); }},
        {"[Settings]\nShowHints=0,0", [](const TProgramSettings& loaded) { EXPECT_FALSE(loaded.showHints); }},
        {"[DefaultAnalysisOptions]\nLowPass=1", [](const TProgramSettings& loaded) { EXPECT_TRUE(loaded.defaultAnalysisOptions.lowPass); }},
        {"[DefaultAnalysisOptions]\nLowPass=true", [](const TProgramSettings& loaded) { EXPECT_TRUE(loaded.defaultAnalysisOptions.lowPass); }},
        {"[DefaultAnalysisOptions]\nLowPass=2.5", [](const TProgramSettings& loaded) { EXPECT_TRUE(loaded.defaultAnalysisOptions.lowPass); }},
        {"[Settings]\nMedium=aIR", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.currentMedium, TMedium::Air); }},
        {"[DefaultAnalysisOptions]\nTimePeriod=0,5", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.defaultAnalysisOptions.timePeriod, 0.5); }},
        {"[DefaultAnalysisOptions]\nTimePeriod= 1.25E-1 ", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.defaultAnalysisOptions.timePeriod, 0.125); }},
        // 24 samples at 48 kHz: below 1 ms, but a period the computation takes.
        {"[DefaultAnalysisOptions]\nTimePeriod=0.0005", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.defaultAnalysisOptions.timePeriod, 0.0005); }},
        {"[DefaultAnalysisOptions]\nHPfilterOrder=+8", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.defaultAnalysisOptions.HPfilterOrder, 8); }},
        {"[DefaultAnalysisOptions]\nLPfilterOrder=-2", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.defaultAnalysisOptions.LPfilterOrder, -2); }},
        {"[DefaultEventSettings]\nEventType=lpkthreshold", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.defaultEventSettings.eventType, TEventType::LpkThreshold); }},
        {"[DefaultEventSettings]\nTriggerSlope=FALLING", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.defaultEventSettings.triggerSlope, TTriggerSlope::Falling); }},
        {"[DayNightDefinition]\nnightStartTime=23:30", [](const TProgramSettings& loaded) { EXPECT_DOUBLE_EQ(loaded.dayNightDefinition.nightStartTime * 24, 23.5); }},
        {"[DayNightDefinition]\nnightEndTime=6:15:30.500", [](const TProgramSettings& loaded) { EXPECT_DOUBLE_EQ(loaded.dayNightDefinition.nightEndTime * 86400, 6 * 3600 + 15 * 60 + 30.5); }},
        {"[Settings]\nWeightingsFilePath=C:\\Users\\a,b\\Weightings", [](const TProgramSettings& loaded) { EXPECT_EQ(loaded.fileLocations.WeightingsPath, "C:\\Users\\a,b\\Weightings"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Reset before each load, so a case cannot pass on a value a previous case left.
        assignSettingsStartValues(settings);
        writeBytes(iniFile, c.line);
        EXPECT_TRUE(loadSettings(settings).empty());
        c.check(settings);
    }
}

TEST_F(Settings, BadValuesKeepTheirSettingAndAreReported)
{
    // The period rule as reported. Within it, 0.0005 s is accepted in AcceptedSpellings, while
    // 0.000999 s below is refused.
    const char* const period = "an averaging period the level computation takes (1 ms to 1000000 s, "
                               "or below 1 ms a whole number of samples)";
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* expected;
    };
    // Each case is the only line in its section, so exactly one problem is expected. The texts
    // include an empty value, a trailing character, a space inside a number, a letter O for a
    // zero, and an hour of 24.
    const Case cases[] = {
        {"Settings", "ShowHints", "yes", "a Boolean (-1, 0, True or False)"},
        {"Settings", "ShowHints", "", "a Boolean (-1, 0, True or False)"},
        {"Settings", "ShowHints", "NAN", "a Boolean (-1, 0, True or False)"},
        {"Settings", "Medium", "Sea", "Water or Air"},
        {"Settings", "Medium", "1", "Water or Air"},
        {"DefaultAnalysisOptions", "HighPass", "-1x", "a Boolean (-1, 0, True or False)"},
        {"DefaultAnalysisOptions", "TimePeriod", "abc", period},
        {"DefaultAnalysisOptions", "TimePeriod", "NAN", period},
        {"DefaultAnalysisOptions", "TimePeriod", "1e999", period},
        // Periods the level computation refuses at every sampling rate.
        {"DefaultAnalysisOptions", "TimePeriod", "5e-324", period},
        {"DefaultAnalysisOptions", "TimePeriod", "0", period},
        {"DefaultAnalysisOptions", "TimePeriod", "-0.1", period},
        {"DefaultAnalysisOptions", "TimePeriod", "0.000999", period},
        {"DefaultAnalysisOptions", "TimePeriod", "2000000", period},
        {"DefaultAnalysisOptions", "LowPassFreq", "250 000", "a number"},
        {"DefaultAnalysisOptions", "HighPassFreq", "1,000.5", "a number"},
        {"DefaultAnalysisOptions", "HPfilterOrder", "6.5", "a whole number"},
        {"DefaultAnalysisOptions", "LPfilterOrder", "99999999999", "a whole number"},
        {"DefaultAnalysisOptions", "LPfilterOrder", "$10", "a whole number"},
        {"DefaultEventSettings", "LowPass", "on", "a Boolean (-1, 0, True or False)"},
        {"DefaultEventSettings", "Threshold", "12O", "a number"},
        {"DefaultEventSettings", "EventType", "Lmax", "LeqThreshold or LpkThreshold"},
        {"DefaultEventSettings", "SlopeThreshold", "-", "a number"},
        {"DefaultEventSettings", "TriggerSlope", "Up", "Rising or Falling"},
        {"DayNightDefinition", "nightPenaltydB", "10 dB", "a number"},
        {"DayNightDefinition", "nightStartTime", "24:00:00", "a time of day like 22:00:00"},
        {"DayNightDefinition", "nightStartTime", "22:60", "a time of day like 22:00:00"},
        {"DayNightDefinition", "nightEndTime", "7", "a time of day like 22:00:00"},
        {"DayNightDefinition", "nightEndTime", "7 AM", "a time of day like 22:00:00"},
    };
    const TStoredSettings start = startValues(dir.file("Weightings"));
    for (const Case& c : cases) {
        const std::string line = std::string(c.key) + "=" + c.value;
        SCOPED_TRACE(line);
        assignSettingsStartValues(settings);
        writeBytes(iniFile, "[" + std::string(c.section) + "]\r\n" + line + "\r\n");
        const std::vector<std::string> problems = loadSettings(settings);
        ASSERT_EQ(problems.size(), 1u);
        // The problem names the settings file, then the section, the line as written, and what the
        // value should have been.
        EXPECT_NE(problems[0].find(iniFile), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("[" + std::string(c.section) + "] " + line + " is not " + c.expected),
                  std::string::npos)
            << problems[0];
        // A refused value leaves every stored value at its start value.
        EXPECT_EQ(currentStoredSettings(settings), start);
    }
}

TEST_F(Settings, GoodValuesAroundBadOnesAreTaken)
{
    // Two bad lines stand among good ones. The problems come in file order, and every good value
    // around them is still applied.
    writeBytes(iniFile, "[Settings]\nMedium=Sea\nShowHints=0\n"
                        "[DefaultAnalysisOptions]\nTimePeriod=0.2\nHPfilterOrder=x\nLPfilterOrder=4\n");
    const std::vector<std::string> problems = loadSettings(settings);
    ASSERT_EQ(problems.size(), 2u);
    // The problem ends with the value the setting keeps.
    EXPECT_NE(problems[0].find("Medium=Sea is not Water or Air; the setting keeps Water"), std::string::npos);
    EXPECT_NE(problems[1].find("HPfilterOrder=x is not a whole number; the setting keeps 6"), std::string::npos);
    EXPECT_EQ(settings.currentMedium, TMedium::Water);
    EXPECT_FALSE(settings.showHints);
    EXPECT_EQ(settings.defaultAnalysisOptions.timePeriod, 0.2);
    EXPECT_EQ(settings.defaultAnalysisOptions.HPfilterOrder, 6);
    EXPECT_EQ(settings.defaultAnalysisOptions.LPfilterOrder, 4);
}

TEST_F(Settings, ProblemTextsShowOutsideTextSafely)
{
    // The value holds an escape byte and 200 more characters.
    writeBytes(iniFile, "[Settings]\nMedium=Sea\x1b[31m" + std::string(200, 'x') + "\n");
    const std::vector<std::string> problems = loadSettings(settings);
    ASSERT_EQ(problems.size(), 1u);
    // The escape byte appears as '?', and the long value is cut short, keeping the problem shorter
    // than the file name plus the 200 characters.
    EXPECT_EQ(problems[0].find('\x1b'), std::string::npos);
    EXPECT_NE(problems[0].find("Medium=Sea?[31mxxx"), std::string::npos);
    EXPECT_LT(problems[0].size(), iniFile.size() + 200);
}

TEST_F(Settings, UnknownLinesSurviveARewriteAndKeysMatchIgnoringCase)
{
    // Section and key names are written in a different case from the program's. The text has a
    // comment line, an unknown key, an unknown section and a comma decimal.
    const std::string original = "; edited by hand\n"
                                 "[SETTINGS]\n"
                                 "medium = air\n"
                                 "RecentFolder=/home/u/a,b\\c\n"
                                 "\n"
                                 "[Plugins]\n"
                                 "Enabled=1\n"
                                 "\n"
                                 "[defaultanalysisoptions]\n"
                                 "TIMEPERIOD=0,25\n";
    writeBytes(iniFile, original);
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(settings.currentMedium, TMedium::Air);
    EXPECT_EQ(settings.defaultAnalysisOptions.timePeriod, 0.25);

    settings.defaultEventSettings.threshold = 130;
    saveSettings(settings);
    const std::string text = readBytes(iniFile);
    EXPECT_TRUE(endsLinesWithCrLfOnly(text));
    // Known keys are rewritten in place with the file's own spelling and a normalised value
    // ("medium=Air"). Unknown and comment lines stay. Keys missing from a section are added after
    // its last key, before its blank line.
    EXPECT_EQ(text.substr(0, text.find("[Plugins]")),
              "; edited by hand\r\n"
              "[SETTINGS]\r\n"
              "medium=Air\r\n"
              "RecentFolder=/home/u/a,b\\c\r\n"
              "WeightingsFilePath=" + dir.file("Weightings") + "\r\n"
              "ShowHints=-1\r\n"
              "\r\n");
    // The analysis section keeps its lowercase header and uppercase key, its value now written
    // with a point, and the keys missing from it follow.
    EXPECT_NE(text.find("[Plugins]\r\nEnabled=1\r\n\r\n[defaultanalysisoptions]\r\nTIMEPERIOD=0.25\r\nLowPass=0\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Threshold=130\r\n"), std::string::npos);

    const TStoredSettings written = currentStoredSettings(settings);
    assignSettingsStartValues(settings);
    // Reading the rewritten file gives back what was saved, so the case-insensitive matching works
    // in both directions.
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(currentStoredSettings(settings), written);
}

TEST_F(Settings, WrittenFileUsesCrLfOnly)
{
    // The input mixes bare line feeds, a lone carriage return and no final line break. The load
    // reports no problem, and the saved file uses CRLF everywhere.
    writeBytes(iniFile, "[Settings]\nMedium=Air\rShowHints=0\n\n[Other]\r\nX=1");
    EXPECT_TRUE(loadSettings(settings).empty());
    saveSettings(settings);
    const std::string text = readBytes(iniFile);
    EXPECT_TRUE(endsLinesWithCrLfOnly(text));
    // 18 + 5 + 1 + 4 = 28: the 18 keys of the start file, the 5 headers counting [Other], X=1, and
    // 4 blank lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18 + 5 + 1 + 4); // keys, headers, X=1, blank lines
}

TEST_F(Settings, NightTimesFollowTheLocale)
{
    // Invariant format settings except for a point as time separator. The night times are written
    // with it, and this load reads it as well as the colon.
    TFormatSettings dotted = TFormatSettings::invariant();
    dotted.timeSeparator = '.';
    settings.localFormatSettings = dotted;
    saveSettings(settings);
    const std::string text = readBytes(iniFile);
    EXPECT_NE(text.find("nightStartTime=22.00.00\r\n"), std::string::npos);
    EXPECT_NE(text.find("nightEndTime=07.00.00\r\n"), std::string::npos);

    assignSettingsStartValues(settings);
    writeBytes(iniFile, "[DayNightDefinition]\nnightStartTime=21.30.00\nnightEndTime=08:00:00\n");
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_DOUBLE_EQ(settings.dayNightDefinition.nightStartTime * 24, 21.5);
    EXPECT_DOUBLE_EQ(settings.dayNightDefinition.nightEndTime * 24, 8);
}

TEST_F(Settings, EmptyWeightingsFolderNamesNone)
{
    // An empty value does not clear the path: the weightings path keeps the one the test set.
    writeBytes(iniFile, "[Settings]\nWeightingsFilePath=\n");
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(settings.fileLocations.WeightingsPath, dir.file("Weightings"));
}

TEST_F(Settings, FFmpegPathIsReadWhenGivenAndWrittenOnlyWhenSet)
{
    // Both the section and the key match in another case, and the value is trimmed. On saving, the
    // key keeps the file's spelling.
    writeBytes(iniFile, "[settings]\r\nffmpegpath= /opt/ffmpeg/bin/ffmpeg \r\n");
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(settings.fileLocations.FFmpegPath, "/opt/ffmpeg/bin/ffmpeg");
    saveSettings(settings);
    EXPECT_NE(readBytes(iniFile).find("ffmpegpath=/opt/ffmpeg/bin/ffmpeg\r\n"), std::string::npos);

    // A file without the key keeps it unset, and the key is not written.
    TempDir other;
    // A fresh data folder with no settings file. The start file written on loading holds no
    // FFmpegPath key, because none is set.
    settings.fileLocations = TFileLocations{};
    settings.fileLocations.SonivelDataPath = other.path().string();
    EXPECT_TRUE(loadSettings(settings).empty());
    EXPECT_EQ(settings.fileLocations.FFmpegPath, "");
    EXPECT_EQ(readBytes(settingsFileName(settings.fileLocations)).find("FFmpegPath"), std::string::npos);
}

TEST_F(Settings, UnreadableFileKeepsStartValuesAndIsNotOverwritten)
{
    const TStoredSettings start = startValues(dir.file("Weightings"));
    // 18 bytes of UTF-16 text with a byte-order mark, which the loader refuses as not text.
    const std::string utf16("\xFF\xFE[\0S\0]\0\r\0\n\0M\0=\0A\0", 18);
    writeBytes(iniFile, utf16);
    std::vector<std::string> problems = loadSettings(settings);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cannot be read"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("not a text file"), std::string::npos) << problems[0];
    EXPECT_EQ(currentStoredSettings(settings), start);
    // Saving refuses to replace a file it could not read, and the bytes stay as they were.
    EXPECT_THROW(saveSettings(settings), EFileError);
    EXPECT_EQ(readBytes(iniFile), utf16);

    std::filesystem::remove(iniFile);
    // A folder under the settings file's name gives a different problem, and saving throws without
    // removing the folder.
    std::filesystem::create_directory(iniFile);
    problems = loadSettings(settings);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("is not a file"), std::string::npos) << problems[0];
    EXPECT_EQ(currentStoredSettings(settings), start);
    EXPECT_THROW(saveSettings(settings), EFileError);
    EXPECT_TRUE(std::filesystem::is_directory(iniFile));
}

TEST_F(Settings, FileThatCannotBeWrittenAtFirstStartIsReported)
{
    // A data folder that does not exist makes the first-start write fail. The failure is reported
    // as a problem, and the values stay at start.
    settings.fileLocations.SonivelDataPath = dir.file("missing folder");
    const std::vector<std::string> problems = loadSettings(settings);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not written"), std::string::npos) << problems[0];
    EXPECT_EQ(currentStoredSettings(settings), startValues(dir.file("Weightings")));
}

TEST_F(Settings, UnknownDataFolder)
{
    // With no data folder there is no settings file name. Loading reports one problem, saving
    // throws, and nothing is created in the test folder.
    settings.fileLocations.SonivelDataPath.clear();
    EXPECT_EQ(settingsFileName(settings.fileLocations), "");
    EXPECT_EQ(loadSettings(settings).size(), 1u);
    EXPECT_THROW(saveSettings(settings), EFileError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Settings, PathWithLineBreakIsNotWrittenAndTheFileStays)
{
    saveSettings(settings);
    const std::string before = readBytes(iniFile);
    // Written as it stands, this path would split into new lines, one of them a [Settings] header.
    // Saving throws instead, and the earlier file stays byte for byte.
    settings.fileLocations.WeightingsPath = "/tmp/a\n[Settings]\nMedium=Air";
    EXPECT_THROW(saveSettings(settings), EFileError);
    EXPECT_EQ(readBytes(iniFile), before);
}

TEST(FormatConstants, FixedAndPointFormats)
{
    const TDateTime t = encodeDateTime({2019, 3, 12, 22, 5, 7, 9});
    // The fixed format writes the date with slashes, and the time with a colon before the
    // milliseconds, each part zero-padded.
    EXPECT_EQ(formatDateTime(fixedDateTimeFormat().shortDatePattern + " " + fixedDateTimeFormat().longTimePattern,
                             t, fixedDateTimeFormat()),
              "2019/03/12 22:05:07:009");
    EXPECT_EQ(pointFormatSettings().decimalSeparator, '.');
}
