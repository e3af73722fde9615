#include "RecorderFixtures.h"

#include "core/DoubleList.h"
#include "core/Helper.h"
#include "support/RecordingFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>

#include <sched.h>

using namespace snv;
using namespace snv::test;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

double at(const TPercentileResult& r, TPercentile p) { return r[static_cast<std::size_t>(ord(p))]; }

TWeighting linearWeighting()
{
    TWeighting w;
    w.linear = true;
    return w;
}

std::vector<TLevelsStatistics> statistics(THydrophones& project, const TTimeRange& tr,
                                          const TWeighting& weighting = linearWeighting(),
                                          const TEventSettings& events = {}, IProgress* progress = nullptr,
                                          TWrappedBool* cancel = nullptr, const TDayNightDefinition& dayNight = {})
{
    return project.levelsWithTimeRange(tr, weighting, events, dayNight, progress, cancel);
}

// A progress bar whose first message round presses Cancel.
class CancellingProgress final : public IProgress {
public:
    explicit CancellingProgress(TWrappedBool& cancel) : cancel_(cancel) {}
    void setMaximum(double) override {}
    void setPosition(double) override {}
    void setStepText(const std::string&) override {}
    void processMessages() override { cancel_.set(); }

private:
    TWrappedBool& cancel_;
};

} // namespace

TEST(HydrophonesStatistics, RecorderWithDataOnPartOfTheSelectionAveragesOverItsOwnPeriods)
{
    THydrophones project;
    addCalibrated(project, constantFile("A", T0(), 1, 20, 60));
    addCalibrated(project, constantFile("B", T0(2), 1, 5, 60));

    const auto stats = statistics(project, {T0(0), T0(10)});
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_NEAR(stats[0].average.Leq, 60.0, 1e-9);
    // B heard 60 dB for 5 s and nothing was recorded in the other 5 s: its
    // overall level is 60 dB, as its percentiles' Leq.
    EXPECT_NEAR(stats[1].average.Leq, 60.0, 1e-9);
    EXPECT_NEAR(at(stats[1].percentiles, TPercentile::Leq), 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(stats[0].average.duration, 10);
    EXPECT_DOUBLE_EQ(stats[1].average.duration, 10);
    // The exposure is the energy of the periods read.
    EXPECT_NEAR(stats[0].average.SEL, 70.0, 1e-9);
    EXPECT_NEAR(stats[1].average.SEL, 10 * std::log10(5e6), 1e-9);
    EXPECT_EQ(stats[1].average.Lpk, 70);
    EXPECT_EQ(stats[1].average.LeqLinMax, 60);
    EXPECT_EQ(stats[1].average.LeqLinMin, 60);
}

TEST(HydrophonesStatistics, ExcludingTagsRemovePeriodsFromTheLevels)
{
    THydrophones project;
    addCalibrated(project, constantFile("A", T0(), 1, 10, 60));
    TTag tag;
    tag.startTime = T0(3);
    tag.endTime = T0(4); // both ends included: periods 3 and 4
    tag.exclude = true;
    project.tags.add(tag);
    TTag kept = tag;
    kept.startTime = T0(6);
    kept.endTime = T0(8);
    kept.exclude = false;
    project.tags.add(kept);

    const auto stats = statistics(project, {T0(0), T0(10)});
    ASSERT_EQ(stats.size(), 1u);
    const TLevelsStatistics& s = stats[0];
    EXPECT_DOUBLE_EQ(s.average.duration, 10);
    EXPECT_NEAR(s.average.Leq, 60, 1e-9); // the eight periods read
    EXPECT_NEAR(s.average.SEL, 10 * std::log10(8e6), 1e-9);
    // Eight listed values: L1 and L5 fall outside the list (indices 8).
    EXPECT_NEAR(at(s.percentiles, TPercentile::Leq), 60, 1e-9);
    EXPECT_TRUE(std::isnan(at(s.percentiles, TPercentile::L1)));
    EXPECT_TRUE(std::isnan(at(s.percentiles, TPercentile::L5)));
    EXPECT_EQ(at(s.percentiles, TPercentile::L10), 60);
    EXPECT_EQ(at(s.percentiles, TPercentile::L99), 60);

    project.tags[0].endTime = T0(20);
    project.tags[0].startTime = T0(-5);
    const auto none = statistics(project, {T0(0), T0(10)});
    EXPECT_TRUE(std::isnan(none[0].average.Leq));
    EXPECT_TRUE(std::isnan(none[0].average.SEL));
    EXPECT_DOUBLE_EQ(none[0].average.duration, 10);
}

TEST(HydrophonesStatistics, SelectionBeyondTheDataKeepsEveryPeriodAndNoMore)
{
    THydrophones project;
    addCalibrated(project, constantFile("A", T0(), 1, 10, 60));
    ASSERT_EQ(project.totalSamples(), 10);

    struct Case {
        double from, to;
        double duration;
    };
    const Case cases[] = {
        {0, 10, 10},   // exactly the data
        {-5, 20, 10},  // past both ends: the last period is kept, nothing before the first
        {5, 20, 5},    // past the end
        {-3, 4, 4},    // before the start
        {2.5, 7.5, 4}, // whole periods within the selection: 3 ... 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const auto s = statistics(project, {T0(c.from), T0(c.to)});
        EXPECT_DOUBLE_EQ(s[0].average.duration, c.duration);
        EXPECT_NEAR(s[0].average.Leq, 60, 1e-9);
        EXPECT_NEAR(s[0].average.SEL, 60 + 10 * std::log10(c.duration), 1e-9);
    }

    const auto after = statistics(project, {T0(30), T0(40)});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].average.Leq, 0);
    EXPECT_EQ(after[0].average.duration, 0);
    EXPECT_TRUE(std::isnan(after[0].average.SEL));
    EXPECT_EQ(after[0].average.LeqLinMax, -inf);
    EXPECT_EQ(at(after[0].percentiles, TPercentile::L50), 0);

    EXPECT_TRUE(statistics(project, {T0(3), T0(3)}).empty());
    THydrophones empty;
    EXPECT_TRUE(statistics(empty, {T0(0), T0(10)}).empty());
}

