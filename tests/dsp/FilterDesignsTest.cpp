#include "FilterResponse.h"

#include "dsp/DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace snv;
using snv::test::allRootsInsideUnitCircle;
using snv::test::dB;
using snv::test::gainAt;

namespace {

// Analog A-weighting (IEC 61672-1) relative to its value at 1 kHz.
double aWeightingDB(double f)
{
    const double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
    auto r = [&](double x) {
        const double x2 = x * x;
        return f4 * f4 * x2 * x2 /
               ((x2 + f1 * f1) * std::sqrt((x2 + f2 * f2) * (x2 + f3 * f3)) * (x2 + f4 * f4));
    };
    return 20 * std::log10(r(f) / r(1000.0));
}

double maxDeviationFromAWeighting(const TFilterDef& def, double fs, double fLow, double fHigh)
{
    double worst = 0;
    for (double f = fLow; f <= fHigh; f *= std::pow(2.0, 1.0 / 12)) {
        const double dev = dB(gainAt(def, f, fs)) - aWeightingDB(f);
        if (std::fabs(dev) > std::fabs(worst))
            worst = dev;
    }
    return worst;
}

} // namespace

TEST(FilterDesigns, SecondOrderSections)
{
    const auto lp = TDSP::LPF(48000, 1000, 0.7071);
    ASSERT_TRUE(lp);
    const double alpha = std::sin(2 * std::numbers::pi / 48) / 1.4142;
    EXPECT_DOUBLE_EQ(lp->a[0], 1 + alpha);
    EXPECT_DOUBLE_EQ(lp->oneOverA0, 1 / (1 + alpha));
    EXPECT_EQ(lp->hiA, 2);
    EXPECT_NEAR(gainAt(*lp, 0, 48000), 1.0, 1e-12);
    EXPECT_NEAR(dB(gainAt(*lp, 1000, 48000)), 10 * std::log10(0.5), 1e-3);  // Q ~ 1/sqrt(2)

    const auto hp = TDSP::HPF(48000, 1000, 0.7071);
    ASSERT_TRUE(hp);
    EXPECT_NEAR(gainAt(*hp, 24000, 48000), 1.0, 1e-12);
    EXPECT_NEAR(gainAt(*hp, 0, 48000), 0.0, 1e-12);

    const double nan = std::nan("");
    for (auto design : {&TDSP::LPF, &TDSP::HPF}) {
        EXPECT_FALSE(design(nan, 1000, 0.7));
        EXPECT_FALSE(design(48000, nan, 0.7));
        EXPECT_FALSE(design(48000, 1000, nan));
        EXPECT_FALSE(design(48000, 24001, 0.7));
        EXPECT_FALSE(design(48000, 1000, 0.0));
        EXPECT_FALSE(design(48000, -5, 0.7));
        EXPECT_TRUE(design(48000, 24000, 0.7));
    }
}

TEST(FilterDesigns, CombinedFiltersMultiplyTheirResponses)
{
    const auto lp = TDSP::LPF(48000, 2000, 0.9);
    const auto hp = TDSP::HPF(48000, 300, 0.6);
    const auto both = TDSP::combineFilters(lp, hp);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->b.size(), 5u);
    EXPECT_EQ(both->a.size(), 5u);
    for (double f : {50.0, 300.0, 1000.0, 5000.0})
        EXPECT_NEAR(gainAt(*both, f, 48000), gainAt(*lp, f, 48000) * gainAt(*hp, f, 48000), 1e-12);

    const auto cube = TDSP::cubeFilter(*lp);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->b.size(), 7u);
    EXPECT_EQ(cube->a.size(), 7u);
    EXPECT_EQ(cube->hiB, 6);
    EXPECT_NEAR(gainAt(*cube, 3000, 48000), std::pow(gainAt(*lp, 3000, 48000), 3), 1e-12);

    // Three times a 10 Hz octave band, expanded, has roots near 1.04 to 1.09.
    EXPECT_FALSE(TDSP::cubeFilter(*TDSP::octbandFilter(44100, 10)));

    EXPECT_FALSE(TDSP::combineFilters(lp, std::nullopt));
    EXPECT_FALSE(TDSP::combineFilters(std::nullopt, hp));
}

TEST(FilterDesigns, BandFiltersPeakNearTheirCentre)
{
    for (double centre : {100.0, 1000.0, 8000.0}) {
        const auto third = TDSP::thirdOctbandFilter(48000, centre);
        const auto octave = TDSP::octbandFilter(48000, centre);
        ASSERT_TRUE(third);
        ASSERT_TRUE(octave);
        // Beyond the next band's centre the response has fallen clearly.
        for (const auto& def : {*third, *octave}) {
            const double atCentre = gainAt(def, centre, 48000);
            EXPECT_GT(atCentre, gainAt(def, centre * 2.5, 48000) * 2) << centre;
            EXPECT_GT(atCentre, gainAt(def, centre / 2.5, 48000) * 2) << centre;
        }
    }
    EXPECT_FALSE(TDSP::thirdOctbandFilter(48000, 24001));
    EXPECT_FALSE(TDSP::thirdOctbandFilter(48000, 23000));  // upper edge above fs / 2
    EXPECT_FALSE(TDSP::octbandFilter(48000, 20000));
    EXPECT_FALSE(TDSP::octbandFilter(std::nan(""), 1000));
}

