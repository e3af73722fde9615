/*
 * Tests calculateFFTStatistics end to end on in-memory or synthetic sample sources, and checks
 * computeFFTLineStatistics against a plain sort. The closed-form tests feed a sine that sits
 * exactly on one line and compare its level in every frame with the spectral density formula plus
 * calibration. The statistics test builds random level matrices with ties, NaN and sparse lines,
 * then checks percentiles, counts, Leq, extremes and density rows. The other tests cover frames
 * with non-finite samples, uncalibrated input, too little data, refusal over the memory budget,
 * cancellation and throttled progress.
 */
#include "analysis/FFTLineStatistics.h"
#include "analysis/FFTStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using namespace snv;

namespace {

// Wraps the samples in a TFFTMemorySource as the only trace; calibration is 0 unless given.
std::vector<TFFTTraceInput> oneTrace(std::vector<float> samples, double fs, double calib = 0, std::string id = "H1")
{
    std::vector<TFFTTraceInput> traces;
    TFFTTraceInput t;
    t.hydrophoneId = std::move(id);
    t.fs = fs;
    t.calibrationFactor = calib;
    t.samples = std::make_unique<TFFTMemorySource>(std::move(samples));
    traces.push_back(std::move(t));
    return traces;
}

// amplitude * sin(2 pi f i / fs), rounded to float and starting at phase 0.
std::vector<float> sine(std::int64_t n, double f, double fs, double amplitude = 1.0)
{
    std::vector<float> s(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * f * i / fs));
    return s;
}

struct PsdCase {
    TWindowType window;
    // Level in dB expected at the tone's line before the calibration is added.
    double expectedDb; // closed form of the line holding the tone
};

class FullScaleSine : public ::testing::TestWithParam<PsdCase> {};

// A full-scale sine at line k0's exact frequency: |X[k0]| = (N/2) mean(w) N ...
// With a boxcar X = N/2 and S = N, so P = N / (2 fs); with Hann the line
// holds (sum w / 2)^2 and S = sum w^2.
TEST_P(FullScaleSine, LineLevelMatchesTheClosedForm)
{
    // k0 * fs / N = 256 * 48000 / 4096 = 3000 Hz, a whole number of periods per window. 8N samples
    // at 50% overlap give (32768 - 4096) / 2048 + 1 = 15 frames.
    const int N = 4096;
    const double fs = 48000;
    const int k0 = 256;
    TFFTAnalysisSettings settings;
    settings.N = N;
    settings.windowType = GetParam().window;
    settings.overlapPercent = 50;
    const double calib = 3.5;
    auto result = calculateFFTStatistics(oneTrace(sine(8 * N, k0 * fs / N, fs), fs, calib), settings);
    ASSERT_EQ(result.outcome, TFFTOutcome::Completed);
    const auto& trace = result.results->traces.at(0);
    ASSERT_EQ(trace.levels.frames(), 15);
    for (std::int64_t f = 0; f < trace.levels.frames(); ++f)
        EXPECT_NEAR(trace.levels.at(f, k0), GetParam().expectedDb + calib, 1e-3) << "frame " << f;
    EXPECT_NEAR(trace.statistics.L50[k0], GetParam().expectedDb + calib, 1e-3);
    EXPECT_NEAR(trace.statistics.Leq[k0], GetParam().expectedDb + calib, 1e-3);
}

double hannLevel()
{
    // Periodic sum of the symmetric Hann window of N points: sum w = (N - 1) / 2,
    // sum w^2 = 3 (N - 1) / 8; the sine's line holds |X| = sum w / 2 (to within
    // the window's asymmetry, far below 1e-3 dB).
    const double N = 4096, fs = 48000;
    const double sumW = (N - 1) / 2, sumW2 = 3 * (N - 1) / 8;
    // 10 log10(2 |X|^2 / (fs * sum w^2)) with |X| = sum w / 2, the same form as the boxcar case,
    // where it reduces to N / (2 fs).
    return 10 * std::log10(2 * (sumW / 2) * (sumW / 2) / (fs * sumW2));
}

INSTANTIATE_TEST_SUITE_P(Windows, FullScaleSine,
                         ::testing::Values(PsdCase{TWindowType::Boxcar, 10 * std::log10(4096.0 / (2 * 48000.0))},
                                           PsdCase{TWindowType::Hann, hannLevel()}));

TEST(FullScaleSineBoxcar, IsMinus13Point70DecibelsAt48kHz)
{
    // 4096 / 96000 = 0.04267, and 10 log10 of that is -13.70 dB.
    EXPECT_NEAR(10 * std::log10(4096.0 / (2 * 48000.0)), -13.70, 0.005);
}