TEST(HydrophonesStatistics, PercentileRanksOfLevelsOneToHundred)
{
    std::vector<double> levels(100);
    for (int i = 0; i < 100; ++i)
        levels[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(levels.begin(), levels.end(), std::mt19937(7));
    auto file = levFile("A", T0(), 0.5, levels, {0.0});
    file->spectrum[0] = levels; // the band holds the same levels
    THydrophones project;
    addCalibrated(project, std::move(file));

    const auto s = statistics(project, {T0(-1), T0(100)})[0];
    const double r = std::pow(10.0, 0.1);
    const double energy = r * (std::pow(10.0, 10.0) - 1) / (r - 1); // sum of 10^(i/10), i = 1 ... 100
    for (const TPercentileResult& p : {s.percentiles, s.bandPercentiles[0]}) {
        EXPECT_NEAR(at(p, TPercentile::Leq), 10 * std::log10(energy / 100), 1e-9);
        EXPECT_EQ(at(p, TPercentile::MaxLeq), 100);
        EXPECT_EQ(at(p, TPercentile::MinLeq), 1);
        EXPECT_EQ(at(p, TPercentile::L1), 100);
        EXPECT_EQ(at(p, TPercentile::L5), 96);
        EXPECT_EQ(at(p, TPercentile::L10), 91);
        EXPECT_EQ(at(p, TPercentile::L50), 51);
        EXPECT_EQ(at(p, TPercentile::L90), 11);
        EXPECT_EQ(at(p, TPercentile::L95), 6);
        EXPECT_EQ(at(p, TPercentile::L99), 2);
    }
    EXPECT_DOUBLE_EQ(s.average.duration, 50);
    EXPECT_NEAR(s.average.spect[0], 10 * std::log10(energy / 100), 1e-9);
    EXPECT_NEAR(s.average.spectSEL[0], 10 * std::log10(energy / 100 * 50), 1e-9);
}

TEST(HydrophonesStatistics, WeightingIsTakenAtExactBandCentres)
{
    THydrophones project;
    addCalibrated(project, constantFile("A", T0(), 1, 10, 60, {60, 60})); // 12.5 Hz and 16 Hz bands

    const auto linear = statistics(project, {T0(0), T0(10)})[0];
    EXPECT_NEAR(at(linear.percentilesWeighted, TPercentile::L50), 10 * std::log10(2e6), 1e-9); // 63.0103
    EXPECT_NEAR(at(linear.percentilesWeighted, TPercentile::Leq), 10 * std::log10(2e6), 1e-9);
    EXPECT_NEAR(linear.average.spect[0], 60, 1e-9);
    EXPECT_NEAR(linear.average.spectSEL[1], 70, 1e-9);
    EXPECT_EQ(linear.average.firstBandRelInd, -19);
    EXPECT_NEAR(linear.average.LeqWeighted, 10 * std::log10(2e6), 1e-9); // the bands' sum, unweighted

    // The 12.5 Hz band's exact centre, 12.589 Hz, lies above the step at
    // sqrt(12.5 * 12.6): -20 dB there, where the nominal frequency would give -10.
    TWeighting table;
    table.addAttenuation(TFreqAtten(12.5, -10)).addAttenuation(TFreqAtten(12.6, -20)).addAttenuation(TFreqAtten(15, 0));
    const double expected = 10 * std::log10(1e4 + 1e6); // 60.0432
    const auto weighted = statistics(project, {T0(0), T0(10)}, table)[0];
    EXPECT_NEAR(at(weighted.percentilesWeighted, TPercentile::L50), expected, 1e-9);
    EXPECT_NEAR(project[0].LeqWeightedAtTime(T0(4.5), table), expected, 1e-9);
    // Band levels and the unweighted statistics do not change with the weighting.
    EXPECT_NEAR(weighted.average.spect[0], 60, 1e-9);
    EXPECT_NEAR(weighted.average.Leq, 60, 1e-9);
}

// The weighted overall level is the mean weighted band energy of the
// periods read, as the unweighted level is of their Leq: excluded periods
// and periods without data are left out.  The weighted SEL is their total
// weighted energy.
TEST(HydrophonesStatistics, WeightedOverallLevelAveragesTheWeightedBandEnergyOfThePeriodsRead)
{
    TStderrMessageBox messages;
    THydrophones project;
    addCalibrated(project, constantFile("A", T0(), 1, 10, 60, {60, 50}));      // 12.5 Hz and 16 Hz
    addCalibrated(project, constantFile("B", T0(5), 1, 5, 60, {70, 70}));      // the selection's second half
    auto uncalibrated = constantFile("C", T0(), 1, 10, 60, {60, 60});
    project.addLevFile(uncalibrated, messages);
    TTag tag;
    tag.startTime = T0(1);
    tag.endTime = T0(2); // periods 1 and 2 excluded
    tag.exclude = true;
    project.tags.add(tag);

    // -20 dB at 12.589 Hz, 0 dB at 15.85 Hz.
    TWeighting table;
    table.addAttenuation(TFreqAtten(12.5, -10)).addAttenuation(TFreqAtten(12.6, -20)).addAttenuation(TFreqAtten(15, 0));
    const auto stats = statistics(project, {T0(0), T0(10)}, table);
    ASSERT_EQ(stats.size(), 3u);
    // A: periods 0 and 3..9, each 10^4 + 10^5 of energy.
    EXPECT_NEAR(stats[0].average.LeqWeighted, 10 * std::log10(1e4 + 1e5), 1e-9); // 50.41
    EXPECT_NEAR(stats[0].weightedSEL, 10 * std::log10(8 * (1e4 + 1e5)), 1e-9);
    // B: periods 5..9, each 10^5 + 10^7.
    EXPECT_NEAR(stats[1].average.LeqWeighted, 10 * std::log10(1e5 + 1e7), 1e-9); // 70.04
    EXPECT_NEAR(stats[1].weightedSEL, 10 * std::log10(5 * (1e5 + 1e7)), 1e-9);
    // The unweighted level is formed the same way from the Leq column.
    EXPECT_NEAR(stats[0].average.Leq, 60, 1e-9);
    for (std::size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(stats[p].overallLevel(table), stats[p].average.LeqWeighted);
        EXPECT_EQ(stats[p].overallExposure(table), stats[p].weightedSEL);
        EXPECT_EQ(stats[p].overallLevel(linearWeighting()), stats[p].average.Leq);
        EXPECT_EQ(stats[p].overallExposure(linearWeighting()), stats[p].average.SEL);
    }
    EXPECT_TRUE(std::isnan(stats[2].average.LeqWeighted));
    EXPECT_TRUE(std::isnan(stats[2].weightedSEL));

    // Without band levels there is no weighted level.
    THydrophones noBands;
    addCalibrated(noBands, constantFile("A", T0(), 1, 10, 60));
    EXPECT_TRUE(std::isnan(statistics(noBands, {T0(0), T0(10)}, table)[0].average.LeqWeighted));
}

namespace {

// Level of the mean of the energies of the levels; NaN for none.
double hydrophonesStatisticsEnergyMean(const std::vector<double>& levels)
{
    double e = 0;
    for (double l : levels)
        e += std::pow(10.0, l / 10);
    return levels.empty() ? missing : 10 * std::log10(e / static_cast<double>(levels.size()));
}

double energySum(const std::vector<double>& levels)
{
    double e = 0;
    for (double l : levels)
        e += std::pow(10.0, l / 10);
    return 10 * std::log10(e);
}

} // namespace

// At the periods a user runs, 0.1 s: A records the whole selection with
// levels that change from period to period and a band that is missing in
// every fifth period; B starts half a period off A's grid and records part
// of the selection; C's peaks all lie below 0 dB; D records only after the
// selection.  An excluding tag takes out 5.0 ... 6.0 s.  Every overall level
// is the energy mean of the periods read, worked out here level by level,
// and lies between the lowest and the highest of them; every exposure is
// their total energy.
TEST(HydrophonesStatistics, OverallLevelsAreEnergyMeansOfThePeriodsRead)
{
    const auto levelA = [](int k) { return 60.0 + (k % 7) + 0.25 * (k % 3); };
    const auto levelB = [](int j) { return 70.0 + (j % 3); };
    const auto band1A = [&](int k) { return k % 5 == 0 ? missing : levelA(k) - 6; };
    THydrophones project;
    {
        std::vector<double> leqs;
        for (int k = 0; k < 100; ++k)
            leqs.push_back(levelA(k));
        auto a = levFile("A", T0(), 0.1, leqs, {0, 0});
        for (int k = 0; k < 100; ++k) {
            a->spectrum[0][static_cast<std::size_t>(k)] = levelA(k) - 3;
            a->spectrum[1][static_cast<std::size_t>(k)] = band1A(k);
        }
        addCalibrated(project, std::move(a));
    }
    {
        std::vector<double> leqs;
        for (int j = 0; j < 40; ++j)
            leqs.push_back(levelB(j));
        addCalibrated(project, levFile("B", T0(3.05), 0.1, leqs));
    }
    auto quiet = constantFile("C", T0(), 0.1, 100, -30); // peaks of -20 dB
    addCalibrated(project, std::move(quiet));
    addCalibrated(project, constantFile("D", T0(9.5), 0.1, 10, 80));
    TTag tag;
    tag.startTime = T0(5.0);
    tag.endTime = T0(6.0); // both ends included
    tag.exclude = true;
    project.tags.add(tag);

    // The periods read: A's 2.0 ... 8.9 s but 5.0 ... 6.0 s; B's periods
    // answer the project's periods from 3.1 s (its period 0, from 3.05 s)
    // to 7.0 s (its period 39), the tag taking out its periods 19 ... 29.
    std::vector<double> readA, band0A, band1ARead, weightedA;
    for (int k = 20; k < 90; ++k) {
        if (k >= 50 && k <= 60)
            continue;
        readA.push_back(levelA(k));
        band0A.push_back(levelA(k) - 3);
        double sum = std::pow(10.0, (levelA(k) - 3) / 10);
        if (!std::isnan(band1A(k))) {
            band1ARead.push_back(band1A(k));
            sum += std::pow(10.0, band1A(k) / 10);
        }
        weightedA.push_back(10 * std::log10(sum));
    }
    std::vector<double> readB;
    for (int j = 0; j < 40; ++j)
        if (j < 19 || j > 29)
            readB.push_back(levelB(j));
    ASSERT_EQ(readA.size(), 59u);
    ASSERT_EQ(readB.size(), 29u);

    TWeighting tenDown; // -10 dB at every band
    tenDown.addAttenuation(TFreqAtten(10, -10)).addAttenuation(TFreqAtten(100000, -10));
    const TWeighting flat = tenDown;
    const TWeighting linear = linearWeighting();
    const TTimeRange selection(T0(2.0), T0(9.0));
    for (const TWeighting* weighting : {&linear, &flat}) {
        SCOPED_TRACE(weighting->linear ? "linear" : "flat -10 dB");
        const double gain = weighting->linear ? 0 : -10;
        const auto stats = statistics(project, selection, *weighting);
        ASSERT_EQ(stats.size(), 4u);
        const TLevelsStatistics& a = stats[0];
        EXPECT_DOUBLE_EQ(a.average.duration, 7.0);
        EXPECT_NEAR(a.average.Leq, hydrophonesStatisticsEnergyMean(readA), 1e-9);
        EXPECT_NEAR(a.average.SEL, energySum(readA) - 10, 1e-9);
        EXPECT_NEAR(a.average.spect[0], hydrophonesStatisticsEnergyMean(band0A), 1e-9);
        EXPECT_NEAR(a.average.spect[1], hydrophonesStatisticsEnergyMean(band1ARead), 1e-9);
        EXPECT_NEAR(a.average.spectSEL[1], energySum(band1ARead) - 10, 1e-9);
        EXPECT_NEAR(a.average.LeqWeighted, hydrophonesStatisticsEnergyMean(weightedA) + gain, 1e-9);
        EXPECT_NEAR(a.weightedSEL, energySum(weightedA) + gain - 10, 1e-9);
        EXPECT_NEAR(a.average.Lpk, *std::max_element(readA.begin(), readA.end()) + 10, 1e-12);

        const TLevelsStatistics& b = stats[1];
        EXPECT_NEAR(b.average.Leq, hydrophonesStatisticsEnergyMean(readB), 1e-9); // 71.04
        EXPECT_NEAR(b.average.SEL, energySum(readB) - 10, 1e-9);
        EXPECT_EQ(b.average.Lpk, 82);

        // C's peaks of -20 dB are its largest peak; D read nothing.
        EXPECT_EQ(stats[2].average.Lpk, -20);
        EXPECT_NEAR(stats[2].average.Leq, -30, 1e-9);
        EXPECT_TRUE(std::isnan(stats[3].average.Lpk));
        EXPECT_TRUE(std::isnan(stats[3].average.Leq));
        EXPECT_TRUE(std::isnan(stats[3].overallLevel(*weighting)));

        // Each overall level lies between the row's Min and Max and is the
        // percentiles' Leq entry.
        for (std::size_t p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            const TPercentileResult& row = weighting->linear ? stats[p].percentiles : stats[p].percentilesWeighted;
            const double level = stats[p].overallLevel(*weighting);
            if (p == 0 || weighting->linear) { // B and C have no band levels to weight
                EXPECT_GE(level, at(row, TPercentile::MinLeq) - 1e-9);
                EXPECT_LE(level, at(row, TPercentile::MaxLeq) + 1e-9);
                EXPECT_NEAR(level, at(row, TPercentile::Leq), 1e-9);
            }
            for (std::size_t band = 0; band < stats[p].bandPercentiles.size(); ++band) {
                if (!std::isnan(stats[p].average.spect[band])) {
                    EXPECT_NEAR(stats[p].average.spect[band], stats[p].bandPercentiles[band][0], 1e-9);
                }
            }
        }
    }
}

TEST(HydrophonesStatistics, EventsArePlacedAtThePeriodThatCrossesTheThreshold)
{
    struct Case {
        TTriggerSlope slope;
        TEventType type;
        std::vector<double> leqs;
        double from;
        std::vector<double> eventSeconds;
    };
    const Case cases[] = {
        {TTriggerSlope::Rising, TEventType::LeqThreshold, {60, 75, 60, 80}, 0, {1, 3}},
        {TTriggerSlope::Falling, TEventType::LeqThreshold, {80, 60, 75, 60}, 0, {1, 3}},
        // The selection starts at 75 dB: the first value has no predecessor.
        {TTriggerSlope::Rising, TEventType::LeqThreshold, {60, 75, 60, 80}, 1, {3}},
        // Lpk is 10 dB above Leq here; 70 dB peaks never cross.
        {TTriggerSlope::Rising, TEventType::LpkThreshold, {50, 55, 50, 65}, 0, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventSeconds.size());
        THydrophones project;
        THydrophone& phone = addCalibrated(project, levFile("A", T0(), 1, c.leqs));
        TEventSettings events;
        events.enabled = true;
        events.threshold = 70;
        events.slopeThreshold = 0;
        events.triggerSlope = c.slope;
        events.eventType = c.type;
        const auto s = statistics(project, {T0(c.from), T0(4)}, linearWeighting(), events)[0];
        std::vector<TDateTime> expected;
        for (double sec : c.eventSeconds)
            expected.push_back(T0(sec));
        EXPECT_EQ(s.eventTimes, expected);
        EXPECT_EQ(phone.eventTimes, expected);
    }
}

TEST(HydrophonesStatistics, CancelAtTheFirstProgressStepGivesNothing)
{
    THydrophones project;
    THydrophone& phone = addCalibrated(project, levFile("A", T0(), 1, {60, 75, 60, 80}));
    phone.eventTimes = {T0(99)};
    TEventSettings events;
    events.enabled = true;
    events.threshold = 70;
    events.slopeThreshold = 0;
    TWrappedBool cancel;
    CancellingProgress progress(cancel);
    EXPECT_TRUE(statistics(project, {T0(0), T0(4)}, linearWeighting(), events, &progress, &cancel).empty());
    EXPECT_EQ(phone.eventTimes, std::vector<TDateTime>{T0(99)});

    RecordingProgress counting;
    TWrappedBool notCancelled;
    EXPECT_EQ(statistics(project, {T0(0), T0(4)}, linearWeighting(), {}, &counting, &notCancelled).size(), 1u);
    EXPECT_EQ(counting.maximum, 0); // (4 - 1) div 1000
}

TEST(HydrophonesStatistics, UncalibratedRecorderContributesNoValues)
{
    TStderrMessageBox messages;
    THydrophones project;
    std::unique_ptr<TLevFile> file = constantFile("A", T0(), 1, 10, 60, {60});
    project.addLevFile(file, messages);
    const auto s = statistics(project, {T0(0), T0(10)})[0];
    EXPECT_TRUE(std::isnan(s.average.Leq));
    EXPECT_TRUE(std::isnan(s.average.SEL));
    EXPECT_TRUE(std::isnan(s.average.Ldn));
    EXPECT_TRUE(std::isnan(s.average.spect[0]));
    EXPECT_TRUE(std::isnan(s.average.Lpk)); // no peak was read
    EXPECT_EQ(s.average.LeqLinMax, -inf);
    EXPECT_EQ(s.average.LeqLinMin, inf);
    EXPECT_DOUBLE_EQ(s.average.duration, 10);
    EXPECT_TRUE(std::isnan(at(s.percentiles, TPercentile::Leq)));
    EXPECT_TRUE(std::isnan(at(s.bandPercentiles[0], TPercentile::L50)));
}

// ---- The fast computation against the literal one ------------------------------------------

namespace {

struct ListWithTimes {
    TDoubleList values;
    std::vector<TDateTime> times;
    void add(double v, TDateTime t)
    {
        values.add(v);
        times.push_back(t);
    }
};

// Period by period, recorder by recorder, through the recorder's own look-ups.
std::vector<TLevelsStatistics> literalStatistics(THydrophones& project, const TTimeRange& tr,
                                                 const TWeighting& weighting, const TEventSettings& events)
{
    std::int64_t startInd = 0;
    std::int64_t endInd = 0;
    project.startEndIndexWithTimeRange(tr, startInd, endInd);
    const std::size_t count = project.count();
    std::vector<TLevelsStatistics> result(count);
    std::vector<double> leqEnergy(count, 0);
    std::vector<double> weightedEnergy(count, 0);
    std::vector<std::vector<double>> bandEnergy(count);
    std::vector<ListWithTimes> leqList(count), lpkList(count), weightedList(count);
    std::vector<std::vector<TDoubleList>> bandList(count);
    for (std::size_t p = 0; p < count; ++p) {
        const auto bands = static_cast<std::size_t>(project[p].bands.bandsLength());
        result[p].average.LeqLinMax = -inf;
        result[p].average.LeqLinMin = inf;
        result[p].average.Lpk = -inf;
        result[p].average.spect.assign(bands, 0);
        result[p].average.spectSEL.assign(bands, 0);
        bandEnergy[p].assign(bands, 0);
        bandList[p].resize(bands);
    }
    std::int64_t n = 0;
    for (std::int64_t ind = startInd; ind <= endInd; ++ind) {
        const TDateTime time = THelper::indexToOverallTime(ind, project.dt(), project.startTime());
        if (startInd != endInd && !tr.timeWithinBounds(time))
            continue;
        ++n;
        if (project.tags.isExcludedAtTime(time))
            continue;
        for (std::size_t p = 0; p < count; ++p) {
            const THydrophone& r = project[p];
            TLeqLpkSEL& a = result[p].average;
            const TLeqLpk s = r.getSample(time);
            if (!std::isnan(s.Leq)) {
                leqEnergy[p] += std::pow(10.0, 0.1 * s.Leq);
                leqList[p].add(s.Leq, time);
                a.LeqLinMax = std::max(a.LeqLinMax, s.Leq);
                a.LeqLinMin = std::min(a.LeqLinMin, s.Leq);
            }
            if (!std::isnan(s.Lpk)) {
                lpkList[p].add(s.Lpk, time);
                a.Lpk = std::max(a.Lpk, s.Lpk);
            }
            double sum = 0;
            for (int b = 0; b <= r.bands.maxBandInd(); ++b) {
                const double l = r.spectrumAtTime(time, b);
                if (std::isnan(l))
                    continue;
                bandEnergy[p][static_cast<std::size_t>(b)] += std::pow(10.0, 0.1 * l);
                sum += std::pow(10.0, 0.1 * (l + weighting.weighting(r.bands.centreFreq(b))));
                bandList[p][static_cast<std::size_t>(b)].add(l);
            }
            if (sum != 0) {
                weightedList[p].add(10 * std::log10(sum), time);
                weightedEnergy[p] += sum;
            }
        }
    }
    const double d = project.dt();
    // The energy mean of the listed levels, as a level.
    const auto mean = [](double energy, std::size_t listed) {
        return listed == 0 ? missing : 10 * std::log10(energy / static_cast<double>(listed));
    };
    for (std::size_t p = 0; p < count; ++p) {
        TLevelsStatistics& s = result[p];
        if (std::isinf(s.average.Lpk))
            s.average.Lpk = missing;
        if (n > 0) {
            s.average.duration = d * static_cast<double>(n);
            s.average.Leq = mean(leqEnergy[p], static_cast<std::size_t>(leqList[p].values.count()));
            s.average.LeqWeighted = mean(weightedEnergy[p], static_cast<std::size_t>(weightedList[p].values.count()));
            s.weightedSEL = weightedEnergy[p] == 0 ? missing : 10 * std::log10(d * weightedEnergy[p]);
            s.average.Ldn = missing;
            s.average.firstBandRelInd = project[p].bands.firstBandRelInd;
            for (std::size_t b = 0; b < bandEnergy[p].size(); ++b) {
                const double e = bandEnergy[p][b];
                s.average.spect[b] = mean(e, static_cast<std::size_t>(bandList[p][b].count()));
                s.average.spectSEL[b] = e == 0 ? missing : 10 * std::log10(e * d);
                s.bandPercentiles.push_back(bandList[p][b].percentiles());
            }
            ListWithTimes& events_list = events.eventType == TEventType::LpkThreshold ? lpkList[p]
                                         : weighting.linear                         ? leqList[p]
                                                                                     : weightedList[p];
            if (events.enabled)
                for (std::int32_t i : events_list.values.eventIndices(events))
                    s.eventTimes.push_back(events_list.times[static_cast<std::size_t>(i)]);
            s.percentiles = leqList[p].values.percentiles();
            s.percentilesWeighted = weightedList[p].values.percentiles();
        }
        s.average.SEL = leqEnergy[p] == 0 ? missing : 10 * std::log10(d * leqEnergy[p]);
    }
    return result;
}

void expectNear(double a, double b)
{
    if (std::isnan(b))
        EXPECT_TRUE(std::isnan(a));
    else if (std::isinf(b))
        EXPECT_EQ(a, b);
    else
        EXPECT_NEAR(a, b, 1e-9);
}

void expectSame(const TPercentileResult& a, const TPercentileResult& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(a[i], b[i]);
    }
}

// Recorders with gaps, overlapping and touching files, missing values,
// bands a file does not hold, a calibration factor and an excluded tag.
void fillProject(THydrophones& project)
{
    TStderrMessageBox messages;
    std::mt19937 random(11);
    std::normal_distribution<double> level(100, 12);
    std::bernoulli_distribution gap(0.02);
    const auto series = [&](int n, int bands, TDateTime start, const std::string& id, const std::string& name) {
        auto file = std::make_unique<TLevFile>();
        file->hydrophoneID = id;
        file->LVXFilename = name;
        file->startTime = start;
        file->dt = 0.5;
        file->bands.init(TMedium::Water);
        file->bands.setMaxBandInd(bands - 1);
        for (int k = 0; k < n; ++k)
            file->data.push_back({gap(random) ? missing : level(random), level(random) + 20});
        file->spectrum.assign(static_cast<std::size_t>(bands), {});
        for (auto& row : file->spectrum)
            for (int k = 0; k < n; ++k)
                row.push_back(gap(random) ? missing : level(random) - 10);
        return file;
    };
    const auto add = [&](std::unique_ptr<TLevFile> file) { ASSERT_TRUE(project.addLevFile(file, messages)); };
    THydrophone& a = addCalibrated(project, series(30000, 6, T0(0), "A", "a1"));
    add(series(20000, 6, T0(12000), "A", "a2")); // overlaps a1
    a.calibration.actualLevel = 120;
    a.calibration.wavFileLevel = 117; // factor 3 dB
    // Off the project's period grid by half a period.
    addCalibrated(project, series(40000, 6, T0(3000.25), "B", "b1"));
    add(series(8000, 4, T0(23000.25), "B", "b2")); // touches b1, fewer bands
    addCalibrated(project, series(25000, 5, T0(100), "C", "c1"));
    TTag tag;
    tag.startTime = T0(5000);
    tag.endTime = T0(5600.25);
    tag.exclude = true;
    project.tags.add(tag);
}

} // namespace