// Every design the toolbox makes or stores has its poles strictly inside the
// unit circle; a combination that would not is refused.
TEST(FilterDesigns, EveryDesignIsStable)
{
    int cubes = 0;
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
        for (double f = 10; f < fs / 2; f *= std::pow(2.0, 1.0 / 3)) {
            for (double Q : {0.5, 0.707, 0.77, 0.88, 5.0}) {
                EXPECT_TRUE(allRootsInsideUnitCircle(TDSP::LPF(fs, f, Q)->a)) << fs << " " << f << " " << Q;
                EXPECT_TRUE(allRootsInsideUnitCircle(TDSP::HPF(fs, f, Q)->a)) << fs << " " << f << " " << Q;
            }
            if (const auto third = TDSP::thirdOctbandFilter(fs, f)) {
                EXPECT_TRUE(allRootsInsideUnitCircle(third->a)) << fs << " " << f;
            }
            if (const auto octave = TDSP::octbandFilter(fs, f)) {
                EXPECT_TRUE(allRootsInsideUnitCircle(octave->a)) << fs << " " << f;
                if (const auto cube = TDSP::cubeFilter(*octave)) {
                    EXPECT_TRUE(allRootsInsideUnitCircle(cube->a)) << fs << " " << f;
                    ++cubes;
                }
            }
        }
        const auto a = TDSP::AWeightingFilter(fs);
        ASSERT_TRUE(a) << fs;
        EXPECT_TRUE(allRootsInsideUnitCircle(a->a)) << fs;
    }
    EXPECT_GT(cubes, 40);  // the refusals are the low bands only
    for (double fs : {48000.0, 44100.0}) {
        const auto stored = TDSP::AWeighting2Filter(fs);
        ASSERT_TRUE(stored) << fs;
        EXPECT_TRUE(allRootsInsideUnitCircle(stored->a)) << fs;
    }
}

TEST(FilterDesigns, AWeightingFollowsTheStandardCurve)
{
    struct Case {
        double fs, fHigh, tolerance;
    };
    // The bilinear transform bends the top octaves; below 1.6 kHz the design
    // follows the analog curve closely.
    for (const Case c : {Case{48000, 1600, 0.06}, Case{44100, 1600, 0.06}, Case{96000, 1600, 0.02},
                         Case{48000, 10000, 0.75}, Case{44100, 6000, 0.75}, Case{96000, 16000, 0.5}}) {
        const auto def = TDSP::AWeightingFilter(c.fs);
        ASSERT_TRUE(def);
        EXPECT_NEAR(dB(gainAt(*def, 1000, c.fs)), 0.0, 1e-9) << c.fs;
        EXPECT_NEAR(maxDeviationFromAWeighting(*def, c.fs, 10, c.fHigh), 0.0, c.tolerance) << c.fs;
    }
    EXPECT_FALSE(TDSP::AWeightingFilter(24000));  // highest pole above fs / 2
    EXPECT_FALSE(TDSP::AWeightingFilter(std::nan("")));
}

TEST(FilterDesigns, StoredAWeightingFiltersFollowTheStandardCurve)
{
    struct Case {
        double fs, tolerance;
    };
    for (const Case c : {Case{48000, 0.75}, Case{44100, 0.25}}) {
        const auto def = TDSP::AWeighting2Filter(c.fs);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->a[0], 1.0);
        EXPECT_NEAR(dB(gainAt(*def, 1000, c.fs)), 0.0, 1e-9) << c.fs;
        EXPECT_NEAR(maxDeviationFromAWeighting(*def, c.fs, 20, 16000), 0.0, c.tolerance) << c.fs;
    }
    for (double fs : {41000.0, 96000.0, 47999.0})
        EXPECT_FALSE(TDSP::AWeighting2Filter(fs)) << fs;
}

TEST(FilterDesigns, AWeightingOfSamples)
{
    // A 1 kHz tone keeps its amplitude; 100 Hz and 31.5 Hz tones lose what the curve says.
    auto toneLevel = [](double f, bool stored) {
        const double fs = 48000;
        std::vector<float> x(48000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>(std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / fs));
        const auto y = stored ? TDSP::AWeighting2(fs, x) : TDSP::AWeighting(fs, x);
        const double rms = TDSP::rms(std::span<const float>(*y).last(24000));
        return 20 * std::log10(rms * std::sqrt(2.0));
    };
    for (bool stored : {false, true}) {
        EXPECT_NEAR(toneLevel(1000, stored), 0.0, 0.01) << stored;
        EXPECT_NEAR(toneLevel(100, stored), aWeightingDB(100), 0.75) << stored;
        EXPECT_NEAR(toneLevel(31.5, stored), aWeightingDB(31.5), 0.75) << stored;
    }
    EXPECT_FALSE(TDSP::AWeighting2(22050, std::vector<float>(10)));
    EXPECT_FALSE(TDSP::AWeighting(16000, std::vector<float>(10)));
}
