// Which periods of the project grid a time selection reads.

#include "RecorderFixtures.h"

#include "core/Percentile.h"
#include "recordings/ProjectExports.h"
#include "recordings/SpectrogramParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

// Ten periods of 1 s from S; period k (the one drawn from S + k s) has the
// level 50 + 3k, so the Leq of what was read names the periods read.
TEST(SelectedPeriods, ASelectionReadsThePeriodsItHoldsOrElseThoseItOverlaps)
{
    THydrophones project;
    std::vector<double> levels;
    for (int k = 0; k < 10; ++k)
        levels.push_back(50 + 3 * k);
    addCalibrated(project, levFile("A", T0(), 1, levels));

    struct Case {
        double from, to;
        int firstPeriod, lastPeriod; // periods counted from 0 at S; first > last: none
    };
    const Case cases[] = {
        {5.2, 5.7, 5, 5},   // inside period 5
        {3.2, 4.5, 3, 4},   // across the boundary at S + 4
        {5.0, 5.7, 5, 5},   // from the start of period 5, inside it
        {9.5, 9.8, 9, 9},   // inside the last period
        {9.5, 20, 9, 9},    // from inside the last period past the project's end
        {-3, 0.5, 0, 0},    // from before the project into its first period
        {0, 10, 0, 9},      // the whole project
        {2.5, 7.5, 3, 6},   // period starts within: as before
        {-5, 20, 0, 9},     // past both ends: as before
        {30, 40, 1, 0},     // after the project: none
        {-10, -5, 1, 0},    // before the project: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[S+" << c.from << ", S+" << c.to << "]");
        std::int64_t first = 0;
        std::int64_t last = 0;
        project.selectedPeriodRange({T0(c.from), T0(c.to)}, first, last);
        const std::int64_t n = std::max(0, c.lastPeriod - c.firstPeriod + 1);
        if (n > 0) {
            EXPECT_EQ(first, c.firstPeriod);
            EXPECT_EQ(last, c.lastPeriod);
        } else {
            EXPECT_GT(first, last);
        }

        const auto s = project.levelsWithTimeRange({T0(c.from), T0(c.to)}, unweighted(), {}, {}, nullptr, nullptr);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_DOUBLE_EQ(s[0].average.duration, static_cast<double>(n));
        if (n > 0) {
            double energy = 0;
            for (int k = c.firstPeriod; k <= c.lastPeriod; ++k)
                energy += std::pow(10.0, (50 + 3 * k) / 10.0);
            EXPECT_NEAR(s[0].average.Leq, 10 * std::log10(energy / static_cast<double>(n)), 1e-9);
        } else {
            EXPECT_TRUE(std::isnan(s[0].average.SEL));
        }
    }
}