TEST(HydrophonesStatistics, AgreesWithThePeriodByPeriodComputation)
{
    THydrophones project;
    fillProject(project);
    ASSERT_EQ(project.count(), 3u);
    ASSERT_EQ(project[0].count(), 2u);
    ASSERT_EQ(project[1].count(), 2u);

    TWeighting table;
    table.addAttenuation(TFreqAtten(12.5, -10)).addAttenuation(TFreqAtten(20, 3)).addAttenuation(TFreqAtten(40, -1));
    TEventSettings events;
    events.enabled = true;
    events.threshold = 110;
    events.slopeThreshold = 3;
    struct Case {
        TTimeRange tr;
        const TWeighting* weighting;
        TEventType eventType;
    };
    const TWeighting linear = linearWeighting();
    const Case cases[] = {
        {{T0(-100), T0(40000)}, &table, TEventType::LeqThreshold},
        {{T0(2999.7), T0(17003.2)}, &linear, TEventType::LeqThreshold},
        {{T0(20000), T0(30000)}, &table, TEventType::LpkThreshold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tr.startTime);
        events.eventType = c.eventType;
        const auto fast = statistics(project, c.tr, *c.weighting, events);
        const auto literal = literalStatistics(project, c.tr, *c.weighting, events);
        ASSERT_EQ(fast.size(), literal.size());
        std::size_t eventCount = 0;
        for (std::size_t p = 0; p < fast.size(); ++p) {
            SCOPED_TRACE(p);
            const TLeqLpkSEL& f = fast[p].average;
            const TLeqLpkSEL& l = literal[p].average;
            expectNear(f.Leq, l.Leq);
            expectNear(f.SEL, l.SEL);
            expectNear(f.Ldn, l.Ldn);
            expectNear(f.LeqWeighted, l.LeqWeighted);
            expectNear(fast[p].weightedSEL, literal[p].weightedSEL);
            expectNear(f.Lpk, l.Lpk);
            EXPECT_EQ(f.LeqLinMax, l.LeqLinMax);
            EXPECT_EQ(f.LeqLinMin, l.LeqLinMin);
            EXPECT_DOUBLE_EQ(f.duration, l.duration);
            EXPECT_EQ(f.firstBandRelInd, l.firstBandRelInd);
            ASSERT_EQ(f.spect.size(), l.spect.size());
            for (std::size_t b = 0; b < f.spect.size(); ++b) {
                expectNear(f.spect[b], l.spect[b]);
                expectNear(f.spectSEL[b], l.spectSEL[b]);
                expectSame(fast[p].bandPercentiles[b], literal[p].bandPercentiles[b]);
            }
            expectSame(fast[p].percentiles, literal[p].percentiles);
            expectSame(fast[p].percentilesWeighted, literal[p].percentilesWeighted);
            EXPECT_EQ(fast[p].eventTimes, literal[p].eventTimes);
            eventCount += fast[p].eventTimes.size();
        }
        EXPECT_GT(eventCount, 0u);
    }
}

