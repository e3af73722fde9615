#include "LevelSignals.h"

#include "core/FormatSettings.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

using namespace snv;
using namespace snv::test;

namespace {

constexpr double levFileComputeFullScaleSineLeq = -3.0102999566398121;  // 10 log10(1/2)

double meanLevel(const std::vector<double>& row, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t j = from; j < to; ++j)
        sum += std::pow(10.0, row[j] / 10.0);
    return 10 * std::log10(sum / static_cast<double>(to - from));
}

} // namespace

TEST(LevFileCompute, FullScaleSineReadsItsLevelInLeqPeakAndItsBand)
{
    TempDir dir;
    const auto file = writeFloatWav(dir, "sine.wav", 48000, sine(480000, 48000, 1000, 1.0));
    auto lev = computeLevels(file, {});
    ASSERT_TRUE(lev);
    ASSERT_EQ(lev->dataLength(), 10);
    EXPECT_EQ(lev->fftLength(), 4096);
    EXPECT_EQ(lev->decimateFactor(), 32);
    EXPECT_EQ(lev->bands.bandsLength(), 33);  // 12.5 Hz .. 20 kHz
    EXPECT_EQ(lev->bands.nominalFreq(lev->fftCrossoverInd()), 500);
    ASSERT_EQ(lev->spectrum.size(), 33u);
    const int k1 = lev->bands.thousHzInd();
    for (int p = 0; p < 10; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(lev->data[p].Leq, levFileComputeFullScaleSineLeq, 0.002);
        EXPECT_NEAR(lev->data[p].Lpk, 0.0, 0.003);
        EXPECT_NEAR(lev->spectrum[k1][p], levFileComputeFullScaleSineLeq, 0.02);
        // Away from the ends, where the tone is cut short.
        if (p > 0 && p < 9) {
            EXPECT_LT(lev->spectrum[k1 - 1][p], -80);
            EXPECT_LT(lev->spectrum[k1 + 1][p], -80);
        }
    }
    EXPECT_EQ(lev->hydrophoneID, "H1");
    EXPECT_EQ(lev->startTime, 45000.5);
    EXPECT_EQ(lev->dt, 1.0);
    EXPECT_EQ(lev->bits, 32);
    EXPECT_EQ(lev->audioFormat, TWAVAudioFormat::IEEE754Float);
    EXPECT_EQ(lev->WAVFilename, file);
    EXPECT_TRUE(lev->LVXFilename.empty());
    EXPECT_FALSE(lev->tempCalibration.isOK());
}

// Periods hold exactly the samples of their span: each period's Leq and Lpk
// equal those of the DC-blocked samples between its boundaries.
struct PeriodCase {
    std::uint32_t fs;
    double dt;
    std::size_t samples;
    std::size_t expectedPeriods;
};

class LevFilePeriods : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(LevFilePeriods, EachPeriodHoldsTheLevelsOfItsOwnSamples)
{
    const PeriodCase c = GetParam();
    TempDir dir;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    // Amplitude changes every 997 samples, so a misplaced boundary sample shows.
    std::vector<float> x(c.samples);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(u(rng) * (0.05 + 0.9 * ((i / 997) % 7) / 7.0));
    const auto file = writeFloatWav(dir, "noise.wav", c.fs, x);
    LevelRun run;
    run.dt = c.dt;
    auto lev = computeLevels(file, run);
    ASSERT_TRUE(lev);
    ASSERT_EQ(static_cast<std::size_t>(lev->dataLength()), c.expectedPeriods);

