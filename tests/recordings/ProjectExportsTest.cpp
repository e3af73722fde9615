#include "core/MessageBox.h"
#include "RecorderFixtures.h"

#include "core/FloatText.h"
#include "core/Helper.h"
#include "recordings/ProjectExports.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace snv;
using namespace snv::test;

namespace {

// A table weighting of -10 dB at every frequency.
TWeighting minusTen()
{
    TWeighting w;
    w.weightingLabel = "W10";
    w.addAttenuation({1000, -10});
    return w;
}

TExportScope scopeOf(TTimeRange selection, TWeighting weighting, TMedium medium = TMedium::Water)
{
    TExportScope scope;
    scope.selection = selection;
    scope.weighting = std::move(weighting);
    scope.format = TFormatSettings::invariant();
    scope.medium = medium;
    return scope;
}

TLevelsStatistics stats(double leq, double lpk, std::vector<double> spect)
{
    TLevelsStatistics s;
    s.average.Leq = leq;
    s.average.Lpk = lpk;
    s.average.spect = std::move(spect);
    return s;
}

// Recorder "A": periods of 1 s from T0 with Leq 50, 60, missing, 70 and three
// bands at 40, missing, 50 dB.
std::unique_ptr<TLevFile> bandedFile(const std::string& id = "A")
{
    auto file = levFile(id, T0(), 1, {50, 60, missing, 70}, {40, 0, 50});
    file->spectrum[1].assign(4, missing);
    return file;
}

std::string sampleText(const THydrophones& project, const std::vector<TLevelsStatistics>& s, const TExportScope& scope)
{
    const TClipboardText text = sampleLevelsClipboardText(project, s, scope);
    EXPECT_TRUE(text.refusal.empty());
    return text.text;
}

constexpr const char* waterHeader3 = "\tAverage\tWeighting\tRMS dB\tLPeak dB\t12.5 Hz\t16 Hz\t20 Hz\tlength (s)\r\n";
constexpr const char* periodTableHeader3 = "Time\tID\tWeighting\tRMS dB\t Lpk\t12.5 Hz\t16 Hz\t20 Hz\t\r\n";

} // namespace

TEST(ProjectExports, LinearTextFillsMissingBandsAndWalksOnlyTheSelection)
{
    THydrophones project;
    addCalibrated(project, bandedFile());
    const auto scope = scopeOf({T0(1), T0(3)}, unweighted());
    const std::vector<TLevelsStatistics> s{stats(63.44, 75, {40, missing, 50})};
    EXPECT_EQ(sampleText(project, s, scope), std::string(waterHeader3) +
                                                 "\t\tLin\t63.4\t75\t40\t45\t50\t2\r\n"
                                                 "\r\n\r\n" +
                                                 periodTableHeader3 +
                                                 "2023/01/05 12:00:01:000\tA\tLin\t60\t70\t40\t45\t50\t\r\n"
                                                 "2023/01/05 12:00:02:000\tA\tLin\t-\t-\t40\t45\t50\t\r\n"
                                                 "\r\n\r\n");
}

TEST(ProjectExports, WeightedTextComputesTheWeightedLevelAndHasNoPeaks)
{
    THydrophones project;
    addCalibrated(project, bandedFile());
    const auto scope = scopeOf({T0(0), T0(1)}, minusTen());
    const std::vector<TLevelsStatistics> s =
        project.levelsWithTimeRange(scope.selection, scope.weighting, {}, {}, nullptr, nullptr);
    // Energy sum of 30 and 40 dB (the missing band adds nothing): 40.41 dB.
    // The overall bands are the weighted ones that sum to it, as in the rows.
    const double overall = 10 * std::log10(std::pow(10, 3.0) + std::pow(10, 4.0));
    ASSERT_NEAR(overall, 40.41, 0.005);
    EXPECT_EQ(sampleText(project, s, scope), std::string(waterHeader3) +
                                                 "\t\tW10\t40.4\tN/A\t30\t35\t40\t1\r\n"
                                                 "\r\n\r\n" +
                                                 periodTableHeader3 +
                                                 "2023/01/05 12:00:00:000\tA\tW10\t40.4\tN/A\t30\t35\t40\t\r\n"
                                                 "\r\n\r\n");
}