// ---- statistics against a plain sort ------------------------------------------

double naivePercentile(std::vector<float> values, int n)
{
    // After an ascending sort, Ln is the value at round((100 - n) / 100 * size), or NaN past the
    // end. nearbyint rounds halves to even, so 50 values give index 49.5 -> 50 and no L1.
    std::sort(values.begin(), values.end());
    const double index = std::nearbyint((100.0 - n) / 100.0 * static_cast<double>(values.size()));
    return index < static_cast<double>(values.size()) ? values[static_cast<std::size_t>(index)] : NAN;
}

void expectSameOrBothNaN(double a, double b, const std::string& what)
{
    // b is the reference: if it is NaN the result must be NaN, otherwise the two must match
    // exactly.
    if (std::isnan(b))
        EXPECT_TRUE(std::isnan(a)) << what;
    else
        EXPECT_EQ(a, b) << what;
}

TEST(FFTLineStatistics, EqualASortAndCountOfRandomLevelsWithTiesAndNaN)
{
    std::mt19937 rng(7);
    // Frame counts sit around 11 and 51 values, where L5 and L1 first exist, plus 0 and large
    // counts; the NaNs make the finite counts smaller still.
    for (const std::int64_t frames : {0, 1, 7, 10, 11, 12, 50, 51, 52, 400, 3000}) {
        const int lines = 70; // more than one group of lines
        TFFTLevelMatrix m(frames, lines);
        std::uniform_real_distribution<float> level(-20.0f, 140.0f);
        std::uniform_int_distribution<int> pick(0, 9);
        for (std::int64_t f = 0; f < frames; ++f)
            for (int k = 0; k < lines; ++k) {
                const int p = pick(rng);
                // ties (whole and quarter decibels), NaN, and lines 3 and 4 sparse
                float v = p == 0 ? NAN : p < 3 ? std::floor(level(rng) * 4) / 4 : level(rng);
                if ((k == 3 && f % 5 != 0) || (k == 4 && f % 13 != 0))
                    v = NAN;
                m.frame(f)[static_cast<std::size_t>(k)] = v;
            }
        // The sums are taken 2 dB below the levels, yet the expected Leq is the plain energy mean.
        // So the 2.0 passed below must be added back: 10 log10(sum / n) + 2.
        std::vector<double> sums(lines, 0.0);
        for (std::int64_t f = 0; f < frames; ++f)
            for (int k = 0; k < lines; ++k)
                if (!std::isnan(m.at(f, k)))
                    sums[static_cast<std::size_t>(k)] += std::pow(10.0, (m.at(f, k) - 2.0) / 10);
        const auto s = computeFFTLineStatistics(m, sums, 2.0, 3, nullptr);
        ASSERT_TRUE(s);
        for (int k = 0; k < lines; ++k) {
            std::vector<float> values;
            for (std::int64_t f = 0; f < frames; ++f)
                if (!std::isnan(m.at(f, k)))
                    values.push_back(m.at(f, k));
            const std::string what = "frames " + std::to_string(frames) + " line " + std::to_string(k);
            ASSERT_EQ(s->count[static_cast<std::size_t>(k)], static_cast<std::int64_t>(values.size())) << what;
            expectSameOrBothNaN(s->L1[k], naivePercentile(values, 1), what + " L1");
            expectSameOrBothNaN(s->L5[k], naivePercentile(values, 5), what + " L5");
            expectSameOrBothNaN(s->L50[k], naivePercentile(values, 50), what + " L50");
            expectSameOrBothNaN(s->L95[k], naivePercentile(values, 95), what + " L95");
            expectSameOrBothNaN(s->L99[k], naivePercentile(values, 99), what + " L99");
            // Below 51 finite values L1 is NaN, and below 11 L5 is, matching percentileIndex.
            if (values.size() < 51) {
                EXPECT_TRUE(std::isnan(s->L1[k])) << what;
            }
            if (values.size() < 11) {
                EXPECT_TRUE(std::isnan(s->L5[k])) << what;
            }
            double energy = 0;
            for (float v : values)
                energy += std::pow(10.0, static_cast<double>(v) / 10);
            if (values.empty()) {
                EXPECT_TRUE(std::isnan(s->Leq[k]));
                continue;
            }
            EXPECT_NEAR(s->Leq[k], 10 * std::log10(energy / values.size()), 1e-9) << what;
            EXPECT_EQ(s->min[k], *std::min_element(values.begin(), values.end()));
            EXPECT_EQ(s->max[k], *std::max_element(values.begin(), values.end()));
            // density rows: a plain count per whole decibel
            std::uint32_t inRows = 0;
            // Row r counts the levels in [densityLo + r, densityLo + r + 1), and the rows together
            // must hold every finite level.
            for (int r = 0; r < s->densityRows; ++r) {
                const double lo = s->densityLo + r;
                const auto n = std::count_if(values.begin(), values.end(),
                                             [&](float v) { return lo <= v && v < lo + 1; });
                EXPECT_EQ(s->densityCount(k, r), static_cast<std::uint32_t>(n)) << what << " row " << r;
                inRows += s->densityCount(k, r);
            }
            EXPECT_EQ(inRows, values.size()) << what;
        }
    }
}