namespace {

// Keeps the calling thread, and the threads it starts, on one core while it lives.
class OneCore {
public:
    OneCore()
    {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &before_)) {
                CPU_SET(c, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof before_, &before_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t before_;
};

// Every number of the statistics, as its bits, in order.
std::vector<std::uint64_t> bitsOf(const std::vector<TLevelsStatistics>& statistics)
{
    std::vector<std::uint64_t> bits;
    const auto add = [&](double v) { bits.push_back(std::bit_cast<std::uint64_t>(v)); };
    const auto addAll = [&](const auto& values) {
        for (const double v : values)
            add(v);
    };
    for (const TLevelsStatistics& s : statistics) {
        const TLeqLpkSEL& a = s.average;
        for (const double v : {a.Leq, a.Lpk, a.SEL, a.Ldn, a.duration, a.LeqWeighted, a.LeqLinMax, a.LeqLinMin,
                               s.weightedSEL})
            add(v);
        addAll(a.spect);
        addAll(a.spectSEL);
        addAll(s.percentiles);
        addAll(s.percentilesWeighted);
        for (const TPercentileResult& p : s.bandPercentiles)
            addAll(p);
        addAll(s.eventTimes);
    }
    return bits;
}

} // namespace

// The selection's segments are shared out among the threads as they come
// free; however they are shared, the sums are taken in segment order.
TEST(HydrophonesStatistics, TheSameBitForBitOnOneCoreAsOnAll)
{
    THydrophones project;
    fillProject(project);
    TEventSettings events;
    events.enabled = true;
    events.threshold = 110;
    events.slopeThreshold = 3;
    // Large enough for its recorders' segments to be worked out on threads.
    const TTimeRange tr{T0(-100), T0(40000)};
    TWeighting table;
    table.addAttenuation(TFreqAtten(12.5, -10)).addAttenuation(TFreqAtten(40, 2));
    for (const TWeighting& weighting : {linearWeighting(), table}) {
        const std::vector<std::uint64_t> allCores = bitsOf(statistics(project, tr, weighting, events));
        ASSERT_GT(allCores.size(), 300u);
        const OneCore oneCore;
        EXPECT_EQ(bitsOf(statistics(project, tr, weighting, events)), allCores);
    }
}

// ---- Level maps ---------------------------------------------------------------------------------

TEST(HydrophonesMaps, PeriodLevelsAndSpectraOfTheSelection)
{
    TStderrMessageBox messages;
    THydrophones project;
    THydrophone& a = addCalibrated(project, levFile("A", T0(), 1, {50, 51, 52, 53, 54}, {40, 41}));
    a.calibration.actualLevel = 10;
    a.calibration.wavFileLevel = 0; // factor 10
    std::unique_ptr<TLevFile> b = levFile("B", T0(3), 1, {70, 71});
    project.addLevFile(b, messages); // not calibrated

    TLevelMaps maps;
    // Whole periods within the selection: those starting at 1, 2 and 3 s.
    project.levelsMapsWithTimeRange({T0(1), T0(4.5)}, linearWeighting(), maps, {}, nullptr, nullptr);
    EXPECT_EQ(maps.at("A").size(), 3u);
    project.levelsMapsWithTimeRange({T0(1), T0(5)}, linearWeighting(), maps, {}, nullptr, nullptr);
    ASSERT_EQ(maps.size(), 2u);
    const auto& ma = maps.at("A");
    ASSERT_EQ(ma.size(), 4u); // periods at 1, 2, 3, 4 s
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ma[i].Leq, 61 + static_cast<double>(i));
        EXPECT_EQ(ma[i].Lpk, 71 + static_cast<double>(i));
        EXPECT_EQ(ma[i].spect, (std::vector<double>{50, 51}));
        EXPECT_EQ(ma[i].firstBandRelInd, -19);
        EXPECT_EQ(ma[i].SEL, 0);
    }
    for (const TLeqLpkSEL& r : maps.at("B")) {
        EXPECT_TRUE(std::isnan(r.Leq));
        EXPECT_TRUE(std::isnan(r.spect[0]));
    }

    project.levelsMapsWithTimeRange({T0(1), T0(1.5)}, linearWeighting(), maps, {}, nullptr, nullptr);
    EXPECT_TRUE(maps.empty());
    project.levelsMapsWithTimeRange({T0(1.2), T0(1.7)}, linearWeighting(), maps, {}, nullptr, nullptr);
    EXPECT_TRUE(maps.empty());
}

