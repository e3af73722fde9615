#include "FilterResponse.h"
#include "TestNoise.h"
#include "support/RecordingFakes.h"

#include "dsp/DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace snv;

namespace {

TFilterDef makeDef(std::vector<double> b, std::vector<double> a)
{
    TFilterDef def;
    def.b = std::move(b);
    def.a = std::move(a);
    def.setup();
    return def;
}

template <typename T>
std::vector<T> impulse(std::size_t n)
{
    std::vector<T> x(n, T{});
    x[0] = T{1};
    return x;
}

} // namespace

TEST(DirectFormFiltering, ImpulseResponsesInClosedForm)
{
    // 1 / (1 - 0.5 z^-1), also written with a[0] = 2: h[n] = 0.5^n.
    for (const TFilterDef& def : {makeDef({1}, {1, -0.5}), makeDef({2}, {2, -1})}) {
        const auto d = TDSP::applyFilter(def, impulse<double>(20));
        const auto f = TDSP::applyFilter(def, impulse<float>(20));
        for (int n = 0; n < 20; ++n) {
            EXPECT_EQ(d[n], std::pow(0.5, n)) << n;
            EXPECT_EQ(f[n], static_cast<float>(std::pow(0.5, n))) << n;
        }
    }
    // Three times in series: h[n] = (n + 1)(n + 2) / 2 * 0.5^n.
    const auto cubed = TDSP::applyFilter3Times(makeDef({1}, {1, -0.5}), impulse<float>(20));
    for (int n = 0; n < 20; ++n)
        EXPECT_FLOAT_EQ(cubed[n], static_cast<float>((n + 1) * (n + 2) / 2 * std::pow(0.5, n))) << n;

    const std::vector<double> x = test::gaussianNoise(100, 11);
    EXPECT_EQ(TDSP::applyFilter(makeDef({1}, {1}), x), x);
}

TEST(DirectFormFiltering, SineAmplitudeFollowsTheResponse)
{
    const double fs = 48000;
    const auto hp = TDSP::HPF(fs, 1000, 0.707);
    for (double f : {250.0, 1000.0, 4000.0}) {
        std::vector<double> x(48000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / fs);
        const auto y = TDSP::applyFilter(*hp, x);
        const double rms = TDSP::rms(std::span<const double>(y).last(24000));
        EXPECT_NEAR(rms * std::sqrt(2.0), test::gainAt(*hp, f, fs), 1e-6) << f;
    }
}

TEST(DirectFormFiltering, SinglePrecisionKeepsEveryPartialSumInSingles)
{
    // y[2] = (1 + 1e-8) - 1: 0 when the partial sum is rounded to a single, 1e-8 in doubles.
    const TFilterDef def = makeDef({1, 1e-8, -1}, {1});
    EXPECT_EQ(TDSP::applyFilter(def, std::vector<float>{1, 1, 1})[2], 0.0f);
    EXPECT_NEAR(TDSP::applyFilter(def, std::vector<double>{1, 1, 1})[2], 1e-8, 1e-15);
}

TEST(DirectFormFiltering, SixteenBitSamplesAreRoundedAndClamped)
{
    struct Case {
        double gain;
        std::int16_t in, out;
    };
    const Case cases[] = {{40000.4, 1, 32767}, {-40000, 1, -32768}, {2.5, 1, 2}, {3.5, 1, 4},
                          {-2.5, 1, -2},       {0.5, -32768, -16384}};
    for (const Case& c : cases) {
        const std::vector<std::int16_t> x = {c.in};
        EXPECT_EQ(TDSP::applyFilter(makeDef({c.gain}, {1}), x)[0], c.out) << c.gain;
        std::vector<std::int16_t> inPlace = x;
        TDSP::applyFilterInPlace(makeDef({c.gain}, {1}), inPlace);
        EXPECT_EQ(inPlace[0], c.out) << c.gain;
        EXPECT_EQ(x[0], c.in);
    }
    // A two-tap mean: halves go to the even neighbour.
    std::vector<std::int16_t> x = {3, 4, 32767, 32767, -32768};
    TDSP::applyFilterInPlace(makeDef({0.5, 0.5}, {1}), x);
    EXPECT_EQ(x, (std::vector<std::int16_t>{2, 4, 16386, 32767, 0}));
}

TEST(DirectFormFiltering, InPlaceMatchesNewArray)
{
    const std::vector<double> x = test::gaussianNoise(5000, 11);
    const TFilterDef defs[] = {
        *TDSP::LPF(48000, 2000, 0.7), *TDSP::thirdOctbandFilter(48000, 1000),
        makeDef({1}, {1, -0.5}),       // a longer than b
        makeDef({1, 1, 1}, {1}),       // b longer than a
        makeDef({2, 1}, {4, -1}),      // not normalised
    };
    for (const TFilterDef& def : defs) {
        const auto expected = TDSP::applyFilter(def, x);
        std::vector<double> d = x;
        TDSP::applyFilterInPlaceDouble(def, d);
        std::vector<float> f(x.begin(), x.end());
        TDSP::applyFilterInPlace(def, f);
        for (std::size_t i = 0; i < x.size(); ++i) {
            ASSERT_NEAR(d[i], expected[i], 1e-12) << i;
            ASSERT_NEAR(f[i], expected[i], 1e-5) << i;
        }
    }
}

