// The computation's filters (the DC blocker and pre-filters in blocks, the
// anti-alias filter evaluated only at the kept samples) against plain
// references kept here: every filter run sample after sample in extended
// precision, or in double precision as the computation once ran them, the
// anti-alias output formed at every sample and then picked.  Both feed the
// same level accumulation, so every level must agree to a rounding far below
// 1e-9 dB.
#include "LevelSignals.h"

#include "core/FFTParameter.h"
#include "dsp/BiquadKernel.h"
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

// The designs a run uses: pre-filters (low-pass first) and anti-alias.
struct RunDesigns {
    std::optional<TCascadeBiquadDef> low, high, antiAlias;
};

RunDesigns designsOf(double fs, const LevelRun& r, int D)
{
    RunDesigns d;
    if (!std::isnan(r.lowF) && r.lowF < fs / 2)
        d.low = TDSP::biquadLPButter(fs, r.lowF, r.LPorder);
    if (!std::isnan(r.highF))
        d.high = TDSP::biquadHPButter(fs, r.highF, r.HPorder);
    d.antiAlias = TStatefulDownsample::antialiasForDownsampleBy(fs, D);
    return d;
}

// Every filter sample after sample in extended precision.
class ExtendedFilters {
public:
    explicit ExtendedFilters(const RunDesigns& d)
        : low_(stagesOf(d.low)), high_(stagesOf(d.high)), antiAlias_(stagesOf(d.antiAlias))
    {
    }
    void start(double x0) { xPrev_ = x0; }
    double pre(double x)
    {
        yPrev_ = 0.99998L * yPrev_ + x - xPrev_;
        xPrev_ = x;
        last_ = run(high_, run(low_, yPrev_));
        return static_cast<double>(last_);
    }
    double antiAlias() { return static_cast<double>(run(antiAlias_, last_)); }

private:
    std::vector<PlainStage> low_, high_, antiAlias_;
    long double xPrev_ = 0, yPrev_ = 0, last_ = 0;
};

// The computation as it was before the filters ran in blocks: the DC
// blocker, then each cascade's sections one after another in double
// precision, every sample in the same order of operations, the anti-alias
// output formed at every sample.
class SampleBySampleFilters {
public:
    explicit SampleBySampleFilters(const RunDesigns& d)
        : low_(coeffsOf(d.low)), high_(coeffsOf(d.high)), antiAlias_(coeffsOf(d.antiAlias)),
          lowState_(low_.size()), highState_(high_.size()), antiAliasState_(antiAlias_.size())
    {
    }
    void start(double x0) { xPrev_ = x0; }
    double pre(double x)
    {
        yPrev_ = (0.99998 * yPrev_ + x) - xPrev_;
        xPrev_ = x;
        last_ = run(high_, highState_, run(low_, lowState_, yPrev_));
        return last_;
    }
    double antiAlias() { return run(antiAlias_, antiAliasState_, last_); }

private:
    static std::vector<detail::TBiquadCoeffs> coeffsOf(const std::optional<TCascadeBiquadDef>& def)
    {
        std::vector<detail::TBiquadCoeffs> c;
        for (const PlainStage& s : stagesOf(def))
            c.push_back({static_cast<double>(s.b0), static_cast<double>(s.b1), static_cast<double>(s.b2),
                         static_cast<double>(s.a1), static_cast<double>(s.a2)});
        return c;
    }
    static double run(const std::vector<detail::TBiquadCoeffs>& c, std::vector<detail::TBiquadState>& st, double x)
    {
        for (std::size_t k = 0; k < c.size(); ++k)
            x = detail::biquadStep(c[k], st[k], x);
        return x;
    }
    std::vector<detail::TBiquadCoeffs> low_, high_, antiAlias_;
    std::vector<detail::TBiquadState> lowState_, highState_, antiAliasState_;
    double xPrev_ = 0, yPrev_ = 0, last_ = 0;
};

