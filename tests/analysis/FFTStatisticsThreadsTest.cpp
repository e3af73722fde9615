// The FFT statistics on several threads: the same bits as on one thread, the
// frames cut from the right samples across the reading chunks, cancel and
// read failures ending every thread.
#include "analysis/FFTStatistics.h"
#include "core/Errors.h"
#include "dsp/DSP.h"
#include "dsp/FFTSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace snv;

namespace {

// Noise with a tone, a silent stretch (lines of power 0: no level) and NaN
// samples, seeded so every run has the same samples.
std::vector<float> testSignal(std::int64_t n, std::uint64_t seed)
{
    std::vector<float> s(static_cast<std::size_t>(n));
    std::uint64_t state = seed;
    for (std::int64_t i = 0; i < n; ++i) {
        // One step of a linear congruential generator; unsigned arithmetic wraps modulo 2^64, so a
        // seed always gives the same sequence.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 24 bits divided by 2^24 give a value in [0, 1), and subtracting 0.5 centres it
        // on zero.
        const double noise = static_cast<double>(state >> 40) / 16777216.0 - 0.5;
        // The tone runs at 0.0371 cycles per sample, about 1781 Hz at the 48000 Hz the traces use,
        // six times the noise amplitude.
        s[static_cast<std::size_t>(i)] =
            static_cast<float>(0.05 * noise + 0.3 * std::sin(2 * std::numbers::pi * 0.0371 * static_cast<double>(i)));
    }
    // 5000 zeros from n / 3 on, so n must be at least 7500. Frames lying wholly inside this
    // stretch have power 0 on every line and keep NaN levels.
    std::fill(s.begin() + n / 3, s.begin() + n / 3 + 5000, 0.0f);
    // A NaN every n / 5 samples from 7777 on: for n = 6,000,001 that is 7777, 1,207,777, …
    // 4,807,777. The step is zero for n below 5.
    for (std::int64_t i = 7777; i < n; i += n / 5)
        s[static_cast<std::size_t>(i)] = NAN;
    return s;
}

// Turns each signal into a trace named H1, H2, … at 48000 Hz, with calibration 150, 151, … so the
// traces differ by a level offset.
std::vector<TFFTTraceInput> traces(const std::vector<std::vector<float>>& signals)
{
    std::vector<TFFTTraceInput> out;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        TFFTTraceInput t;
        t.hydrophoneId = "H" + std::to_string(i + 1);
        t.fs = 48000;
        t.calibrationFactor = 150 + static_cast<double>(i);
        t.samples = std::make_unique<TFFTMemorySource>(signals[i]);
        out.push_back(std::move(t));
    }
    return out;
}

TFFTCalculationResult calculate(const std::vector<std::vector<float>>& signals, const TFFTAnalysisSettings& settings,
                                unsigned threads)
{
    TFFTCalculationOptions options;
    options.threads = threads;
    return calculateFFTStatistics(traces(signals), settings, options);
}

// memcmp tells +0 from -0, while NaN never equals itself under ==, so any two NaNs are accepted
// apart from their bits.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// An ASSERT in a void helper returns only from the helper, so the calling test goes on after a
// mismatch, though marked as failed.
void expectSameVector(const std::vector<double>& a, const std::vector<double>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t k = 0; k < a.size(); ++k)
        ASSERT_TRUE(sameBits(a[k], b[k])) << what << " line " << k << ": " << a[k] << " vs " << b[k];
}