    const auto y = dcBlocked(x, c.fs);
    // First sample of period p: the first at or after p's start, p dt taken
    // to the whole millisecond as every time of the program is.
    auto periodStart = [&](std::size_t p) {
        const auto startMs = static_cast<std::uint64_t>(std::llround(static_cast<double>(p) * c.dt * 1000.0));
        return static_cast<std::size_t>((startMs * c.fs + 999) / 1000);
    };
    for (std::size_t p = 0; p < c.expectedPeriods; ++p) {
        SCOPED_TRACE(p);
        const std::size_t from = periodStart(p);
        const std::size_t n = periodStart(p + 1) - from;
        EXPECT_NEAR(lev->data[p].Leq, leqOf(y, from, n), 1e-9);
        EXPECT_NEAR(lev->data[p].Lpk, lpkOf(y, from, n), 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, LevFilePeriods,
    ::testing::Values(
        // 117 whole chunks and a final short one (768 samples): ten periods,
        // the last closed by the recording's last sample.
        PeriodCase{48000, 1.0, 480000, 10},
        // 4800 samples a period; floating point alone would shift every third boundary.
        PeriodCase{48000, 0.1, 96000, 20},
        // 480 samples a period, several closed in one chunk.
        PeriodCase{48000, 0.01, 48000, 100},
        PeriodCase{22050, 0.1, 44100, 20},
        // 3307.5 samples a period: boundaries by the definition; the last
        // third of a period at the end is not written.
        PeriodCase{22050, 0.15, 44100, 13},
        // 1/3 s typed as 0.333333: 31999.968 samples a period, which start at
        // 333, 667, 1000 ... ms as the periods' times say, not 32 samples later.
        PeriodCase{96000, 0.333333, 192000, 6},
        // Shorter than one chunk.
        PeriodCase{48000, 0.01, 4000, 8}));

TEST(LevFileCompute, RecordingShorterThanOnePeriodIsRefusedNamingIt)
{
    TempDir dir;
    struct Case {
        std::size_t samples;
        double dt;
    };
    // Shorter than a chunk, longer than a chunk, one sample short of a period.
    for (const Case c : {Case{4000, 1.0}, Case{9000, 1.0}, Case{4799, 0.1}}) {
        SCOPED_TRACE(c.samples);
        const auto file = writeFloatWav(dir, "short.wav", 48000, sine(c.samples, 48000, 1000, 0.5));
        std::vector<std::string> messages;
        LevelRun run;
        run.dt = c.dt;
        EXPECT_FALSE(computeLevels(file, run, &messages));
        ASSERT_EQ(messages.size(), 1u);
        // The recording is named once, where every problem of a file names it.
        EXPECT_TRUE(messages[0].starts_with("Problem with file " + file + ": the recording is shorter than one "
                                            "averaging period"))
            << messages[0];
    }
    // One period exactly is a level file of one period.
    const auto file = writeFloatWav(dir, "one.wav", 48000, sine(4800, 48000, 1000, 0.5));
    LevelRun run;
    run.dt = 0.1;
    auto lev = computeLevels(file, run);
    ASSERT_TRUE(lev);
    ASSERT_EQ(lev->dataLength(), 1);
    EXPECT_NEAR(lev->spectrum[lev->bands.thousHzInd()][0], 20 * std::log10(0.5) + levFileComputeFullScaleSineLeq, 0.1);
}

TEST(LevFileCompute, SilenceAndDCGiveMissingLevels)
{
    TempDir dir;
    for (const float value : {0.0f, 0.5f, -0.25f}) {
        SCOPED_TRACE(value);
        const auto file = writeFloatWav(dir, "flat.wav", 48000, std::vector<float>(300000, value));
        auto lev = computeLevels(file, {});
        ASSERT_TRUE(lev);
        ASSERT_EQ(lev->dataLength(), 6);
        for (const auto& d : lev->data) {
            EXPECT_TRUE(std::isnan(d.Leq));
            EXPECT_TRUE(std::isnan(d.Lpk));
        }
        for (const auto& row : lev->spectrum)
            for (const double v : row)
                EXPECT_TRUE(std::isnan(v));
    }
}

// Tones in the bands taken from the decimated path, and in the bands that
// lie in the decimated path's roll-off at 22050 Hz, read their level.
struct ToneCase {
    std::uint32_t fs;
    double freq;
    bool fromDecimatedPath;
};

class LevFileLowBandTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(LevFileLowBandTones, ToneReadsItsLevelInItsBand)
{
    const ToneCase c = GetParam();
    TempDir dir;
    const double amplitude = 0.5;
    const auto file = writeFloatWav(dir, "tone.wav", c.fs, sine(30 * c.fs, c.fs, c.freq, amplitude));
    auto lev = computeLevels(file, {});
    ASSERT_TRUE(lev);
    const int band = bandIndexOf(lev->bands, c.freq);
    ASSERT_GE(band, 0);
    EXPECT_EQ(band < lev->fftCrossoverInd(), c.fromDecimatedPath);
    const double expected = 20 * std::log10(amplitude) + levFileComputeFullScaleSineLeq;
    // Periods 3 .. 20 lie well inside the decimated blocks' span.
    for (std::size_t p = 3; p <= 20; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(lev->spectrum[band][p], expected, 0.15);
        EXPECT_NEAR(lev->data[p].Leq, expected, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, LevFileLowBandTones,
                         ::testing::Values(ToneCase{48000, 25, true}, ToneCase{48000, 100, true},
                                           ToneCase{48000, 400, true}, ToneCase{48000, 500, false},
                                           ToneCase{44100, 315, true}, ToneCase{22050, 100, true},
                                           ToneCase{22050, 400, true}, ToneCase{22050, 630, false},
                                           ToneCase{22050, 800, false}));

TEST(LevFileCompute, CrossoverStaysBelowTheDecimatedPathsAntiAliasCorner)
{
    TempDir dir;
    struct Case {
        std::uint32_t fs;
        double crossoverBand;
    };
    // 48000 Hz: the first band with 9 full-rate lines.  22050 Hz: that would
    // be the 800 Hz band, beyond the decimated path's corner (586 Hz).
    for (const Case c : {Case{48000, 500}, Case{44100, 400}, Case{22050, 500}, Case{96000, 500}}) {
        SCOPED_TRACE(c.fs);
        const auto file = writeFloatWav(dir, "x.wav", c.fs, std::vector<float>(5000, 0.0f));
        LevelRun run;
        run.dt = 0.05;
        auto lev = computeLevels(file, run);
        ASSERT_TRUE(lev);
        EXPECT_EQ(lev->bands.nominalFreq(lev->fftCrossoverInd()), c.crossoverBand);
    }
}

// White noise: each band holds its share of the power, bandwidth / (fs/2).
// 12000 Hz keeps four minutes of noise small; both paths are in play.
TEST(LevFileCompute, WhiteNoiseBandLevelsMatchTheirShareOfThePower)
{
    TempDir dir;
    const std::uint32_t fs = 12000;
    std::mt19937 rng(11);
    std::normal_distribution<double> g(0, 0.1);
    std::vector<float> x(240 * fs);
    double power = 0;
    for (float& v : x) {
        v = static_cast<float>(g(rng));
        power += static_cast<double>(v) * v;
    }
    power /= static_cast<double>(x.size());
    const auto file = writeFloatWav(dir, "noise.wav", fs, x);
    LevelRun run;
    run.dt = 20;
    auto lev = computeLevels(file, run);
    ASSERT_TRUE(lev);
    ASSERT_EQ(lev->dataLength(), 12);
    std::vector<double> leq;
    for (const auto& d : lev->data)
        leq.push_back(d.Leq);
    EXPECT_NEAR(meanLevel(leq, 0, 12), 10 * std::log10(power), 0.01);

    const double N = lev->fftLength();
    const double D = lev->decimateFactor();
    ASSERT_EQ(lev->bands.nominalFreq(lev->fftCrossoverInd()), 500);
    for (int i = bandIndexOf(lev->bands, 100); i <= lev->bands.maxBandInd(); ++i) {
        SCOPED_TRACE(lev->bands.nominalFreq(i));
        const double bandwidth = lev->bands.upperEdge(i) - lev->bands.lowerEdge(i);
        const double expected = 10 * std::log10(power * bandwidth / (fs / 2.0));
        // Three standard deviations of 200 s of noise in a band of 23 Hz or
        // more, plus one FFT line's share of the band (a band holds a whole
        // number of lines).
        const double line = i < lev->fftCrossoverInd() ? fs / N / D : fs / N;
        const double tolerance = 0.3 + 10 * std::log10(1 + line / bandwidth);
        EXPECT_NEAR(meanLevel(lev->spectrum[i], 0, 12), expected, tolerance);
    }
}

TEST(LevFileCompute, PreFiltersShapeTheSpectrum)
{
    TempDir dir;
    const std::uint32_t fs = 48000;
    auto x = makeSignal(10 * fs, fs, [](double t) {
        return 0.5 * std::sin(2 * std::numbers::pi * 1000 * t) + 0.5 * std::sin(2 * std::numbers::pi * 10000 * t);
    });
    const auto file = writeFloatWav(dir, "two.wav", fs, x);
    LevelRun run;
    run.highF = 10;
    run.lowF = 3000;
    run.LPorder = 8;
    auto lev = computeLevels(file, run);
    ASSERT_TRUE(lev);
    const int k1 = bandIndexOf(lev->bands, 1000);
    const int k10 = bandIndexOf(lev->bands, 10000);
    // The periods away from the recording's ends, where the tones are cut
    // short and spread into the neighbouring bands.
    for (int p = 1; p + 1 < lev->dataLength(); ++p) {
        EXPECT_NEAR(lev->spectrum[k1][p], 20 * std::log10(0.5) + levFileComputeFullScaleSineLeq, 0.05);
        // 8th-order Butterworth, 1.7 octaves above its corner: about -82 dB.
        EXPECT_LT(lev->spectrum[k10][p], 20 * std::log10(0.5) + levFileComputeFullScaleSineLeq - 75);
    }

    // A low-pass corner at or above half the rate means no low-pass filter.
    run.highF = noFilter;
    run.lowF = 30000;
    auto unfiltered = computeLevels(file, run);
    ASSERT_TRUE(unfiltered);
    run.lowF = noFilter;
    auto plain = computeLevels(file, run);
    for (int p = 0; p < plain->dataLength(); ++p) {
        EXPECT_EQ(unfiltered->data[p].Leq, plain->data[p].Leq);
        EXPECT_EQ(unfiltered->spectrum[k10][p], plain->spectrum[k10][p]);
    }
}

// Settings that give no usable filter or period are refused with a message
// instead of producing unfiltered or missing levels.
struct RefusedCase {
    const char* what;
    LevelRun run;
    const char* messageStart;
};

class LevFileRefusedSettings : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LevFileRefusedSettings, AreRefusedWithAMessage)
{
    const RefusedCase c = GetParam();
    TempDir dir;
    const auto file = writeFloatWav(dir, "x.wav", 48000, sine(20000, 48000, 1000, 0.5));
    std::vector<std::string> messages;
    auto lev = computeLevels(file, c.run, &messages);
    EXPECT_FALSE(lev) << c.what;
    ASSERT_EQ(messages.size(), 1u) << c.what;
    // Each names the recording it is about: "Problem with file <file>: ...".
    std::string expected = c.messageStart;
    expected.insert(std::string_view("Problem with file").size(), " " + file);
    EXPECT_EQ(messages[0].rfind(expected, 0), 0u) << messages[0];
}

LevelRun hp(double f, int order)
{
    LevelRun r;
    r.highF = f;
    r.HPorder = order;
    return r;
}

LevelRun lp(double f, int order)
{
    LevelRun r;
    r.lowF = f;
    r.LPorder = order;
    return r;
}

LevelRun period(double dt)
{
    LevelRun r;
    r.dt = dt;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LevFileRefusedSettings,
    ::testing::Values(RefusedCase{"HP order 0", hp(10, 0), "Problem with file: High-pass filter out of range"},
                      RefusedCase{"HP order 7", hp(10, 7), "Problem with file: High-pass filter out of range"},
                      RefusedCase{"HP order 22", hp(10, 22), "Problem with file: High-pass filter out of range"},
                      RefusedCase{"HP at fs/2", hp(24000, 6), "Problem with file: High-pass filter out of range"},
                      RefusedCase{"HP above fs/2", hp(30000, 6), "Problem with file: High-pass filter out of range"},
                      RefusedCase{"HP at 0 Hz", hp(0, 6), "Problem with file: High-pass filter out of range"},
                      RefusedCase{"LP order 24", lp(1000, 24), "Problem with file: Low-pass filter out of range"},
                      RefusedCase{"LP order 0", lp(1000, 0), "Problem with file: Low-pass filter out of range"},
                      RefusedCase{"LP at 0 Hz", lp(0, 6), "Problem with file: Low-pass filter out of range"},
                      RefusedCase{"dt 0", period(0), "Problem with file: Averaging period out of range"},
                      RefusedCase{"dt NaN", period(noFilter), "Problem with file: Averaging period out of range"},
                      RefusedCase{"dt below a sample", period(1e-5),
                                  "Problem with file: Averaging period out of range"}));

TEST(LevFileCompute, RateOutsideTheTableIsRefusedByTheReader)
{
    TempDir dir;
    const auto file = writeFloatWav(dir, "slow.wav", 8000, std::vector<float>(20000, 0.1f));
    std::vector<std::string> messages;
    EXPECT_FALSE(computeLevels(file, {}, &messages));
    EXPECT_EQ(messages, std::vector<std::string>{"Problem with file " + file + ": Sampling rate out of range"});
}

// Above 788000 Hz the decimation table gives no factor; its top rows' 64 is used.
TEST(LevFileCompute, RateAboveTheDecimationTableUsesItsTopFactor)
{
    TempDir dir;
    const std::uint32_t fs = 800000;
    std::vector<std::int16_t> x(3 * fs);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * std::numbers::pi * 1000 * i / fs)));
    const auto file = writePcm16Wav(dir, "fast.wav", fs, x);
    auto lev = computeLevels(file, {});
    ASSERT_TRUE(lev);
    EXPECT_EQ(lev->fftLength(), 32768);
    EXPECT_EQ(lev->decimateFactor(), 64);
    EXPECT_EQ(lev->bands.nominalFreq(lev->bands.maxBandInd()), 200000);
    ASSERT_EQ(lev->dataLength(), 3);
    EXPECT_NEAR(lev->spectrum[lev->bands.thousHzInd()][1], 20 * std::log10(0.5) + levFileComputeFullScaleSineLeq, 0.02);
}