// The overall line's peak is the largest peak read: -20 dB for peaks all
// below 0 dB, "-" for a recorder whose periods hold levels but no peak.
TEST(ProjectExports, OverallPeaksBelowZeroAndMissing)
{
    THydrophones project;
    addCalibrated(project, levFile("Q", T0(), 0.1, std::vector<double>(20, -30.0), {-40})); // peaks -20
    auto noPeaks = levFile("N", T0(), 0.1, std::vector<double>(20, 50.0), {40});
    for (TLeqLpk& d : noPeaks->data)
        d.Lpk = missing;
    addCalibrated(project, std::move(noPeaks));
    const auto scope = scopeOf({T0(0.5), T0(1.5)}, unweighted());
    const std::vector<TLevelsStatistics> s =
        project.levelsWithTimeRange(scope.selection, scope.weighting, {}, {}, nullptr, nullptr);
    const std::string text = overallLevelsText(project, s, scope);
    EXPECT_EQ(text, "\tAverage\tWeighting\tRMS dB\tLPeak dB\t12.5 Hz\tlength (s)\r\n"
                    "\t\tLin\t-30\t-20\t-40\t1\r\n"
                    "\t\tLin\t50\t-\t40\t1\r\n");
}

TEST(ProjectExports, AirTitlesAndMillisecondTimes)
{
    THydrophones project;
    addCalibrated(project, levFile("M", T0(), 0.1, std::vector<double>(12, 55.0)));
    const auto scope = scopeOf({T0(0.9), T0(1.0)}, unweighted(), TMedium::Air);
    const std::vector<TLevelsStatistics> s{stats(55, 65, {})};
    EXPECT_EQ(sampleText(project, s, scope), "\tAverage\tWeighting\t Leq\tLPeak dB\tlength (s)\r\n"
                                             "\t\tLin\t55\t65\t0.1\r\n"
                                             "\r\n\r\n"
                                             "Time\tID\tWeighting\t Leq\t Lpk\t\r\n"
                                             "2023/01/05 12:00:00:900\tM\tLin\t55\t65\t\r\n"
                                             "\r\n\r\n");
}

TEST(ProjectExports, FirstRecorderWithoutBandsStillGetsTheHeaderFirst)
{
    TStderrMessageBox messages;
    THydrophones project;
    addCalibrated(project, levFile("A", T0(), 1, {50, 51}));
    addCalibrated(project, bandedFile("B"));
    auto uncalibratedFile = levFile("C", T0(), 1, {1});
    THydrophone* uncalibrated = project.addLevFile(uncalibratedFile, messages);
    ASSERT_NE(uncalibrated, nullptr);
    const auto scope = scopeOf({T0(0), T0(1)}, unweighted());
    const std::vector<TLevelsStatistics> s{stats(50, 60, {missing}), stats(50, 60, {40, missing, 50}),
                                           stats(missing, missing, {})};
    EXPECT_EQ(sampleText(project, s, scope), std::string(waterHeader3) +
                                                 "\t\tLin\t50\t60\t\t\t\t1\r\n"
                                                 "\t\tLin\t50\t60\t40\t45\t50\t1\r\n"
                                                 "\r\n"
                                                 "\r\n\r\n" +
                                                 periodTableHeader3 +
                                                 "2023/01/05 12:00:00:000\tA\tLin\t50\t60\t\r\n"
                                                 "\r\n\r\n"
                                                 "2023/01/05 12:00:00:000\tB\tLin\t50\t60\t40\t45\t50\t\r\n"
                                                 "\r\n\r\n"
                                                 "\r\n\r\n");
}

TEST(ProjectExports, CancelledStatisticsLeaveTheOverallSectionEmpty)
{
    THydrophones project;
    addCalibrated(project, levFile("A", T0(), 1, {50, 51}));
    const auto scope = scopeOf({T0(0), T0(2)}, unweighted());
    EXPECT_EQ(sampleText(project, {}, scope), "\r\n\r\nTime\tID\tWeighting\tRMS dB\t Lpk\t\r\n"
                                              "2023/01/05 12:00:00:000\tA\tLin\t50\t60\t\r\n"
                                              "2023/01/05 12:00:01:000\tA\tLin\t51\t61\t\r\n"
                                              "\r\n\r\n");
}

