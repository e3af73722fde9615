/*
 * Checks how per-period levels become a cumulative sound exposure and the views derived from it.
 * computeSoundExposure turns each period's level into energy (10^(L/10) times the period length),
 * sums it in time order, and finds where 5 % and 95 % of the total are reached, as fractions of
 * the time range. exposureTables, exposureOverlay, exposureLevelAxis and the level and cumulative
 * lines all read that one result, and the text helpers format it. Missing or infinite levels add
 * no energy, a set cancel flag yields an empty result, and long series are thinned for charts run
 * by run.
 */
#include "BandFixtures.h"
#include "analysis/SoundExposure.h"
#include "analysis/SoundExposureTexts.h"
#include "core/DateTime.h"
#include "core/MessageBox.h"
#include "recordings/Hydrophones.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;
using snv::test::missingLevel;
using snv::test::periodsOf;

namespace {

// Marked linear, so the period's Leq is used as it stands; the labels feed the window, chart and
// axis titles checked below.
TWeighting linearWeighting()
{
    TWeighting w;
    w.linear = true;
    w.weightingLabel = "Unweighted";
    w.fullName = "Linear (unweighted)";
    w.unitLabel = "dB";
    return w;
}

// Gain -10 dB everywhere.
TWeighting flatMinusTen()
{
    TWeighting w;
    w.weightingLabel = "Flat";
    // A single point at 1000 Hz, yet the tests below expect every band, whatever its frequency, to
    // lose 10 dB.
    w.freqAttenList.add({1000, -10});
    return w;
}

// Periods carrying only an Leq and no bands, which is enough for the linear weighting.
std::vector<TLeqLpkSEL> leqPeriods(const std::vector<double>& leqs)
{
    std::vector<TLeqLpkSEL> periods(leqs.size());
    for (std::size_t i = 0; i < leqs.size(); ++i)
        periods[i].Leq = leqs[i];
    return periods;
}

// Every time falls on one fixed day, so the date column of the tables is the same in all rows.
TDateTime at(int h, int n, int s, int ms = 0) { return encodeDateTime({2024, 3, 5, h, n, s, ms}); }

} // namespace

TEST(SoundExposure, WorkedExampleOfFourEqualPeriods)
{
    // Three seconds over four periods: period i sits at portion i / 3 of the range, which is i
    // seconds after the start.
    const TTimeRange range(at(10, 0, 0), at(10, 0, 3));
    // At 100 dB and period length 1, each period adds 10^(100/10) * 1 = 1e10, for a total of 4e10.
    const TSoundExposure e = computeSoundExposure(leqPeriods({100, 100, 100, 100}), linearWeighting(), 1, range);
    ASSERT_EQ(e.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(e.exposureAt(i), 1e10 * static_cast<double>(i + 1));
        EXPECT_DOUBLE_EQ(e.cumulativePercent(i), 25.0 * static_cast<double>(i + 1));
        EXPECT_EQ(e.time(i), at(10, 0, static_cast<int>(i)));
    }
    EXPECT_EQ(e.fraction5, 0); // the first period already holds 25 %
    // 95 % lies between period 2 (75 %) and period 3 (100 %): 2 + (95 - 75) / 25 = 2.8 periods,
    // taken as a fraction of the 3 steps between the first and last period.
    EXPECT_DOUBLE_EQ(e.fraction95, 2.8 / 3);
    EXPECT_EQ(e.time5, at(10, 0, 0));
    EXPECT_EQ(e.time95, at(10, 0, 2, 800));

    // Row 0 is the 0 % start, rows 1 and 2 the 5 % and 95 % points, and row 3 the 100 % end; the
    // start has no SEL and shows a dash.
    const TExposureTables t = exposureTables(e, range, TFormatSettings::invariant());
    ASSERT_TRUE(t.percentages[0] && t.percentages[1] && t.percentages[2] && t.percentages[3]);
    EXPECT_EQ(t.percentages[0]->percent, "0%");
    EXPECT_EQ(t.percentages[0]->sel, "-");
    EXPECT_EQ(t.percentages[0]->date, "05 Mar 24");
    EXPECT_EQ(t.percentages[0]->time, "10:00:00.000");
    EXPECT_EQ(t.percentages[1]->sel, "93.0");  // 10 log10(0.05 * 4e10) = 93.01
    EXPECT_EQ(t.percentages[2]->sel, "105.8"); // 10 log10(0.95 * 4e10) = 105.80
    EXPECT_EQ(t.percentages[2]->time, "10:00:02.800");
    EXPECT_EQ(t.percentages[3]->percent, "100%");
    EXPECT_EQ(t.percentages[3]->sel, "106.0");
    EXPECT_EQ(t.percentages[3]->time, "10:00:03.000");
    ASSERT_TRUE(t.durations[0] && t.durations[1]);
    EXPECT_EQ(t.durations[0]->range, "5% to 95%");
    EXPECT_EQ(t.durations[0]->duration, "2800 ms");
    EXPECT_EQ(t.durations[1]->range, "0% to 100%");
    EXPECT_EQ(t.durations[1]->duration, "3000 ms");

    // x runs from 100 across a width of 300 by fraction; y is 10 + 200 * (1 - p), so 95 % lands at
    // 20 and 5 % at 200.
    const auto overlay = exposureOverlay(e, 100, 300, 10, 200);
    ASSERT_TRUE(overlay);
    EXPECT_DOUBLE_EQ(overlay->x5, 100);
    EXPECT_DOUBLE_EQ(overlay->x95, 100 + 300 * 2.8 / 3);
    EXPECT_DOUBLE_EQ(overlay->y95, 20);
    EXPECT_DOUBLE_EQ(overlay->y5, 200);
}