void expectSameResults(const TFFTResultSet& a, const TFFTResultSet& b)
{
    ASSERT_EQ(a.traces.size(), b.traces.size());
    for (std::size_t i = 0; i < a.traces.size(); ++i) {
        const TFFTLevelMatrix& ma = a.traces[i].levels;
        const TFFTLevelMatrix& mb = b.traces[i].levels;
        ASSERT_EQ(ma.frames(), mb.frames());
        // Levels are compared as raw bytes, so NaN positions and every float bit must agree
        // between runs.
        for (std::int64_t f = 0; f < ma.frames(); ++f)
            ASSERT_EQ(std::memcmp(ma.frame(f).data(), mb.frame(f).data(), ma.frame(f).size_bytes()), 0)
                << "trace " << i << " frame " << f;
        const TFFTLineStatistics& sa = a.traces[i].statistics;
        const TFFTLineStatistics& sb = b.traces[i].statistics;
        expectSameVector(sa.L1, sb.L1, "L1");
        expectSameVector(sa.L5, sb.L5, "L5");
        expectSameVector(sa.L50, sb.L50, "L50");
        expectSameVector(sa.L95, sb.L95, "L95");
        expectSameVector(sa.L99, sb.L99, "L99");
        expectSameVector(sa.Leq, sb.Leq, "Leq");
        expectSameVector(sa.min, sb.min, "min");
        expectSameVector(sa.max, sb.max, "max");
        EXPECT_EQ(sa.count, sb.count);
        EXPECT_EQ(sa.densityLo, sb.densityLo);
        EXPECT_EQ(sa.densityCounts, sb.densityCounts);
    }
}

// Frame f's levels worked out on their own from the whole sample array
// (to within the float they are kept as):
// the window over samples Trunc(f N (100 - p) / 100) + k, one transform,
// 10 log10(2 |X|^2 / (fs S)) + c.
std::vector<float> referenceFrame(const std::vector<float>& s, const TFFTAnalysisSettings& settings,
                                  const TFFTSession& session, std::int64_t f, double c)
{
    // S is the window's energy, the sum of its squared coefficients, used below to scale the
    // power.
    const int N = settings.N;
    const auto w = TDSP::analysisWindow(N, settings.windowType);
    double S = 0;
    for (double v : w)
        S += v * v;
    std::vector<double> x(static_cast<std::size_t>(N));
    bool finite = true;
    // Each start is worked out from f itself in integers, so a fractional hop never adds up. For N
    // 512 and overlap 30 the hop is 358.4: frame 1 starts at 35840 / 100 = 358, frame 2 at 716,
    // frame 5 at exactly 1792.
    const std::int64_t start = f * N * (100 - settings.overlapPercent) / 100;
    for (int k = 0; k < N; ++k) {
        const float v = s[static_cast<std::size_t>(start + k)];
        // One NaN or infinite sample anywhere in the window leaves the whole frame without levels.
        finite = finite && std::isfinite(v);
        x[static_cast<std::size_t>(k)] = v * w[static_cast<std::size_t>(k)];
    }
    // Each line starts as NaN and stays so when the frame has a non-finite sample or the transform
    // reports an error.
    std::vector<float> levels(static_cast<std::size_t>(N / 2), NAN);
    std::vector<TsnvCplx64f> X(static_cast<std::size_t>(N));
    if (!finite || session.forward(x, X) != 0)
        return levels;
    for (int k = 0; k < N / 2; ++k) {
        // One-sided power density 2 |X|^2 / (fs S), with fs fixed at the 48000 Hz the traces are
        // given.
        const double p = X[static_cast<std::size_t>(k)].magSquared() * (2.0 / (48000 * S));
        // A power of 0, as in the silent stretch, would give log10 of 0; such lines keep NaN
        // instead.
        if (p > 0)
            levels[static_cast<std::size_t>(k)] = static_cast<float>(10 * std::log10(p) + c);
    }
    return levels;
}

struct ThreadsCase {
    int N;
    int overlapPercent;
    TWindowType window;
    std::int64_t samples; // of the first recorder; the second has fewer
};

class FFTStatisticsOnThreads : public ::testing::TestWithParam<ThreadsCase> {};

