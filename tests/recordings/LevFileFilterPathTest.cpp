// The computation's filters (the DC blocker and pre-filters pipelined, the
// anti-alias filter evaluated only at the kept samples) against a plain
// reference kept here: every filter run sample after sample in extended
// precision, the anti-alias output formed at every sample and then picked.  Both feed the same level
// accumulation, so every level must agree to a rounding far below 1e-9 dB.
#include "LevelSignals.h"

#include "core/FFTParameter.h"
#include "dsp/DSP.h"
#include "dsp/StatefulDownsample.h"

#include <gtest/gtest.h>

#include <random>

using namespace snv;
using namespace snv::test;

namespace {

// One biquad stage, y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, with its
// history, in extended precision: the reference holds far less rounding
// than any double-precision evaluation order.
struct PlainStage {
    long double b0, b1, b2, a1, a2;
    long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    long double step(long double x)
    {
        const long double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

std::vector<PlainStage> stagesOf(const std::optional<TCascadeBiquadDef>& def)
{
    std::vector<PlainStage> stages;
    for (int s = 0; def && s < def->numBiquads; ++s)
        stages.push_back({def->B[0][s] / def->A[0][s], def->B[1][s] / def->A[0][s], def->B[2][s] / def->A[0][s],
                          def->A[1][s] / def->A[0][s], def->A[2][s] / def->A[0][s]});
    return stages;
}

long double run(std::vector<PlainStage>& stages, long double x)
{
    for (PlainStage& s : stages)
        x = s.step(x);
    return x;
}

std::unique_ptr<TLevFile> referenceLevels(const std::string& file, const LevelRun& r)
{
    TWAVReader wr;
    TWAVMeta meta;
    meta.hydrophoneId = "H1";
    meta.startTime = 45000.5;
    if (!wr.readWAVInfo(file, &meta))
        return nullptr;
    const double fs = wr.fs();
    std::vector<double> chunk;
    wr.setupForReadChunk(file, chunk);
    auto lev = TLevFile::createFromWAVChunk(file, wr, r.dt, r.spectra, r.minLines);
    std::vector<PlainStage> low = std::isnan(r.lowF) || r.lowF >= fs / 2 ? std::vector<PlainStage>{}
                                                                         : stagesOf(TDSP::biquadLPButter(fs, r.lowF, r.LPorder));
    std::vector<PlainStage> high =
        std::isnan(r.highF) ? std::vector<PlainStage>{} : stagesOf(TDSP::biquadHPButter(fs, r.highF, r.HPorder));
    const auto D = static_cast<std::size_t>(lev->decimateFactor());
    std::vector<PlainStage> antiAlias = stagesOf(TStatefulDownsample::antialiasForDownsampleBy(fs, static_cast<int>(D)));
    std::vector<double> decimated(chunk.size() / D);
    long double xPrev = 0, yPrev = 0;
    bool first = true;
    while (wr.readChunk(chunk)) {
        if (first)
            xPrev = chunk[0];
        first = false;
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            yPrev = 0.99998L * yPrev + chunk[i] - xPrev;
            xPrev = chunk[i];
            const long double y = run(high, run(low, yPrev));
            chunk[i] = static_cast<double>(y);
            const long double a = run(antiAlias, y);
            if (i % D == 0)
                decimated[i / D] = static_cast<double>(a);
        }
        lev->calcChunk(wr, chunk, decimated);
    }
    lev->tearDownAfterChunks();
    wr.teardownAfterChunks();
    return lev;
}

double worstDifference(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) == std::isnan(b) ? 0.0 : 1e300;
    return std::fabs(a - b);
}

std::vector<std::int16_t> noisyTone(std::size_t n, double fs, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 0.08);
    std::vector<std::int16_t> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / fs;
        const double v = 0.02 + noise(gen) + 0.3 * std::sin(2 * std::numbers::pi * 1000 * t) +
                         0.1 * std::sin(2 * std::numbers::pi * 31.5 * t);
        x[i] = static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 32767));
    }
    return x;
}

} // namespace