TEST(LevFileCompute, WithoutSpectraOnlyLevelsAreComputed)
{
    TempDir dir;
    const auto file = writeFloatWav(dir, "sine.wav", 48000, sine(48000, 48000, 1000, 1.0));
    LevelRun run;
    run.dt = 0.01;
    run.spectra = false;
    auto lev = computeLevels(file, run);
    ASSERT_TRUE(lev);
    EXPECT_FALSE(lev->hasSpectrum());
    ASSERT_EQ(lev->dataLength(), 100);
    EXPECT_NEAR(lev->data[50].Leq, levFileComputeFullScaleSineLeq, 0.001);
}

namespace {

// Sets the cancel flag when asked to process messages for the n-th time.
class levFileComputeCancellingProgress final : public IProgress {
public:
    levFileComputeCancellingProgress(TWrappedBool& cancel, int cancelAt) : cancel_(cancel), cancelAt_(cancelAt) {}
    void setMaximum(double m) override { maximum = m; }
    void setPosition(double p) override { positions.push_back(p); }
    void setStepText(const std::string& t) override { texts.push_back(t); }
    void processMessages() override
    {
        if (++processed == cancelAt_)
            cancel_.set();
    }
    double maximum = 0;
    std::vector<double> positions;
    std::vector<std::string> texts;
    int processed = 0;

private:
    TWrappedBool& cancel_;
    int cancelAt_;
};

} // namespace