TEST(ProjectExports, FileHoldsTheTextAndACrLf)
{
    TempDir dir;
    THydrophones project;
    addCalibrated(project, bandedFile());
    const auto scope = scopeOf({T0(1), T0(3)}, unweighted());
    const std::vector<TLevelsStatistics> s{stats(63.44, 75, {40, missing, 50})};
    const std::string name = dir.file("levels.txt");
    ASSERT_EQ(writeSampleLevelsFile(name, project, s, scope), "");
    EXPECT_EQ(readBytes(name), sampleText(project, s, scope) + "\r\n");
    EXPECT_NE(writeSampleLevelsFile(dir.file("missing/levels.txt"), project, s, scope), "");
}

TEST(ProjectExports, LevelTextIsTheRoundedGeneralFormat)
{
    TFormatSettings comma;
    comma.decimalSeparator = ',';
    for (double v = -150.0; v <= 250.0; v += 0.0137) {
        const double r = THelper::round1(v);
        ASSERT_EQ(levelText(v, comma), formatFloatGeneral(r, ',')) << v;
    }
    EXPECT_EQ(levelText(-0.04, comma), formatFloatGeneral(THelper::round1(-0.04), ','));
    EXPECT_EQ(levelText(1e13, comma), formatFloatGeneral(1e13, ','));
    EXPECT_EQ(levelText(missing, comma), "-");
}

TEST(ProjectExports, ClipboardSizeAndOverviewCopy)
{
    EXPECT_EQ(clipboardSizeMessage(maxClipboardTextBytes), "");
    EXPECT_NE(clipboardSizeMessage(maxClipboardTextBytes + 1), "");

    THydrophones project;
    addCalibrated(project, levFile("A", T0(), 1, std::vector<double>(1000, 50.0)));
    const auto scope = scopeOf({}, unweighted());
    const TClipboardText whole = sampleLevelsClipboardText(project, {}, scope);
    ASSERT_EQ(whole.refusal, "");
    EXPECT_EQ(sampleLevelsClipboardText(project, {}, scope, nullptr, nullptr, whole.text.size()).text, whole.text);
    const TClipboardText refused = sampleLevelsClipboardText(project, {}, scope, nullptr, nullptr, whole.text.size() - 1);
    EXPECT_EQ(refused.text, "");
    EXPECT_EQ(refused.refusal, clipboardSizeMessage(whole.text.size(), whole.text.size() - 1));
    EXPECT_NE(refused.refusal, "");

    EXPECT_EQ(overviewClipboardText("ID\tColour\r\nA\t\r\nB\t\r\n", "Leq\r\n50\r\n"),
              "ID\tColour\tLeq\r\nA\t\t50\r\nB\t");
}

TEST(ProjectExports, NewLevFileStartsAtItsFirstPeriodAndFillsGaps)
{
    TStderrMessageBox messages;
    TempDir dir;
    THydrophones project;
    addCalibrated(project, levFile("A", T0(), 1, {50, missing, 52, 53, 54, 55}, {40, 41}, dir.file("a.lvx")));
    addCalibrated(project, levFile("B", T0(), 1, {1, 2, 3, 4, 5, 6}, {}, dir.file("b.lvx")));
    TTag tag;
    tag.startTime = T0(2);
    tag.endTime = T0(3);
    tag.name = "ship";
    project.tags.add(tag);
    const std::string name = dir.file("new.lvx");

    // The periods that lie in [S+0.5, S+4.5]: 1, 2 and 3 (period 4 runs on
    // to S+5), as the statistics of the selection read them.
    const TNewLevFileResult result = createNewLevFile(project, {T0(0.5), T0(4.5)}, "A", "New", name);
    ASSERT_TRUE(result.written) << result.message;

    TTagList tags;
    auto back = TLevFile::createFromXML(name, tags, messages);
    EXPECT_EQ(back->hydrophoneID, "New");
    EXPECT_EQ(back->CALFileName, "\\Calibrated");
    EXPECT_EQ(dateTimeToMillis(back->startTime), dateTimeToMillis(T0(1)));
    ASSERT_EQ(back->dataLength(), 3);
    const double expected[] = {52, 52, 53};
    for (int p = 0; p < 3; ++p) {
        EXPECT_NEAR(back->data[p].Leq, expected[p], 1e-6) << p;
        EXPECT_NEAR(back->data[p].Lpk, expected[p] + 10, 1e-6) << p;
    }
    ASSERT_EQ(back->bandRowCount(), 2u);
    EXPECT_NEAR(back->bandRow(1)[0], 41, 1e-6);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].name, "ship");
    EXPECT_EQ(project[0].count(), 1u); // not added to the project

    EXPECT_FALSE(createNewLevFile(project, {T0(0.5), T0(1.5)}, "A", "New", dir.file("short.lvx")).written);
    EXPECT_FALSE(std::filesystem::exists(dir.file("short.lvx")));
}