TEST(SoundExposure, MissingLevelsKeepTheExposureFlat)
{
    // Period length 2 at 90 dB gives 2e9 per level; the NaN and the infinity both count as
    // missing, so the total is 4e9 and the curve stays flat from period 1 to 3.
    const TTimeRange range(at(10, 0, 0), at(10, 0, 4));
    const TSoundExposure e = computeSoundExposure(
        leqPeriods({missingLevel, 90, std::numeric_limits<double>::infinity(), missingLevel, 90}), linearWeighting(),
        2, range);
    EXPECT_TRUE(std::isnan(e.level(0)));
    EXPECT_TRUE(std::isnan(e.level(2)));
    EXPECT_EQ(e.exposureAt(0), 0);
    EXPECT_NEAR(e.exposureAt(1), 2e9, 1e-4);
    EXPECT_EQ(e.exposureAt(3), e.exposureAt(1));
    EXPECT_NEAR(e.exposureAt(4), 4e9, 1e-4);
    // 5 %: between periods 0 and 1, at 0 + (0.05 - 0) / (0.5 - 0) = 0.1.
    EXPECT_DOUBLE_EQ(e.fraction5, 0.1 / 4);
    // 95 %: between periods 3 and 4, at 3 + (0.95 - 0.5) / 0.5 = 3.9.
    EXPECT_DOUBLE_EQ(e.fraction95, 3.9 / 4);
    // Missing levels take no part in the lowest and highest level.
    EXPECT_EQ(e.lowest, 90);
    EXPECT_EQ(e.highest, 90);
}

TEST(SoundExposure, WeightedLevelsComeFromTheBands)
{
    // Linear weighting: the period Leq even when bands exist; any other
    // weighting: the energy sum of the weighted bands, none without bands.
    auto periods = periodsOf({{60, 60}, {}, {60, missingLevel}});
    // Leq is set apart from the bands, so the asserts show which source each weighting reads.
    periods[0].Leq = 50;
    periods[1].Leq = 50;
    periods[2].Leq = 50;
    EXPECT_EQ(periodExposureLevel(periods[0], linearWeighting()), 50);
    // Both 60 dB bands drop to 50 dB, giving 2 * 10^5 in energy.
    EXPECT_NEAR(periodExposureLevel(periods[0], flatMinusTen()), 10 * std::log10(2e5), 1e-12);
    EXPECT_TRUE(std::isnan(periodExposureLevel(periods[1], flatMinusTen())));
    // The missing band adds nothing, leaving one 50 dB band.
    EXPECT_NEAR(periodExposureLevel(periods[2], flatMinusTen()), 50, 1e-12);

    // Shared out between threads: the same levels as one by one.
    std::vector<std::vector<double>> rows(300000, std::vector<double>{70, 80, missingLevel});
    for (std::size_t i = 0; i < rows.size(); i += 7)
        rows[i][1] = missingLevel;
    const auto many = periodsOf(rows);
    const TTimeRange range(at(0, 0, 0), at(3, 0, 0));
    const TSoundExposure e = computeSoundExposure(many, flatMinusTen(), 1, range, 4);
    // The sample is every 997th period, compared exactly, so a level computed across threads must
    // equal the one-by-one level bit for bit.
    for (std::size_t i = 0; i < many.size(); i += 997)
        ASSERT_EQ(e.level(i), periodExposureLevel(many[i], flatMinusTen()));
}