// Long enough for many reading chunks (about a million samples each, four
// in flight), with frame counts that are not multiples of anything.
TEST_P(FFTStatisticsOnThreads, GiveTheBitsOfOneThreadAndOfFramesCutFromTheWholeArray)
{
    const ThreadsCase& c = GetParam();
    TFFTAnalysisSettings settings;
    settings.N = c.N;
    settings.overlapPercent = c.overlapPercent;
    settings.windowType = c.window;
    // The second recorder is about a third as long, with its own seed, so its chunks and frame
    // count differ from the first's.
    const std::vector<std::vector<float>> signals = {testSignal(c.samples, 1), testSignal(c.samples / 3 + 1001, 2)};

    // The single-thread run is the reference that every other thread count must match bit for bit.
    const TFFTCalculationResult one = calculate(signals, settings, 1);
    ASSERT_EQ(one.outcome, TFFTOutcome::Completed);
    for (const unsigned threads : {2u, 3u, 0u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const TFFTCalculationResult many = calculate(signals, settings, threads);
        ASSERT_EQ(many.outcome, TFFTOutcome::Completed);
        expectSameResults(*one.results, *many.results);
    }

    const TFFTSession session(settings.N);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const TFFTTraceResult& r = one.results->traces[i];
        const std::int64_t frames = r.levels.frames();
        // The frame count must follow the layout's rule for the sample count, so no frame is lost
        // or added at chunk edges.
        ASSERT_EQ(frames, TFFTFrameLayout(settings).frameCount(static_cast<std::int64_t>(signals[i].size())));
        std::int64_t withLevels = 0;
        for (std::int64_t f = 0; f < frames; ++f) {
            const auto expected = referenceFrame(signals[i], settings, session, f, r.calibrationFactor);
            const auto got = r.levels.frame(f);
            for (std::size_t k = 0; k < expected.size(); ++k)
                ASSERT_TRUE(std::isnan(expected[k]) ? std::isnan(got[k]) : std::abs(got[k] - expected[k]) < 1e-4)
                    << "trace " << i << " frame " << f << " line " << k << ": " << got[k] << " vs " << expected[k];
            withLevels += std::isnan(expected[1]) ? 0 : 1;
        }
        // The NaN samples and the silence must empty some frames, but fewer than half of them.
        EXPECT_LT(withLevels, frames); // the NaN samples took frames out
        EXPECT_GT(withLevels, frames / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FFTStatisticsOnThreads,
    ::testing::Values(ThreadsCase{512, 50, TWindowType::Hann, 6'000'001},      // 23,436 frames, 12 chunks
                      ThreadsCase{512, 30, TWindowType::Blackman, 4'200'037}, // frame starts with fractions
                      ThreadsCase{1024, 0, TWindowType::Boxcar, 3'000'017},
                      ThreadsCase{256, 90, TWindowType::Hamming, 700'001}));

// Leq from the sums of powers gathered in batches is the energy mean of the
// line's levels, the level range gathered beside the transforms is the
// matrix's lowest and highest level, and the percentiles are those of a full
// sort: all worked out here level by level.
TEST(FFTStatisticsOnThreads, StatisticsFollowTheLevelsInTheMatrix)
{
    TFFTAnalysisSettings settings;
    settings.N = 512;
    const std::vector<std::vector<float>> signals = {testSignal(2'500'003, 7)};
    const TFFTCalculationResult r = calculate(signals, settings, 0);
    ASSERT_EQ(r.outcome, TFFTOutcome::Completed);
    const TFFTTraceResult& t = r.results->traces[0];
    // The lowest and highest levels are gathered over every non-NaN level of every frame and line.
    float lowest = INFINITY, highest = -INFINITY;
    for (std::int64_t f = 0; f < t.levels.frames(); ++f)
        for (const float v : t.levels.frame(f))
            if (!std::isnan(v)) {
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
    // Exact equality: the level range kept with the statistics must be a value actually stored in
    // the matrix.
    EXPECT_EQ(t.statistics.lowestLevel(), lowest);
    EXPECT_EQ(t.statistics.highestLevel(), highest);
    // The density rows are 1 dB wide, from floor(lowest) to floor(highest) inclusive. For lowest
    // 12.3 and highest 95.7 that is 95 - 12 + 1 = 84 rows.
    EXPECT_EQ(t.statistics.densityLo, static_cast<int>(std::floor(lowest)));
    EXPECT_EQ(t.statistics.densityRows, static_cast<int>(std::floor(highest)) - t.statistics.densityLo + 1);
    for (const int line : {0, 19, 100, 255}) {
        double energy = 0;
        std::vector<float> sorted;
        for (std::int64_t f = 0; f < t.levels.frames(); ++f) {
            const float v = t.levels.at(f, line);
            if (!std::isnan(v)) {
                // The calibration is taken out before the powers are summed and added back to the
                // mean below, so Leq is an energy mean, not a mean of decibels.
                energy += std::pow(10.0, (v - t.calibrationFactor) / 10.0);
                sorted.push_back(v);
            }
        }
        ASSERT_FALSE(sorted.empty());
        const auto count = static_cast<std::int64_t>(sorted.size());
        const auto k = static_cast<std::size_t>(line);
        EXPECT_EQ(t.statistics.count[k], count);
        EXPECT_NEAR(t.statistics.Leq[k], 10 * std::log10(energy / static_cast<double>(count)) + t.calibrationFactor,
                    1e-4)
            << line;
        // The percentiles are the levels a full sort puts at Round((100 - n) / 100 count).
        std::sort(sorted.begin(), sorted.end());
        // In the ascending sort, L1 lies near the top and L99 near the bottom: with 1000 levels,
        // L1 is at index 990, L50 at 500 and L99 at 10.
        const auto at = [&](int n) {
            return sorted[static_cast<std::size_t>(std::nearbyint((100.0 - n) / 100.0 * static_cast<double>(count)))];
        };
        EXPECT_EQ(t.statistics.L1[k], at(1)) << line;
        EXPECT_EQ(t.statistics.L5[k], at(5)) << line;
        EXPECT_EQ(t.statistics.L50[k], at(50)) << line;
        EXPECT_EQ(t.statistics.L95[k], at(95)) << line;
        EXPECT_EQ(t.statistics.L99[k], at(99)) << line;
    }
}

TEST(FFTStatisticsOnThreads, ARecorderWithoutAUsableCalibrationOrRateHasNoLevels)
{
    // Infinite or NaN calibration, and a zero, negative or NaN sample rate, must each still
    // complete but give no level on any line.
    const struct {
        double calibration, fs;
    } cases[] = {{INFINITY, 48000}, {-INFINITY, 48000}, {NAN, 48000}, {0, 0}, {0, -48000}, {0, NAN}};
    for (const auto& c : cases) {
        // The inputs are moved into the calculation, so each case builds its own.
        std::vector<TFFTTraceInput> input = traces({testSignal(100'000, 3)});
        input[0].calibrationFactor = c.calibration;
        input[0].fs = c.fs;
        const auto r = calculateFFTStatistics(std::move(input), TFFTAnalysisSettings{});
        ASSERT_EQ(r.outcome, TFFTOutcome::Completed);
        const TFFTLineStatistics& s = r.results->traces[0].statistics;
        // The largest count being 0 means every line's count is 0.
        EXPECT_EQ(*std::max_element(s.count.begin(), s.count.end()), 0) << c.calibration << " " << c.fs;
        EXPECT_TRUE(std::isnan(s.lowestLevel()));
    }
}

// A source that sets the cancel flag, or fails, once some samples were read.
class StoppingSource final : public IFFTSampleSource {
public:
    // With no cancel flag the source throws; with one it sets the flag and keeps handing out
    // samples, so the run ends only because the calculation reads the flag.
    StoppingSource(std::int64_t length, std::int64_t stopAfter, TWrappedBool* cancel)
        : length_(length), stopAfter_(stopAfter), cancel_(cancel)
    {
    }
    std::int64_t length() const override { return length_; }
    void readNext(std::span<float> out) override
    {
        // Checked before the samples are filled: the first read starting at or past stopAfter
        // triggers, and with stopAfter 0 that is the very first read.
        if (read_ >= stopAfter_) {
            if (!cancel_)
                throw EFileError("read failed");
            cancel_->set();
        }
        // A sawtooth of period 97 in [-0.5, 0.5); read_ counts every sample handed out so far.
        for (float& v : out)
            v = static_cast<float>((read_++ % 97) / 97.0 - 0.5);
    }

private:
    std::int64_t length_, stopAfter_, read_ = 0;
    TWrappedBool* cancel_;
};

struct StopCase {
    unsigned threads;
    std::int64_t stopAfter; // samples read before the cancel or the failure
};

class FFTStatisticsStopping : public ::testing::TestWithParam<StopCase> {};

TEST_P(FFTStatisticsStopping, CancelMidRunGivesNoResult)
{
    TWrappedBool cancel;
    std::vector<TFFTTraceInput> input(1);
    input[0].hydrophoneId = "H1";
    input[0].fs = 48000;
    // The source keeps a pointer to the local flag, which outlives the calculation because the
    // call returns before the test ends.
    input[0].samples = std::make_unique<StoppingSource>(20'000'000, GetParam().stopAfter, &cancel);
    TFFTCalculationOptions options;
    options.threads = GetParam().threads;
    options.cancel = &cancel;
    const auto result = calculateFFTStatistics(std::move(input), TFFTAnalysisSettings{}, options);
    EXPECT_EQ(result.outcome, TFFTOutcome::Cancelled);
    EXPECT_FALSE(result.results);
}

// Without a cancel flag the source throws EFileError, whose text must reach the result unchanged.
TEST_P(FFTStatisticsStopping, AReadFailureEndsTheCalculationWithItsMessage)
{
    std::vector<TFFTTraceInput> input(1);
    input[0].hydrophoneId = "H1";
    input[0].fs = 48000;
    input[0].samples = std::make_unique<StoppingSource>(20'000'000, GetParam().stopAfter, nullptr);
    TFFTCalculationOptions options;
    options.threads = GetParam().threads;
    const auto result = calculateFFTStatistics(std::move(input), TFFTAnalysisSettings{}, options);
    EXPECT_EQ(result.outcome, TFFTOutcome::Failed);
    EXPECT_EQ(result.message, "read failed");
    EXPECT_FALSE(result.results);
}

// Stops at the first read and well into the run, on one, two and 0 threads.
INSTANTIATE_TEST_SUITE_P(Moments, FFTStatisticsStopping,
                         ::testing::Values(StopCase{1, 0}, StopCase{1, 3'000'000}, StopCase{2, 0},
                                           StopCase{2, 5'000'000}, StopCase{0, 1}, StopCase{0, 9'000'000}));

// Cancel pressed while every thread is transforming.
TEST(FFTStatisticsOnThreads, CancelDuringTheTransformsEndsTheRun)
{
    TWrappedBool cancel;
    std::vector<TFFTTraceInput> input(1);
    input[0].hydrophoneId = "H1";
    input[0].fs = 96000;
    // With stopAfter at INT64_MAX the source never stops by itself, so only the progress callback
    // can cancel.
    input[0].samples = std::make_unique<StoppingSource>(20'000'000, INT64_MAX, &cancel); // 9,763 frames
    TFFTCalculationOptions options;
    options.cancel = &cancel;
    std::int64_t progressed = 0;
    // An interval of 0 ms keeps the callback from being held back by time.
    options.progressIntervalMillis = 0;
    options.progress = [&](std::int64_t done, std::int64_t) {
        progressed = done;
        // The cancel is set from inside the progress callback once more than 2000 frames are done.
        if (done > 2000)
            cancel.set();
    };
    const auto result = calculateFFTStatistics(std::move(input), TFFTAnalysisSettings{}, options);
    EXPECT_EQ(result.outcome, TFFTOutcome::Cancelled);
    EXPECT_FALSE(result.results);
    // More than 2000 shows the cancel came from the callback; below 9000 shows the run ended
    // before its 9,763 frames.
    EXPECT_GT(progressed, 2000);
    EXPECT_LT(progressed, 9000); // stopped well before the end
}

} // namespace