template <class Filters>
std::unique_ptr<TLevFile> levFileFilterPathReferenceLevels(const std::string& file, const LevelRun& r)
{
    TStderrMessageBox messages;
    TWAVReader wr;
    TWAVMeta meta;
    meta.hydrophoneId = "H1";
    meta.startTime = 45000.5;
    if (!wr.readWAVInfo(file, &meta, messages))
        return nullptr;
    // The whole recording, for the mirrored lead-in of its first samples.
    std::vector<double> samples;
    {
        std::vector<double> chunk;
        wr.setupForReadChunk(file, chunk);
        while (wr.readChunk(chunk))
            samples.insert(samples.end(), chunk.begin(), chunk.end());
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(wr.lastChunkFrames()));
        wr.teardownAfterChunks();
    }
    std::vector<double> chunk;
    wr.setupForReadChunk(file, chunk);
    auto lev = TLevFile::createFromWAVChunk(file, wr, levFileOptions(r));
    const auto D = static_cast<std::size_t>(lev->decimateFactor());
    Filters filters(designsOf(wr.fs(), r, lev->decimateFactor()));
    const std::size_t L = leadInLength(samples.size(), wr.fs());
    double mean = 0;
    for (std::size_t k = 0; k <= L; ++k)
        mean += samples[k];
    filters.start(mean / static_cast<double>(L + 1));
    for (std::size_t k = L; k >= 1; --k) {
        filters.pre(samples[k]);
        filters.antiAlias();
    }
    std::vector<double> decimated(chunk.size() / D);
    const std::size_t N = chunk.size();
    for (std::size_t at = 0; at < samples.size(); at += N) {
        const std::size_t n = std::min(N, samples.size() - at);
        for (std::size_t i = 0; i < n; ++i) {
            chunk[i] = filters.pre(samples[at + i]);
            const double a = filters.antiAlias();
            if (i % D == 0)
                decimated[i / D] = a;
        }
        if (n == N)
            lev->calcChunk(wr, chunk, decimated);
        else
            lev->calcFinalChunk(wr, std::span<const double>(chunk).first(n),
                                std::span<const double>(decimated).first((n + D - 1) / D));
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

struct FilterPathCase {
    std::uint32_t fs;
    double seconds;
    LevelRun run;
    double tolerance = 1e-9; // dB, against the sample-by-sample double computation
};

// Default pre-filters at three rates, both pre-filters, none, and a steep
// high-pass.  At 576 kHz a 10 Hz high-pass has its poles within 1e-4 of 1:
// a double-precision recursion of the sections there, whatever its order of
// operations, is some 1e-9 dB from the extended-precision one.  The block
// filters keep the sections in a well-conditioned basis and stay within
// 1e-11 dB of extended precision at every rate.
constexpr double extendedTolerance = 1e-11; // dB
std::vector<FilterPathCase> filterPathCases()
{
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
    return {{48000, 12, defaults}, {96000, 8, defaults},          {44100, 10, both},
            {96000, 6, plain},     {576000, 2, defaults, 3e-9}, {24000, 10, steep}};
}

// Computes every case both ways and checks Leq and Lpk within the
// tolerance (the extended one, or the case's).  A band level carries the rounding of samples whose size is
// that of the whole signal, so a band far below the period's level agrees to
// the tolerance times the amplitude ratio (1e-6 dB at 60 dB below for 1e-9).
template <class Filters>
void expectAgreementWith(const char* name, bool extended)
{
    TempDir dir;
    for (const FilterPathCase& c : filterPathCases()) {
        const std::string file = writePcm16Wav(dir, "rec" + std::to_string(c.fs) + ".wav", c.fs,
                                               noisyTone(static_cast<std::size_t>(c.fs * c.seconds), c.fs, c.fs));
        const auto fast = computeLevels(file, c.run);
        const auto reference = levFileFilterPathReferenceLevels<Filters>(file, c.run);
        ASSERT_TRUE(fast && reference);
        ASSERT_EQ(fast->data.size(), reference->data.size());
        ASSERT_EQ(fast->spectrum.size(), reference->spectrum.size());
        double worstLevel = 0;
        for (std::size_t p = 0; p < fast->data.size(); ++p) {
            worstLevel = std::max(worstLevel, worstDifference(fast->data[p].Leq, reference->data[p].Leq));
            worstLevel = std::max(worstLevel, worstDifference(fast->data[p].Lpk, reference->data[p].Lpk));
        }
        const double tolerance = extended ? extendedTolerance : c.tolerance;
        EXPECT_LT(worstLevel, tolerance) << c.fs << " Hz";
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
        EXPECT_LT(worstBand, 2 * tolerance) << c.fs << " Hz";
        std::printf("%s, %u Hz: Leq/Lpk within %.2g dB; bands within %.2g dB x amplitude ratio\n", name, c.fs,
                    worstLevel, worstBand);
    }
}

} // namespace

TEST(LevFileFilterPath, EveryLevelAgreesWithTheExtendedPrecisionReference)
{
    expectAgreementWith<ExtendedFilters>("extended precision", true);
}

TEST(LevFileFilterPath, EveryLevelAgreesWithTheSampleBySampleComputation)
{
    expectAgreementWith<SampleBySampleFilters>("sample by sample", false);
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