TEST(LevFileFilterPath, EveryLevelAgreesWithThePlainReference)
{
    TempDir dir;
    // At 576 kHz a 10 Hz high-pass has its poles within 1e-4 of 1: any
    // double-precision recursion, the plain cascade filter's included, is
    // some 1e-9 dB from the extended-precision one there.
    struct Case {
        std::uint32_t fs;
        double seconds;
        LevelRun run;
        double tolerance = 1e-9; // dB
    };
    LevelRun defaults;
    defaults.dt = 0.1;
    defaults.highF = 10;
    LevelRun both = defaults;
    both.lowF = 8000;
    both.LPorder = 8;
    both.dt = 0.25;
    LevelRun plain;
    plain.dt = 1;
    LevelRun steep = defaults;
    steep.highF = 200;
    steep.HPorder = 20;
    const Case cases[] = {{48000, 12, defaults}, {96000, 8, defaults}, {44100, 10, both},
                          {96000, 6, plain},     {576000, 2, defaults, 3e-9}, {24000, 10, steep}};
    for (const Case& c : cases) {
        const std::string file = writePcm16Wav(dir, "rec" + std::to_string(c.fs) + ".wav", c.fs,
                                               noisyTone(static_cast<std::size_t>(c.fs * c.seconds), c.fs, c.fs));
        const auto fast = computeLevels(file, c.run);
        const auto reference = referenceLevels(file, c.run);
        ASSERT_TRUE(fast && reference);
        ASSERT_EQ(fast->data.size(), reference->data.size());
        ASSERT_EQ(fast->spectrum.size(), reference->spectrum.size());
        double worstLevel = 0;
        for (std::size_t p = 0; p < fast->data.size(); ++p) {
            worstLevel = std::max(worstLevel, worstDifference(fast->data[p].Leq, reference->data[p].Leq));
            worstLevel = std::max(worstLevel, worstDifference(fast->data[p].Lpk, reference->data[p].Lpk));
        }
        EXPECT_LT(worstLevel, c.tolerance) << c.fs << " Hz";
        // A band level carries the rounding of samples whose size is that of
        // the whole signal: a band far below the period's level agrees to
        // some 1e-9 dB times the amplitude ratio (1e-6 dB at 60 dB below).
        std::size_t bandValues = 0;
        double worstBand = 0;
        for (std::size_t b = 0; b < fast->spectrum.size(); ++b)
            for (std::size_t p = 0; p < fast->spectrum[b].size(); ++p) {
                const double level = reference->spectrum[b][p];
                const double below = std::max(0.0, reference->data[p].Leq - level);
                const double d = worstDifference(fast->spectrum[b][p], level);
                worstBand = std::max(worstBand, d / std::pow(10.0, below / 20));
                bandValues += !std::isnan(level);
            }
        EXPECT_GT(bandValues, 0u) << c.fs;
        EXPECT_LT(worstBand, 2 * c.tolerance) << c.fs << " Hz";
        std::printf("%u Hz: Leq/Lpk within %.2g dB; bands within %.2g dB x amplitude ratio\n", c.fs, worstLevel,
                    worstBand);
    }
}

// A NaN or infinite sample of a float recording is read as 0 and counted; the
// levels after it are those of the recording with 0 in its place.
TEST(LevFileFilterPath, NonFiniteFloatSamplesAreTakenAsZeroAndCounted)
{
    TempDir dir;
    const double fs = 48000;
    std::vector<float> clean = sine(static_cast<std::size_t>(fs * 3), fs, 1000, 0.5);
    clean[1000] = 0;
    clean[70000] = 0;
    clean[70001] = 0;
    std::vector<float> spoilt = clean;
    spoilt[1000] = std::numeric_limits<float>::quiet_NaN();
    spoilt[70000] = std::numeric_limits<float>::infinity();
    spoilt[70001] = -std::numeric_limits<float>::infinity();
    LevelRun r;
    r.dt = 0.5;
    r.highF = 10;
    std::vector<std::string> messages, cleanMessages;
    const auto expected = computeLevels(writeFloatWav(dir, "clean.wav", 48000, clean), r, &cleanMessages);
    const auto got = computeLevels(writeFloatWav(dir, "spoilt.wav", 48000, spoilt), r, &messages);
    ASSERT_TRUE(expected && got);
    ASSERT_EQ(got->data.size(), expected->data.size());
    for (std::size_t p = 0; p < got->data.size(); ++p) {
        EXPECT_EQ(got->data[p].Leq, expected->data[p].Leq) << p;
        EXPECT_EQ(got->data[p].Lpk, expected->data[p].Lpk) << p;
    }
    EXPECT_TRUE(cleanMessages.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(" 3 samples were not numbers"), std::string::npos) << messages[0];
}