// At 0.1 s periods a selection starts between whole seconds: the new level
// file starts there after a reopen too, so its levels stay at their times.
TEST(ProjectExports, NewLevFileOfASubSecondSelectionReopensAtItsStart)
{
    TStderrMessageBox messages;
    TempDir dir;
    THydrophones project;
    std::vector<double> leqs(50);
    for (std::size_t p = 0; p < leqs.size(); ++p)
        leqs[p] = 40.1 + 0.3 * static_cast<double>(p);
    addCalibrated(project, levFile("A", T0(), 0.1, leqs, {}, dir.file("a.lvx")));
    const std::string name = dir.file("cut.lvx");
    ASSERT_TRUE(createNewLevFile(project, {T0(0.3), T0(1.2)}, "A", "Cut", name).written);

    THydrophones reopened;
    std::unique_ptr<TLevFile> file = TLevFile::createFromXML(name, reopened.tags, messages);
    ASSERT_EQ(file->dataLength(), 9);
    EXPECT_EQ(dateTimeToMillis(file->startTime), dateTimeToMillis(T0(0.3)));
    THydrophone* phone = reopened.addLevFile(file, messages);
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(phone->calibration.isOK());
    for (int p = 3; p < 12; ++p)
        EXPECT_NEAR(phone->getSample(T0(0.1 * p + 0.05)).Leq, leqs[static_cast<std::size_t>(p)], 1e-9) << p;
}

TEST(ProjectExports, NewLevFileRefusals)
{
    TempDir dir;
    THydrophones project;
    addCalibrated(project, levFile("A", T0(), 1, {50, 51, 52}, {}, dir.file("a.lvx")));
    writeBytes(dir.file("a.lvx"), "open");
    writeBytes(dir.file("other.lvx"), "old");
    const TTimeRange selection(T0(0), T0(3));

    const TSaveTarget open = saveTargetState(project, dir.file("a.lvx"));
    EXPECT_TRUE(open.exists);
    EXPECT_TRUE(open.openInProject);
    const TSaveTarget other = saveTargetState(project, dir.file("other.lvx"));
    EXPECT_TRUE(other.exists);
    EXPECT_FALSE(other.openInProject);
    EXPECT_FALSE(saveTargetState(project, dir.file("fresh.lvx")).exists);

    EXPECT_NE(newLevFileRefusal(project, selection, "A", "", dir.file("x.lvx")), "");
    EXPECT_NE(newLevFileRefusal(project, selection, "A", "  ", dir.file("x.lvx")), "");
    EXPECT_NE(newLevFileRefusal(project, selection, "", "N", dir.file("x.lvx")), "");
    EXPECT_NE(newLevFileRefusal(project, selection, "Z", "N", dir.file("x.lvx")), "");
    EXPECT_NE(newLevFileRefusal(project, {}, "A", "N", dir.file("x.lvx")), "");
    EXPECT_EQ(newLevFileRefusal(project, selection, "A", "N", dir.file("other.lvx")), "");

    const TNewLevFileResult refused = createNewLevFile(project, selection, "A", "N", dir.file("a.lvx"));
    EXPECT_FALSE(refused.written);
    EXPECT_NE(refused.message, "");
    EXPECT_EQ(readBytes(dir.file("a.lvx")), "open");
}