TEST(DirectFormFiltering, ProgressEveryFiveMillionSamples)
{
    const TFilterDef def = makeDef({0.5, 0.5}, {1});
    std::vector<float> x(5'000'001, 1.0f);
    test::RecordingProgress out;
    const auto y = TDSP::applyFilter(def, x, &out);
    EXPECT_EQ(out.maximum, 5'000'001);
    EXPECT_EQ(out.positions, (std::vector<double>{0, 5'000'000}));
    EXPECT_EQ(out.processed, 2);
    EXPECT_EQ(y.back(), 1.0f);

    test::RecordingProgress inPlace;
    TDSP::applyFilterInPlace(def, x, &inPlace);
    EXPECT_EQ(inPlace.positions, (std::vector<double>{0, 5'000'000}));
    EXPECT_EQ(inPlace.processed, 2);
    EXPECT_EQ(x, y);
}

TEST(DirectFormFiltering, RefusesDefinitionsWithoutCoefficients)
{
    const std::vector<double> x(4, 1.0);
    EXPECT_THROW(TDSP::applyFilter(makeDef({}, {1}), x), std::invalid_argument);
    EXPECT_THROW(TDSP::applyFilter(makeDef({1}, {}), x), std::invalid_argument);
    EXPECT_THROW(TDSP::applyFilter(makeDef({1}, {0, 1}), x), std::invalid_argument);
    std::vector<double> y = x;
    EXPECT_THROW(TDSP::applyFilterInPlaceDouble(TFilterDef{}, y), std::invalid_argument);
}

TEST(Resampling, ConvolutionAndDecimationByTwo)
{
    EXPECT_EQ(TDSP::directConvolve(std::vector<double>{1, 2}, std::vector<double>{1, 3}),
              (std::vector<double>{1, 5, 6}));
    EXPECT_EQ(TDSP::directConvolve(std::vector<float>{1, 2}, std::vector<float>{1, 3}),
              (std::vector<float>{1, 5, 6}));
    EXPECT_TRUE(TDSP::directConvolve(std::vector<double>{}, std::vector<double>{}).empty());
    EXPECT_TRUE(TDSP::directConvolve(std::vector<float>{1}, std::vector<float>{}).empty());

    const std::vector<float> v = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(TDSP::downsampleBy2(v, makeDef({1}, {1})), (std::vector<float>{1, 3, 5}));
    const TFilterDef lp = *TDSP::LPF(48000, 5000, 0.7);
    const auto filtered = TDSP::applyFilter(lp, v);
    EXPECT_EQ(TDSP::downsampleBy2(v, lp), (std::vector<float>{filtered[0], filtered[2], filtered[4]}));
}

TEST(Resampling, SincTapsAndUpsampling)
{
    const auto h = TDSP::sincFilter(0, 2, 31);
    ASSERT_EQ(h.size(), 31u);
    for (int i = 0; i < 30; ++i)
        EXPECT_FLOAT_EQ(h[i], h[29 - i]) << i;  // centred at i = 14.5
    EXPECT_FLOAT_EQ(h[14], static_cast<float>(std::sin(std::numbers::pi / 4) / (std::numbers::pi / 4) / 2));
    EXPECT_FLOAT_EQ(TDSP::sincFilter(0, 2, 4)[1], 0.5f);  // t = 0
    EXPECT_TRUE(TDSP::sincFilter(0, 2, 0).empty());

    // A sine of 20 samples per period is interpolated by the truncated sinc:
    // output j holds the signal at input time (j + 1/2) / 2 (an error near
    // 0.1 if read at j / 2).
    const double w = 2 * std::numbers::pi / 20;
    std::vector<float> v(200);
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = static_cast<float>(std::sin(w * static_cast<double>(k)));
    const auto up = TDSP::upsampleBy2(v);
    ASSERT_EQ(up.size(), 400u);
    for (std::size_t j = 40; j < 360; ++j)
        EXPECT_NEAR(up[j], std::sin(w * (static_cast<double>(j) + 0.5) / 2), 0.03) << j;
    EXPECT_TRUE(TDSP::upsampleBy2({}).empty());
}

TEST(Resampling, ExtrapolationAndMeanSquares)
{
    std::vector<double> y = {1, 3};
    TDSP::extendBy1Sample(y);
    EXPECT_EQ(y, (std::vector<double>{1, 3, 5}));
    std::vector<double> one = {1};
    EXPECT_THROW(TDSP::extendBy1Sample(one), std::invalid_argument);

    EXPECT_EQ(TDSP::meanSquare(std::vector<double>{3, 4}), 12.5);
    EXPECT_EQ(TDSP::meanSquare(std::vector<float>{3, 4}), 12.5);
    EXPECT_EQ(TDSP::meanSquare(std::vector<float>{}), 0.0);
    EXPECT_EQ(TDSP::rms(std::vector<double>{}), 0.0);
    EXPECT_EQ(TDSP::rms(std::vector<float>{}), 0.0);
    EXPECT_DOUBLE_EQ(TDSP::rms(std::vector<double>{3, 4}), std::sqrt(12.5));
}