TEST(HydrophonesStatistics, SingleIndexPeaksBelowZeroAndDayNightLevel)
{
    THydrophones project;
    addCalibrated(project, levFile("A", T0(), 1, {-15, -17, -19, -21}, {-20})); // peaks 10 dB higher

    // Both ends within one period: that period counts, the one from S + 2 s.
    const auto single = statistics(project, {T0(2.2), T0(2.7)})[0];
    EXPECT_DOUBLE_EQ(single.average.duration, 1);
    EXPECT_NEAR(single.average.Leq, -19, 1e-9);
    // Peaks all below 0 dB: the largest of them, -5 dB.
    const auto all = statistics(project, {T0(0), T0(4)})[0];
    EXPECT_EQ(all.average.Lpk, -5);
    EXPECT_TRUE(std::isnan(all.average.Ldn));

    // Two periods before 22:00 and two from it: the night ones carry the penalty.
    TDayNightDefinition dayNight;
    dayNight.showDayNightLevel = true;
    THydrophones evening;
    const TDateTime start = encodeDateTime({2023, 1, 5, 21, 59, 58, 0});
    addCalibrated(evening, levFile("A", start, 1, {60, 60, 60, 60}, {60}));
    const auto dn = statistics(evening, {start, incMilliSecond(start, 4000)}, linearWeighting(), {}, nullptr, nullptr,
                               dayNight)[0];
    EXPECT_NEAR(dn.average.Ldn, 10 * std::log10((2e6 + 2e6 * 10) / 4), 1e-9); // 67.40

    // A night period excluded: the mean of the three periods read.
    TTag tag;
    tag.startTime = incMilliSecond(start, 3000);
    tag.endTime = incMilliSecond(start, 3500);
    tag.exclude = true;
    evening.tags.add(tag);
    const auto dnTagged = statistics(evening, {start, incMilliSecond(start, 4000)}, linearWeighting(), {}, nullptr,
                                     nullptr, dayNight)[0];
    EXPECT_NEAR(dnTagged.average.Ldn, 10 * std::log10((2e6 + 1e6 * 10) / 3), 1e-9); // 66.02
}