TEST(FFTLineStatistics, CancelledGivesNothing)
{
    TFFTLevelMatrix m(5000, 300);
    TWrappedBool cancel;
    cancel.set();
    // With cancel set beforehand, a 5000 x 300 matrix gives no statistics.
    EXPECT_FALSE(computeFFTLineStatistics(m, std::vector<double>(300, 0.0), 0, 2, &cancel));
}

TEST(FFTLineStatistics, PercentileIndexFollowsTheLevelListRule)
{
    // percentileIndex(n, count) is round((100 - n) / 100 * count), or -1 when that reaches count;
    // an empty list gives -1.
    EXPECT_EQ(percentileIndex(1, 100), 99);
    EXPECT_EQ(percentileIndex(5, 100), 95);
    EXPECT_EQ(percentileIndex(99, 100), 1);
    EXPECT_EQ(percentileIndex(1, 50), -1); // 49.5 rounds to 50
    EXPECT_EQ(percentileIndex(1, 51), 50);
    EXPECT_EQ(percentileIndex(5, 10), -1); // 9.5 rounds to 10
    EXPECT_EQ(percentileIndex(5, 11), 10);
    EXPECT_EQ(percentileIndex(50, 0), -1);
}

// ---- frames without levels, refusals, cancel ------------------------------------

TEST(FFTStatistics, AFrameWithANonFiniteSampleHasNoLevels)
{
    const int N = 512;
    // 512-point windows 256 apart make 7 frames from 2048 samples. Sample 522 lies in frames 1
    // (256 ... 767) and 2 (512 ... 1023), and sample 1539 in frames 5 (1280 ... 1791) and 6 (1536
    // ... 2047).
    auto samples = sine(4 * N, 1000, 48000, 0.5);
    samples[N + 10] = NAN;      // frame 1 (starts 256) ... frame 2 (starts 512)
    samples[3 * N + 3] = INFINITY; // frames 5 and 6
    TFFTAnalysisSettings settings;
    settings.N = N;
    auto result = calculateFFTStatistics(oneTrace(samples, 48000), settings);
    ASSERT_EQ(result.outcome, TFFTOutcome::Completed);
    const auto& m = result.results->traces[0].levels;
    ASSERT_EQ(m.frames(), 7);
    for (std::int64_t f = 0; f < 7; ++f) {
        const bool hit = f == 1 || f == 2 || f == 5 || f == 6;
        EXPECT_EQ(std::isnan(m.at(f, 21)), hit) << f;
    }
    // Only frames 0, 3 and 4 keep levels, so the line's count is 3.
    EXPECT_EQ(result.results->traces[0].statistics.count[21], 3);
}

TEST(FFTStatistics, AnUncalibratedRecorderHasNoLevels)
{
    TFFTAnalysisSettings settings;
    settings.N = 512;
    // With a NaN calibration factor the run still completes, but no frame gets a level, so count
    // is 0 and Leq and the lowest level are NaN.
    auto result = calculateFFTStatistics(oneTrace(sine(2048, 1000, 48000), 48000, NAN), settings);
    ASSERT_EQ(result.outcome, TFFTOutcome::Completed);
    const auto& s = result.results->traces[0].statistics;
    EXPECT_EQ(s.count[21], 0);
    EXPECT_TRUE(std::isnan(s.Leq[21]));
    EXPECT_TRUE(std::isnan(s.lowestLevel()));
}

TEST(FFTStatistics, FewerSamplesThanOneWindowIsNotEnoughData)
{
    TFFTAnalysisSettings settings;
    settings.N = 4096;
    // 4095 samples are one short of a 4096-point window.
    auto result = calculateFFTStatistics(oneTrace(std::vector<float>(4095, 0.1f), 48000), settings);
    EXPECT_EQ(result.outcome, TFFTOutcome::Short);
    EXPECT_EQ(result.message, "Not enough data");
    EXPECT_FALSE(result.results);
}