TEST(SoundExposure, NoExposureWithoutLevels)
{
    const TTimeRange range(at(10, 0, 0), at(10, 0, 1));
    // Two periods, both missing, give no energy, so every derived value is NaN, empty or absent.
    const TSoundExposure e = computeSoundExposure(leqPeriods({missingLevel, missingLevel}), linearWeighting(), 1, range);
    EXPECT_FALSE(e.hasExposure());
    EXPECT_TRUE(std::isnan(e.cumulativePercent(0)));
    EXPECT_TRUE(exposureCumulativeLine(e, 10).empty());
    EXPECT_TRUE(std::isnan(e.fraction5));
    EXPECT_FALSE(exposureLevelAxis(e));
    EXPECT_FALSE(exposureOverlay(e, 0, 100, 0, 100));
    // Called here without format settings; with no exposure, every row stays empty.
    const TExposureTables t = exposureTables(e, range);
    for (const auto& row : t.percentages)
        EXPECT_FALSE(row);
    for (const auto& row : t.durations)
        EXPECT_FALSE(row);

    // A single period at 80 dB: its time is the range start, and 5 % is reached at once.
    const TSoundExposure one = computeSoundExposure(leqPeriods({80}), linearWeighting(), 1, range);
    EXPECT_EQ(one.time(0), range.startTime);
    EXPECT_EQ(one.fraction5, 0);
}

TEST(SoundExposure, LevelAxis)
{
    // A default result with only the level bounds set; the expected axis from 70 to 130 encloses
    // 83.2 ... 121.7.
    TSoundExposure e;
    e.lowest = 83.2;
    e.highest = 121.7;
    const auto axis = exposureLevelAxis(e);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->bottom, 70);
    EXPECT_EQ(axis->top, 130);
}

TEST(SoundExposureTexts, Durations)
{
    struct Case {
        double millis;
        const char* text;
    };
    // Part durations below 10000 ms stay in milliseconds; from 10 s they show whole seconds cut
    // down, so 12999 ms is 12 s.
    for (const Case& c : {Case{9999, "9999 ms"}, Case{10000, "10 s"}, Case{12999, "12 s"}, Case{0, "0 ms"}})
        EXPECT_EQ(exposurePartDurationText(c.millis), c.text);
    // Selection durations round seconds half to even, so 12.5 gives 12 and 13.5 gives 14; NaN
    // prints a dash.
    EXPECT_EQ(exposureSelectionDurationText(12500, 12.5), "12 s");
    EXPECT_EQ(exposureSelectionDurationText(13500, 13.5), "14 s");
    EXPECT_EQ(exposureSelectionDurationText(9999, 9.999), "9999 ms");
    EXPECT_EQ(exposureSelectionDurationText(10000, 10), "10 s");
    EXPECT_EQ(exposureSelectionDurationText(std::nan(""), std::nan("")), "-");
}

TEST(SoundExposureTexts, NumbersDatesAndTitles)
{
    // One decimal with the given separator, rounded to the nearest tenth.
    EXPECT_EQ(exposureSELText(157.34, '.'), "157.3");
    EXPECT_EQ(exposureSELText(106.0206, ','), "106,0");
    EXPECT_EQ(exposureSELText(93.0103, '.'), "93.0");
    EXPECT_EQ(exposureSELText(1234.56, '.'), "1235.0"); // four significant digits
    EXPECT_EQ(exposureSELText(-12.345, '.'), "-12.3");
    // Dates are day, short month and two-digit year; the last millisecond of a year still shows
    // that year.
    EXPECT_EQ(exposureDateText(encodeDateTime({2023, 12, 31, 23, 59, 59, 999})), "31 Dec 23");
    TFormatSettings dots;
    dots.timeSeparator = '.';
    // Hours, minutes and seconds are joined by the settings' separator, followed by three digits
    // of milliseconds.
    EXPECT_EQ(exposureTimeText(at(9, 5, 7, 5), dots), "09.05.07.005");
    const TWeighting w = linearWeighting();
    EXPECT_EQ(exposureWindowTitle(w), "Sound Exposure - Linear (unweighted) Weighting");
    EXPECT_EQ(exposureChartTitle("H1", w), "Sound Exposure (H1) - Unweighted");
    EXPECT_EQ(exposureLevelAxisTitle(w), "Sound Pressure Level (dB)");
    EXPECT_EQ(exposureTableHeight(4, 20, 400), 100);
    EXPECT_EQ(exposureTableHeight(4, 20, 200), 91);
}