struct NightEdgeCase {
    int nightStartHour;
    int nightEndHour;
    int edgeHour; // the hour at which the four periods change from night to day or back
};

class DayNightEdge : public ::testing::TestWithParam<NightEdgeCase> {};

// Four 0.1 s periods of 60 dB around the edge: the two starting before the
// night's start are day, the two from it night; the two starting before the
// night's end are night, the two from it day.  Two night periods of four:
// 10 log10((2e6 + 2e6 x 10) / 4) = 67.40 dB, whatever hour the edge is.
TEST_P(DayNightEdge, TwoOfFourPeriodsAroundItAreNight)
{
    const NightEdgeCase c = GetParam();
    TDayNightDefinition dayNight;
    dayNight.showDayNightLevel = true;
    dayNight.nightStartTime = c.nightStartHour / 24.0;
    dayNight.nightEndTime = c.nightEndHour / 24.0;
    THydrophones project;
    const TDateTime start = incMilliSecond(encodeDateTime({2023, 1, 5, c.edgeHour, 0, 0, 0}), -200);
    addCalibrated(project, levFile("A", start, 0.1, {60, 60, 60, 60}, {60}));
    const auto s = statistics(project, {start, incMilliSecond(start, 400)}, linearWeighting(), {}, nullptr, nullptr,
                              dayNight)[0];
    EXPECT_NEAR(s.average.Ldn, 10 * std::log10((2e6 + 2e6 * 10) / 4), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Hours, DayNightEdge,
                         ::testing::Values(NightEdgeCase{22, 7, 7}, NightEdgeCase{22, 6, 6}, NightEdgeCase{22, 5, 5},
                                           NightEdgeCase{23, 8, 8}, NightEdgeCase{22, 7, 22},
                                           NightEdgeCase{21, 7, 21}, NightEdgeCase{23, 7, 23},
                                           NightEdgeCase{20, 6, 20}));

TEST(HydrophonesStatistics, AFileOfEndlessPeriodsKeepsTheProjectsDatesInRange)
{
    for (double dt : {1e300, inf, 1e15}) {
        SCOPED_TRACE(dt);
        THydrophones project;
        addCalibrated(project, constantFile("A", T0(), dt, 3, 60));
        EXPECT_TRUE(std::isfinite(project.endTime()));
        EXPECT_GT(project.endTime(), project.startTime());
        EXPECT_TRUE(std::isfinite(project.totalTimeSeconds()));
        const auto stats = statistics(project, {T0(0), T0(86400)});
        ASSERT_EQ(stats.size(), 1u);
        EXPECT_TRUE(std::isfinite(stats[0].average.duration));
    }
}