TEST(LevFileCompute, ProgressEveryFortyChunksWithTheUsersDecimalSeparator)
{
    TempDir dir;
    const std::size_t N = 4096;
    const auto file = writeFloatWav(dir, "long.wav", 48000, sine(200 * N + 100, 48000, 1000, 0.5));
    TFormatSettings comma;
    comma.decimalSeparator = ',';
    TWrappedBool cancel;
    levFileComputeCancellingProgress progress(cancel, -1);
    LevelRun run;
    run.spectra = false;
    run.format = comma;
    auto lev = computeLevels(file, run, nullptr, &progress, &cancel);
    ASSERT_TRUE(lev);
    EXPECT_EQ(progress.maximum, 200);
    EXPECT_EQ(progress.positions, (std::vector<double>{40, 80, 120, 160, 200}));
    ASSERT_EQ(progress.texts.size(), 5u);
    EXPECT_TRUE(std::regex_match(progress.texts[0], std::regex(R"(20,0% in \d+ s)"))) << progress.texts[0];
    EXPECT_TRUE(std::regex_match(progress.texts[4], std::regex(R"(100,0% in \d+ s)"))) << progress.texts[4];
    EXPECT_EQ(progress.processed, 5);
}

TEST(LevFileCompute, CancelEndsAfterTheChunkInWhichItWasSeen)
{
    TempDir dir;
    const std::size_t N = 4096;
    const auto file = writeFloatWav(dir, "long.wav", 48000, sine(200 * N, 48000, 1000, 0.5));
    LevelRun run;
    run.dt = 0.01;  // 480 samples a period

    // Set before the start: the first chunk is analysed, then the loop ends.
    TWrappedBool cancel;
    cancel.set();
    auto first = computeLevels(file, run, nullptr, nullptr, &cancel);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dataLength(), static_cast<int>((N - 1) / 480));

    // Set while messages are processed after chunk 40: chunk 41 is analysed.
    TWrappedBool cancel2;
    levFileComputeCancellingProgress progress(cancel2, 1);
    auto second = computeLevels(file, run, nullptr, &progress, &cancel2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dataLength(), static_cast<int>((41 * N - 1) / 480));
    EXPECT_EQ(progress.positions, std::vector<double>{40});
}