TEST(SoundExposure, CancelStopsWithoutLevels)
{
    // 10000 periods at 100 dB and length 1 give 1e10 each, 1e14 in all.
    const std::vector<TLeqLpkSEL> periods = leqPeriods(std::vector<double>(10000, 100));
    const TTimeRange range(at(10, 0, 0), at(12, 46, 40));
    TWrappedBool cancel;
    // The cancel flag is passed but not set, so the full result comes back.
    const TSoundExposure running = computeSoundExposure(periods, linearWeighting(), 1, range, 2, &cancel);
    EXPECT_DOUBLE_EQ(running.totalExposure, 1e14);
    cancel.set();
    // With the flag already set, the call returns an empty result: no exposure, no runs and no
    // level bounds.
    const TSoundExposure stopped = computeSoundExposure(periods, linearWeighting(), 1, range, 2, &cancel);
    EXPECT_FALSE(stopped.hasExposure());
    EXPECT_TRUE(stopped.runs.empty());
    EXPECT_TRUE(std::isnan(stopped.lowest));
}

namespace {

// The points a chart draws of a dense series, by the rule alone: every point
// while there are at most 2 buckets of them, else per run of periods its
// lowest and highest value in time order, or one missing point.
std::vector<TLinePoint> denseThinned(const std::vector<double>& keys, const std::vector<double>& values,
                                     std::size_t buckets)
{
    const std::size_t n = values.size();
    std::vector<TLinePoint> points;
    if (n <= 2 * buckets) {
        for (std::size_t i = 0; i < n; ++i)
            points.push_back({keys[i], values[i]});
        return points;
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        // Bucket b takes periods from n*b/buckets up to, but not including, n*(b+1)/buckets; for n
        // = 1000 and 10 buckets, run 4 is 400 ... 499.
        const std::size_t first = n * b / buckets;
        const std::size_t last = n * (b + 1) / buckets;
        // last stands for "none found yet"; the strict comparisons keep the first of equal values,
        // so a flat run has lo == hi and gives one point.
        std::size_t lo = last;
        std::size_t hi = last;
        for (std::size_t i = first; i < last; ++i) {
            if (std::isnan(values[i]))
                continue;
            if (lo == last || values[i] < values[lo])
                lo = i;
            if (hi == last || values[i] > values[hi])
                hi = i;
        }
        if (lo == last) {
            points.push_back({keys[first], missingLevel});
            continue;
        }
        // The earlier of the two indices goes first, keeping time order: in run 400 ... 499 the
        // 120 at 437 comes before the 40 at 455.
        points.push_back({keys[std::min(lo, hi)], values[std::min(lo, hi)]});
        if (lo != hi)
            points.push_back({keys[std::max(lo, hi)], values[std::max(lo, hi)]});
    }
    return points;
}

// Keys must match exactly; an expected NaN is checked with isnan, since NaN never equals itself.
void expectSamePoints(const std::vector<TLinePoint>& a, const std::vector<TLinePoint>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].key, b[i].key) << i;
        if (std::isnan(b[i].value))
            EXPECT_TRUE(std::isnan(a[i].value)) << i;
        else
            EXPECT_EQ(a[i].value, b[i].value) << i;
    }
}

} // namespace

// A long line is thinned to each run's lowest and highest level in time
// order; a run without levels breaks the line; a short one stays.
TEST(SoundExposure, LongLinesAreThinned)
{
    // 1000 periods at 100 dB over 10 buckets, so each run is 100 periods long.
    std::vector<double> values(1000, 100.0);
    values[455] = 40; // a dip after a peak in the run 400 ... 499
    values[437] = 120;
    // A missing level inside a run that still has levels does not break the line.
    values[410] = missingLevel;
    for (std::size_t i = 700; i < 800; ++i) // a gap of a whole run
        values[i] = missingLevel;
    const TTimeRange range(at(10, 0, 0), at(10, 16, 39)); // 999 s: period i at i s
    const TSoundExposure e = computeSoundExposure(leqPeriods(values), linearWeighting(), 1, range);
    const std::vector<TLinePoint> thinned = exposureLevelLine(e, 10);
    // Flat runs give one point, the run with the peak and the dip two.
    ASSERT_EQ(thinned.size(), 11u);
    // Runs 0 ... 3 fill indices 0 ... 3, so run 4's two points are at 4 and 5, and run 7's missing
    // point is at 8.
    EXPECT_EQ(thinned[4].key, e.time(437));
    EXPECT_EQ(thinned[4].value, 120.0);
    EXPECT_EQ(thinned[5].key, e.time(455));
    EXPECT_EQ(thinned[5].value, 40.0);
    EXPECT_EQ(thinned[8].key, e.time(700));
    EXPECT_TRUE(std::isnan(thinned[8].value));
    for (std::size_t i = 1; i < thinned.size(); ++i)
        EXPECT_GT(thinned[i].key, thinned[i - 1].key);

    // 1000 periods are at most 2 * 500, so every period is kept, including the missing one as NaN.
    const std::vector<TLinePoint> kept = exposureLevelLine(e, 500);
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_TRUE(std::isnan(kept[410].value));
    EXPECT_EQ(kept[437].value, 120.0);
}