TEST(ProjectExports, FailedWavExcerptSaysSo)
{
    TempDir dir;
    THydrophones project;
    addCalibrated(project, levFile("A", T0(), 1, {50, 51, 52}, {}, dir.file("a.lvx")));
    const std::string name = dir.file("cut.wav");
    EXPECT_NE(exportSelectionAsWAV(project, 0, {T0(0), T0(2)}, name), "");
    EXPECT_NE(exportSelectionAsWAV(project, 1, {T0(0), T0(2)}, name), "");
    EXPECT_NE(exportSelectionAsWAV(project, 0, {}, name), "");
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(ProjectExports, CancelledOrRefusedFileKeepsThePreviousFile)
{
    TempDir dir;
    THydrophones project;
    auto file = bandedFile();
    file->LVXFilename = dir.file("a.lvx");
    file->WAVFilename = dir.file("a.wav");
    addCalibrated(project, std::move(file));
    writeBytes(dir.file("a.lvx"), "level file");
    writeBytes(dir.file("a.wav"), "recording");
    writeBytes(dir.file("levels.txt"), "old");
    const auto scope = scopeOf({T0(0), T0(4)}, unweighted());

    TWrappedBool cancel;
    cancel.set(true);
    EXPECT_EQ(writeSampleLevelsFile(dir.file("levels.txt"), project, {}, scope, nullptr, &cancel), "");
    EXPECT_EQ(readBytes(dir.file("levels.txt")), "old");

    for (const char* name : {"a.lvx", "a.wav"}) {
        EXPECT_NE(projectFileRefusal(project, dir.file(name)), "") << name;
        EXPECT_NE(writeSampleLevelsFile(dir.file(name), project, {}, scope), "") << name;
        EXPECT_NE(exportSelectionAsWAV(project, 0, {T0(0), T0(2)}, dir.file(name)), "") << name;
    }
    EXPECT_EQ(readBytes(dir.file("a.lvx")), "level file");
    EXPECT_EQ(readBytes(dir.file("a.wav")), "recording");
    EXPECT_EQ(projectFileRefusal(project, dir.file("levels.txt")), "");
}

namespace {

struct RowsCase {
    const char* name;
    bool linear;
    char separator;
    const char* firstA; // the first row of recorder A, from its time to its Leq
    const char* lastA;
    const char* firstB;
};

std::vector<std::string> rowsOf(const std::string& text, const std::string& id)
{
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind("2023/", 0) == 0 && line.find("\t" + id + "\t") != std::string::npos) {
            std::size_t cut = 0; // after the fourth field, the level
            for (int field = 0; field < 4; ++field)
                cut = line.find('\t', cut + (field > 0));
            rows.push_back(line.substr(0, cut));
        }
        start = end + 2;
    }
    return rows;
}

} // namespace

// Two overlapping recorders off the whole second, a selection of some minutes
// at 0.1 s periods: every row is a period starting in the selection, stamped
// with its own start to the millisecond.
TEST(ProjectExports, RowsAreThePeriodsStartingInTheSelection)
{
    const RowsCase cases[] = {
        {"linear point", true, '.', "2023/01/05 12:00:03:700\tA\tLin\t53.4", "2023/01/05 12:04:11:200\tA\tLin\t300.9",
         "2023/01/05 12:00:03:700\tB\tLin\t60"},
        {"linear comma", true, ',', "2023/01/05 12:00:03:700\tA\tLin\t53,4", "2023/01/05 12:04:11:200\tA\tLin\t300,9",
         "2023/01/05 12:00:03:700\tB\tLin\t60"},
        // Bands 40 and 41 dB, 10 dB down: 10 lg(10^3 + 10^3.1) = 33.54 dB.
        {"weighted comma", false, ',', "2023/01/05 12:00:03:700\tA\tW10\t33,5", "2023/01/05 12:04:11:200\tA\tW10\t33,5",
         "2023/01/05 12:00:03:700\tB\tW10\t33,5"},
    };
    THydrophones project;
    std::vector<double> rising(3000);
    for (std::size_t k = 0; k < rising.size(); ++k)
        rising[k] = 50 + 0.1 * static_cast<double>(k);
    addCalibrated(project, levFile("A", T0(0.3), 0.1, rising, {40, 41}));
    addCalibrated(project, constantFile("B", T0(2.0), 0.1, 2800, 60, {40, 41}));
    const TTimeRange selection{T0(3.7), T0(251.3)};
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TExportScope scope = scopeOf(selection, c.linear ? unweighted() : minusTen());
        scope.format.decimalSeparator = c.separator;
        const std::string text = sampleText(project, {stats(60, 70, {40, 41}), stats(60, 70, {40, 41})}, scope);
        const auto a = rowsOf(text, "A");
        const auto b = rowsOf(text, "B");
        ASSERT_EQ(a.size(), 2476u); // (251.3 - 3.7) / 0.1
        ASSERT_EQ(b.size(), 2476u);
        EXPECT_EQ(a.front(), c.firstA);
        EXPECT_EQ(a.back(), c.lastA);
        EXPECT_EQ(b.front(), c.firstB);
        EXPECT_EQ(a[1].substr(0, 23), "2023/01/05 12:00:03:800");
        EXPECT_EQ(b.back().substr(0, 23), "2023/01/05 12:04:11:200");
    }
}