// A quarter-second grid that does not start on a whole second.
TEST(SelectedPeriods, FractionalPeriodsOffTheWholeSecond)
{
    THydrophones project;
    addCalibrated(project, constantFile("A", T0(0.1), 0.25, 40, 60));
    std::int64_t first = 0;
    std::int64_t last = 0;
    // Periods start at S+0.1, S+0.35, S+0.6, ...: [S+0.4, S+0.5] lies in the
    // second period (index 1).
    project.selectedPeriodRange({T0(0.4), T0(0.5)}, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    // [S+0.5, S+0.7] crosses the start of the third period at S+0.6, which
    // the index range of the selection does not reach: the second and third.
    project.selectedPeriodRange({T0(0.5), T0(0.7)}, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
}

// Selecting the whole recording, as the level chart's select-all does from
// the project's start to its end, reads every period, also when the
// recording does not last whole seconds; the recorder's span and period
// count take in its last period.
TEST(SelectedPeriods, TheWholeRecordingReadsAllItsPeriods)
{
    struct Case {
        double dt;
        int periods;
    };
    for (const Case c : {Case{1, 2}, Case{0.125, 15}, Case{0.1, 19}, Case{0.5, 9}, Case{0.1, 36000}}) {
        SCOPED_TRACE(testing::Message() << c.periods << " periods of " << c.dt << " s");
        THydrophones project;
        THydrophone& phone = addCalibrated(project, constantFile("A", T0(), c.dt, c.periods, 60));
        EXPECT_EQ(project.endTime(), T0(c.dt * c.periods));
        EXPECT_EQ(project.totalSamples(), c.periods);
        EXPECT_EQ(phone.periodCount(), static_cast<std::size_t>(c.periods));
        std::int64_t first = 0;
        std::int64_t last = 0;
        project.selectedPeriodRange({project.startTime(), project.endTime()}, first, last);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, c.periods - 1);
        const auto s = project.levelsWithTimeRange({project.startTime(), project.endTime()}, unweighted(), {}, {},
                                                   nullptr, nullptr);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_NEAR(s[0].average.duration, c.dt * c.periods, 1e-9);
    }
}

// A recorder that starts off the project's grid and ends last: its last
// period lies in the project's last period, which the project's end cuts
// short.  Every period of every recorder is read once by the statistics,
// the level maps, the sample levels, the level chart and the spectrogram:
// the offset recorder's level k is 100 + k / 64 dB (each period its own
// level), so its total energy names the periods read.
TEST(SelectedPeriods, AnOffsetRecordersLastPeriodIsReadEverywhere)
{
    struct Case {
        double dt;
        double offset; // seconds after A's start
        int periods;   // of each recorder
    };
    for (const Case c : {Case{0.1, 0.05, 100}, Case{0.1, 0.03, 600}, Case{0.1, 0.099, 37}, Case{0.125, 0.0625, 80},
                         Case{1, 0.5, 30}}) {
        SCOPED_TRACE(testing::Message() << c.dt << " s periods, offset " << c.offset << " s");
        THydrophones project;
        addCalibrated(project, constantFile("A", T0(), c.dt, c.periods, 60, {50}));
        std::vector<double> levels;
        double energy = 0;
        for (int k = 0; k < c.periods; ++k) {
            levels.push_back(100 + k / 64.0);
            energy += std::pow(10.0, levels.back() / 10);
        }
        const double loudest = levels.back();
        addCalibrated(project, levFile("B", T0(c.offset), c.dt, levels, {90}));

        const TDateTime end = T0(c.offset + c.periods * c.dt);
        EXPECT_EQ(dateTimeToMillis(project.endTime()), dateTimeToMillis(end));
        EXPECT_EQ(project.totalSamples(), c.periods + 1);

        // The statistics of the whole project and of a selection past its end.
        for (const TTimeRange& whole : {TTimeRange(project.startTime(), project.endTime()),
                                        TTimeRange(T0(-1), T0(c.periods * c.dt + 5))}) {
            const auto s = project.levelsWithTimeRange(whole, unweighted(), {}, {}, nullptr, nullptr);
            ASSERT_EQ(s.size(), 2u);
            EXPECT_NEAR(s[1].average.SEL, 10 * std::log10(energy * c.dt), 1e-9);
            EXPECT_NEAR(s[1].average.Leq, 10 * std::log10(energy / c.periods), 1e-9);
            EXPECT_EQ(s[1].percentiles[ord(TPercentile::MaxLeq)], loudest);
            EXPECT_NEAR(s[0].average.SEL, 60 + 10 * std::log10(c.periods * c.dt), 1e-9);
        }

        // The level maps of the bands and exposure windows.
        TLevelMaps maps;
        project.levelsMapsWithTimeRange({project.startTime(), project.endTime()}, unweighted(), maps, {}, nullptr,
                                        nullptr);
        ASSERT_EQ(maps.at("B").size(), static_cast<std::size_t>(c.periods + 1));
        EXPECT_EQ(maps.at("B").back().Leq, loudest);
        EXPECT_TRUE(std::isnan(maps.at("B").front().Leq)); // B starts after the project's first period
        EXPECT_TRUE(std::isnan(maps.at("A").back().Leq));

        // The sample levels, with and without a selection: B's last line is
        // its last period, stamped with the project period's start.
        for (const TTimeRange& selection : {TTimeRange(), TTimeRange(project.startTime(), project.endTime())}) {
            TExportScope scope;
            scope.selection = selection;
            scope.weighting = unweighted();
            scope.format = TFormatSettings::invariant();
            const std::string text = sampleLevelsClipboardText(project, {}, scope).text;
            const std::string lastTime =
                formatDateTime("yyyy/mm/dd hh:nn:ss:zzz", project.periodGrid().timeOf(c.periods), scope.format);
            const std::string line = lastTime + "\tB\tLin\t" + levelText(loudest, scope.format) + "\t";
            EXPECT_NE(text.find(line), std::string::npos) << line;
        }

        // The level chart's series and the spectrogram's rows.
        const std::size_t chartPeriods =
            project[1].periodCount(project.periodGrid(), project.startSampleForPhone(project[1]));
        std::vector<double> leqs(chartPeriods), lpeaks(chartPeriods);
        project[1].periodLevels(project.periodGrid(), project.startSampleForPhone(project[1]), leqs, lpeaks, {}, {});
        EXPECT_EQ(leqs.back(), loudest);
        TSpectrogramParams spectrogram;
        spectrogram.loadCache(project, "B", nullptr);
        ASSERT_EQ(spectrogram.cache.rows(), static_cast<std::size_t>(c.periods + 1));
        EXPECT_EQ(spectrogram.cache.row(static_cast<std::size_t>(c.periods))[0], 90);
    }
}