TEST(FFTStatistics, ResultsAboveTheMemoryBudgetAreRefusedBeforeAnyWork)
{
    TFFTAnalysisSettings settings;
    settings.N = 512;
    settings.overlapPercent = 0;
    // 100 frames of 256 lines: 102,400 bytes of levels and 256 KB beside them.
    TFFTCalculationOptions options;
    options.memoryBudgetBytes = 200000;
    bool progressed = false;
    options.progress = [&](std::int64_t, std::int64_t) { progressed = true; };
    // The refusal comes before any frame is read, so progress is never called; with 400000 bytes
    // the same input completes.
    auto result = calculateFFTStatistics(oneTrace(std::vector<float>(51200, 0.1f), 48000), settings, options);
    EXPECT_EQ(result.outcome, TFFTOutcome::Refused);
    EXPECT_FALSE(result.results);
    EXPECT_FALSE(progressed);
    EXPECT_EQ(result.message, "The FFT results of the selected time range need 0.3 MB of memory, more than the "
                              "limit of 0.2 MB. Select a shorter time range, a longer window or less overlap.");
    options.memoryBudgetBytes = 400000;
    EXPECT_EQ(calculateFFTStatistics(oneTrace(std::vector<float>(51200, 0.1f), 48000), settings, options).outcome,
              TFFTOutcome::Completed);
}

// A source that sets the cancel flag once a number of samples was read.
class CancellingSource final : public IFFTSampleSource {
public:
    CancellingSource(std::int64_t length, std::int64_t cancelAfter, TWrappedBool& cancel)
        : length_(length), cancelAfter_(cancelAfter), cancel_(cancel)
    {
    }
    std::int64_t length() const override { return length_; }
    void readNext(std::span<float> out) override
    {
        // Fills every requested sample with a sawtooth, (n % 97) / 97 - 0.5, where n is the
        // running count across calls, and sets the flag once n reaches cancelAfter.
        for (float& v : out)
            v = static_cast<float>((read_++ % 97) / 97.0 - 0.5);
        if (read_ >= cancelAfter_)
            cancel_.set();
    }

private:
    std::int64_t length_, cancelAfter_, read_ = 0;
    TWrappedBool& cancel_;
};

TEST(FFTStatistics, CancelGivesNoPartialResult)
{
    TFFTAnalysisSettings settings;
    settings.N = 1024;
    // Cancelling after the first read, partway, and at 90% of 1000000 samples must each end as
    // Cancelled with no result.
    for (const std::int64_t cancelAfter : {std::int64_t{1}, std::int64_t{200000}, std::int64_t{900000}}) {
        TWrappedBool cancel;
        std::vector<TFFTTraceInput> traces = oneTrace({}, 48000);
        traces[0].samples = std::make_unique<CancellingSource>(1000000, cancelAfter, cancel);
        TFFTCalculationOptions options;
        options.cancel = &cancel;
        auto result = calculateFFTStatistics(std::move(traces), settings, options);
        EXPECT_EQ(result.outcome, TFFTOutcome::Cancelled) << cancelAfter;
        EXPECT_FALSE(result.results) << cancelAfter;
    }
}

TEST(FFTStatistics, ProgressCountsFramesAndIsThrottled)
{
    TFFTAnalysisSettings settings;
    // 512-point windows 256 apart over 200 * 512 = 102400 samples give (102400 - 512) / 256 + 1 =
    // 399 frames, the total every callback must report.
    settings.N = 512;
    TFFTCalculationOptions options;
    // An interval of 0 lets every report through; the counts must never go backwards or past the
    // total.
    options.progressIntervalMillis = 0;
    std::vector<std::int64_t> seen;
    options.progress = [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, 399);
        seen.push_back(done);
    };
    auto result = calculateFFTStatistics(oneTrace(sine(200 * 512, 1000, 48000), 48000), settings, options);
    ASSERT_EQ(result.outcome, TFFTOutcome::Completed);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.back(), 399);

    seen.clear();
    // With a 60 s interval, no report is due before this short run ends, so none arrive.
    options.progressIntervalMillis = 60000;
    calculateFFTStatistics(oneTrace(sine(200 * 512, 1000, 48000), 48000), settings, options);
    EXPECT_TRUE(seen.empty());
}

} // namespace