// Two recordings far apart: the periods between them hold no level and cost
// nothing, and every number and point is what the dense series gives.
TEST(SoundExposure, AGapBetweenRecordingsIsTheDenseSeriesWithoutItsCost)
{
    // The gap is counted in 100 ms periods, since start times are start * 100 ms and dt is 0.1 s.
    const std::int64_t gap = 300'000;
    THydrophones project;
    TStderrMessageBox messages;
    for (const auto& [start, count] : {std::pair<std::int64_t, int>{0, 5000}, {5000 + gap, 7000}}) {
        auto file = std::make_unique<TLevFile>();
        file->hydrophoneID = "H1";
        file->LVXFilename = "H1_" + std::to_string(start) + ".lvx";
        file->startTime = incMilliSecond(at(0, 0, 0), start * 100);
        file->dt = 0.1;
        for (int i = 0; i < count; ++i)
            file->data.push_back(TLeqLpk::withVal(start == 0 ? 90 + 10 * std::sin(i / 300.0) + (i % 11 == 0 ? missingLevel : 0)
                                                              : 95 + 5 * std::cos(i / 700.0)));
        project.addLevFile(file, messages);
    }
    project[0].calibration.zero();
    const TTimeRange selection(project.startTime(), project.endTime());
    // The series spans the gap as periods without a level, which the count of non-NaN values below
    // confirms.
    const TPeriodLevelsMap views = project.periodLevelsWithTimeRange(selection);
    const TPeriodLevels& sparse = views.at("H1");
    // The dense series, the gap as missing periods.
    std::vector<double> dense(sparse.size());
    for (std::size_t i = 0; i < dense.size(); ++i)
        dense[i] = sparse.leq(i);
    ASSERT_EQ(std::count_if(dense.begin(), dense.end(), [](double v) { return !std::isnan(v); }),
              5000 - 455 + 7000);
    const TTimeRange range(at(0, 0, 0), incMilliSecond(at(0, 0, 0), std::int64_t(dense.size() - 1) * 100));
    // Computed from the sparse series, which holds two runs, one per file; every total and
    // fraction must still equal the dense computation.
    const TSoundExposure e = computeSoundExposure(sparse, linearWeighting(), 0.1, range);
    EXPECT_EQ(e.runs.size(), 2u);
    const TSoundExposure d = computeSoundExposure(leqPeriods(dense), linearWeighting(), 0.1, range);
    EXPECT_EQ(e.totalExposure, d.totalExposure);
    EXPECT_EQ(e.fraction5, d.fraction5);
    EXPECT_EQ(e.fraction95, d.fraction95);
    EXPECT_EQ(e.lowest, d.lowest);
    EXPECT_EQ(e.highest, d.highest);
    // Reference lines: keys at portion i / (n - 1) of the range, levels as they are, and percents
    // as the running energy times 0.1 over the total, so the cumulative line stays flat through
    // missing periods instead of breaking.
    std::vector<double> keys(dense.size()), levels(dense.size()), percents(dense.size());
    double sum = 0;
    for (std::size_t i = 0; i < dense.size(); ++i) {
        keys[i] = range.timeAtPortion(static_cast<double>(i) / static_cast<double>(dense.size() - 1));
        levels[i] = dense[i];
        if (!std::isnan(dense[i]))
            sum += std::pow(10.0, dense[i] / 10) * 0.1;
        percents[i] = sum;
    }
    for (double& p : percents)
        p = p * 100 / e.totalExposure;
    // Both bucket counts are far below half the 312000 periods, so both lines are thinned.
    for (std::size_t buckets : {std::size_t{100}, std::size_t{4096}}) {
        expectSamePoints(exposureLevelLine(e, buckets), denseThinned(keys, levels, buckets));
        const auto cumulative = exposureCumulativeLine(e, buckets);
        const auto reference = denseThinned(keys, percents, buckets);
        ASSERT_EQ(cumulative.size(), reference.size());
        for (std::size_t i = 0; i < cumulative.size(); ++i) {
            EXPECT_EQ(cumulative[i].key, reference[i].key) << i;
            // Percents are compared within a tolerance, not exactly.
            EXPECT_NEAR(cumulative[i].value, reference[i].value, 1e-9) << i;
        }
    }
}
