// Band levels against independent computations: steady tones read their
// level, identical bursts give the same band energy wherever they fall
// (and their own energy in the band, by Parseval from their samples), the
// bands of band-limited noise add up to its broadband energy, and tones leak
// no more than a fixed bound into bands two or more away.  At 48 and 96 kHz,
// in water and in air, at 0.1 s periods and at 1/30 s, which is not a whole
// number of hops.
#include "LevelSignals.h"

#include "core/FFTParameter.h"
#include "dsp/BiquadKernel.h"
#include "dsp/DSP.h"
#include "recordings/SamplePeriods.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>

using namespace snv;
using namespace snv::test;

namespace {

constexpr double fullScaleSineLeq = -3.0102999566398121; // 10 log10(1/2)

struct Setting {
    std::uint32_t fs;
    TMedium medium;
    double dt;
};

std::string nameOf(const Setting& s)
{
    return std::to_string(s.fs) + (s.medium == TMedium::Water ? " Hz water " : " Hz air ") +
           std::to_string(s.dt) + " s";
}

const std::vector<Setting>& settings()
{
    static const std::vector<Setting> all = {
        {48000, TMedium::Water, 0.1},     {48000, TMedium::Air, 0.1},     {96000, TMedium::Water, 0.1},
        {96000, TMedium::Air, 0.1},       {48000, TMedium::Water, 0.0333}, {96000, TMedium::Air, 0.0333},
    };
    return all;
}

LevelRun runOf(const Setting& s)
{
    LevelRun run;
    run.dt = s.dt;
    run.medium = s.medium;
    return run;
}

// Energy (band power times samples) of band b over periods [from, to].
double bandEnergy(const TLevFile& lev, int b, std::int64_t from, std::int64_t to, const TSamplePeriods& periods)
{
    double sum = 0;
    for (std::int64_t p = std::max<std::int64_t>(0, from); p <= to && p < lev.dataLength(); ++p) {
        const double level = lev.spectrum[static_cast<std::size_t>(b)][static_cast<std::size_t>(p)];
        if (!std::isnan(level))
            sum += std::pow(10.0, level / 10) * static_cast<double>(periods.samplesOf(p));
    }
    return sum;
}

// 2 / fs times the integral of |X(f)|^2 over [lo, hi), X the spectrum of the
// samples: their energy in the band, by Parseval (midpoint rule on a grid far
// finer than the spectrum's detail).
double parsevalBandEnergy(const std::vector<double>& x, double fs, double lo, double hi)
{
    const double step = fs / static_cast<double>(x.size()) / 32;
    double sum = 0;
    for (double f = lo + step / 2; f < hi; f += step) {
        std::complex<double> X = 0;
        const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * f / fs);
        std::complex<double> phase = 1;
        for (double v : x) {
            X += v * phase;
            phase *= turn;
        }
        sum += std::norm(X) * step;
    }
    return 2 * sum / fs;
}

} // namespace

// Three tones at band centres, one from the decimated path: every period
// farther than half a block from the recording's ends reads each tone's
// level, as a full-scale sine reads -3.01 dB.
TEST(BandEnergy, SteadyTonesReadTheirLevelInEveryPeriodAwayFromTheEnds)
{
    TempDir dir;
    const double amplitude = 0.3;
    const double expected = 20 * std::log10(amplitude) + fullScaleSineLeq;
    for (const Setting& s : settings()) {
        SCOPED_TRACE(nameOf(s));
        const std::vector<double> tones = {100, 1000, 7943.282347242814};
        const auto x = makeSignal(8 * s.fs, s.fs, [&](double t) {
            double v = 0;
            for (double f : tones)
                v += amplitude * std::sin(2 * std::numbers::pi * f * t + f);
            return v;
        });
        auto lev = computeLevels(writeFloatWav(dir, "tones.wav", s.fs, x), runOf(s));
        ASSERT_TRUE(lev);
        const TSamplePeriods periods(s.fs, s.dt);
        const std::int64_t N = lev->fftLength();
        double worst = 0;
        for (double f : tones) {
            int band = -1;
            for (int i = 0; i <= lev->bands.maxBandInd(); ++i)
                if (lev->bands.lowerEdge(i) <= f && f < lev->bands.upperEdge(i))
                    band = i;
            ASSERT_GE(band, 0);
            const std::int64_t reach = band < lev->fftCrossoverInd() ? N * lev->decimateFactor() / 2 : N / 2;
            int checked = 0;
            for (std::int64_t p = 0; p < lev->dataLength(); ++p) {
                if (periods.firstSample(p) < reach ||
                    periods.firstSample(p + 1) > static_cast<std::int64_t>(x.size()) - reach)
                    continue;
                ++checked;
                const double level = lev->spectrum[static_cast<std::size_t>(band)][static_cast<std::size_t>(p)];
                EXPECT_NEAR(level, expected, 0.05) << f << " Hz, period " << p;
                worst = std::max(worst, std::fabs(level - expected));
            }
            EXPECT_GT(checked, 20);
        }
        std::printf("steady tones, %s: every period within %.4f dB\n", nameOf(s).c_str(), worst);
    }
}

// Identical bursts at 40 positions across the block grid: the band energy
// summed over the periods around each is the same within +-0.5 dB, and
// within 0.5 dB of the burst's own energy in the band.
struct BurstCase {
    const char* what;
    double frequency;     // Hz; 0 for a one-sample click
    double seconds;       // the burst's length
    double band;          // nominal band frequency
    bool decimatedPath;   // the band's blocks are the decimated path's
};

class BandEnergyBursts : public ::testing::TestWithParam<BurstCase> {};

TEST_P(BandEnergyBursts, CountTheSameWhereverTheyFall)
{
    const BurstCase c = GetParam();
    TempDir dir;
    for (const Setting& s : settings()) {
        if (s.dt != 0.1 && c.decimatedPath)
            continue; // the long recordings only at the default period
        SCOPED_TRACE(nameOf(s));
        const auto fs = static_cast<double>(s.fs);
        const std::int64_t N = TFFTParameter::FFTlength(static_cast<std::int32_t>(s.fs));
        const std::int64_t block = c.decimatedPath ? N * 32 : N;  // 32: the factor at both rates
        const auto length = std::max<std::int64_t>(1, std::llround(c.seconds * fs));
        std::vector<double> burst(static_cast<std::size_t>(length));
        for (std::int64_t i = 0; i < length; ++i)
            burst[static_cast<std::size_t>(i)] =
                c.frequency > 0 ? 0.5 * std::sin(2 * std::numbers::pi * c.frequency * static_cast<double>(i) / fs)
                                : 0.5;
        // Far enough apart that no block holds two; each a 40th of a hop
        // further along the block grid than the one before.
        const int count = 40;
        const std::int64_t spacing = 3 * block;
        std::vector<std::int64_t> starts;
        for (int k = 0; k < count; ++k)
            starts.push_back(block + 1 + k * spacing + k * (block / 2) / count);
        std::vector<std::int16_t> x(static_cast<std::size_t>(starts.back() + 2 * block), 0);
        for (std::int64_t start : starts)
            for (std::int64_t i = 0; i < length; ++i)
                x[static_cast<std::size_t>(start + i)] =
                    static_cast<std::int16_t>(std::lrint(burst[static_cast<std::size_t>(i)] * 32767));
        std::vector<double> quantised(burst.size());
        for (std::size_t i = 0; i < burst.size(); ++i)
            quantised[i] = std::lrint(burst[i] * 32767) / 32768.0;

        auto lev = computeLevels(writePcm16Wav(dir, "bursts.wav", s.fs, x), runOf(s));
        ASSERT_TRUE(lev);
        const int band = bandIndexOf(lev->bands, c.band);
        ASSERT_GE(band, 0);
        ASSERT_EQ(band < lev->fftCrossoverInd(), c.decimatedPath);
        const double own = c.frequency > 0 ? parsevalBandEnergy(quantised, fs, lev->bands.lowerEdge(band),
                                                                lev->bands.upperEdge(band))
                                           : 2 * quantised[0] * quantised[0] *
                                                 (lev->bands.upperEdge(band) - lev->bands.lowerEdge(band)) / fs;
        const TSamplePeriods periods(fs, s.dt);
        double lowest = 1e300, highest = 0;
        for (std::int64_t start : starts) {
            const double e = bandEnergy(*lev, band, periods.periodOf(start - block), periods.periodOf(start + length + block),
                                        periods);
            lowest = std::min(lowest, e);
            highest = std::max(highest, e);
            EXPECT_NEAR(10 * std::log10(e / own), 0.0, 0.5) << "burst at sample " << start;
        }
        EXPECT_LT(10 * std::log10(highest / lowest), 1.0);
        std::printf("%s, %s: spread %.3f dB, %.3f .. %.3f dB against Parseval\n", c.what, nameOf(s).c_str(),
                    10 * std::log10(highest / lowest), 10 * std::log10(lowest / own), 10 * std::log10(highest / own));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BandEnergyBursts,
                         ::testing::Values(BurstCase{"5 ms at 8 kHz", 8000, 0.005, 8000, false},
                                           BurstCase{"one-sample click", 0, 0, 4000, false},
                                           BurstCase{"60 ms at 100 Hz", 100, 0.060, 100, true}));

// Noise band-limited inside the bands' range: the energy sum of the bands
// is the broadband energy, within 0.3 dB in every period and 0.05 dB over
// every second.
TEST(BandEnergy, BandsOfBandLimitedNoiseAddUpToItsEnergy)
{
    TempDir dir;
    for (const Setting& s : settings()) {
        if (s.dt != 0.1)
            continue;
        SCOPED_TRACE(nameOf(s));
        const auto fs = static_cast<double>(s.fs);
        // White noise through 8th-order Butterworth high-pass (40 Hz) and
        // low-pass (16 kHz) sections, run here sample by sample.
        std::vector<detail::TBiquadCoeffs> sections;
        for (const auto& def : {TDSP::biquadHPButter(fs, 40, 8), TDSP::biquadLPButter(fs, 16000, 8)})
            for (int k = 0; k < def->numBiquads; ++k)
                sections.push_back({def->B[0][k], def->B[1][k], def->B[2][k], def->A[1][k], def->A[2][k]});
        std::vector<std::array<double, 4>> state(sections.size(), {0, 0, 0, 0});
        std::mt19937 rng(5);
        std::normal_distribution<double> g(0, 0.1);
        std::vector<float> x(static_cast<std::size_t>(20 * fs));
        for (float& v : x) {
            double y = g(rng);
            for (std::size_t k = 0; k < sections.size(); ++k) {
                auto& [x1, x2, y1, y2] = state[k];
                const auto& c = sections[k];
                const double out = c.b0 * y + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
                x2 = x1;
                x1 = y;
                y2 = y1;
                y1 = out;
                y = out;
            }
            v = static_cast<float>(y);
        }
        auto lev = computeLevels(writeFloatWav(dir, "noise.wav", s.fs, x), runOf(s));
        ASSERT_TRUE(lev);
        double worstPeriod = 0, worstSecond = 0;
        double bandsSecond = 0, broadSecond = 0;
        for (std::size_t p = 0; p < static_cast<std::size_t>(lev->dataLength()); ++p) {
            double bands = 0;
            for (const auto& row : lev->spectrum)
                bands += std::isnan(row[p]) ? 0.0 : std::pow(10.0, row[p] / 10);
            const double broad = std::pow(10.0, lev->data[p].Leq / 10);
            worstPeriod = std::max(worstPeriod, std::fabs(10 * std::log10(bands / broad)));
            bandsSecond += bands;
            broadSecond += broad;
            if ((p + 1) % 10 == 0) {
                worstSecond = std::max(worstSecond, std::fabs(10 * std::log10(bandsSecond / broadSecond)));
                bandsSecond = broadSecond = 0;
            }
        }
        EXPECT_LT(worstPeriod, 0.3);
        EXPECT_LT(worstSecond, 0.05);
        std::printf("noise, %s: bands against broadband within %.3f dB a period, %.4f dB a second\n",
                    nameOf(s).c_str(), worstPeriod, worstSecond);
    }
}

// Tones from 400 Hz to 18 kHz: no band of the full-rate path two or more
// bands away from a tone's own reads above -100 dB relative to it (the
// non-overlapping Blackman-Harris blocks reached -98 dB).
TEST(BandEnergy, TonesLeakLittleIntoBandsTwoAway)
{
    TempDir dir;
    for (const std::uint32_t fs : {48000u, 96000u}) {
        double worst = -1e9;
        for (int t = 0; t < 40; ++t) {
            const double f = 400 * std::pow(18000.0 / 400, t / 39.0);
            const auto x = makeSignal(3 * fs, fs, [&](double tt) { return 0.5 * std::sin(2 * std::numbers::pi * f * tt); });
            LevelRun run;
            run.dt = 0.1;
            auto lev = computeLevels(writeFloatWav(dir, "tone.wav", fs, x), run);
            ASSERT_TRUE(lev);
            int own = -1;
            for (int i = 0; i <= lev->bands.maxBandInd(); ++i)
                if (lev->bands.lowerEdge(i) <= f && f < lev->bands.upperEdge(i))
                    own = i;
            for (std::size_t p = 10; p < 20; ++p)
                for (int i = lev->fftCrossoverInd(); i <= lev->bands.maxBandInd(); ++i)
                    if (std::abs(i - own) >= 2)
                        worst = std::max(worst, lev->spectrum[static_cast<std::size_t>(i)][p] -
                                                    lev->spectrum[static_cast<std::size_t>(own)][p]);
        }
        EXPECT_LT(worst, -100.0) << fs;
        std::printf("%u Hz: worst leakage two or more bands away %.2f dB\n", fs, worst);
    }
}
