#include "dsp/DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace snv;

TEST(AnalysisWindow, FivePointWindows)
{
    struct Case {
        TWindowType kind;
        double values[5];
        double lossDB;
    };
    const double e2 = std::exp(-2.0);
    const double eHalf = std::exp(-0.5);
    const Case cases[] = {
        {TWindowType::Blackman, {0.00006, 0.21747, 1, 0.21747, 0.00006}, -6.5972},
        {TWindowType::Hamming, {0.08, 0.54, 1, 0.54, 0.08}, -4.9594},
        {TWindowType::Hann, {0, 0.5, 1, 0.5, 0}, -5.2288},
        {TWindowType::Triangular, {0, 0.5, 1, 0.5, 0}, -5.2288},
        {TWindowType::Gaussian, {e2, eHalf, 1, eHalf, e2}, -4.5041},
        {TWindowType::Boxcar, {1, 1, 1, 1, 1}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto w = TDSP::analysisWindow(5, c.kind);
        ASSERT_EQ(w.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(w[i], c.values[i], 5e-6) << i;
        EXPECT_NEAR(TDSP::dBReductionDueToWindow(w), c.lossDB, 5e-5);
    }
}

// The power loss is 10 log10(sum w^2 / N) over the N points of a symmetric
// window (both ends included).  For the cosine windows, sum over i < n of
// cos^2(2 pi k i / n) is n / 2, so with the end point w[n] = w[0] the exact
// value is (n P + w[0]^2) / (n + 1), P being the mean square over one period.
TEST(AnalysisWindow, PowerLossOfCosineWindowsInClosedForm)
{
    const double bh[4] = {0.35875, 0.48829, 0.14128, 0.01168};
    struct Case {
        TWindowType kind;
        double periodMeanSquare;
        double endValue;
    };
    const Case cases[] = {
        {TWindowType::Hann, 0.25 + 0.125, 0.0},
        {TWindowType::Hamming, 0.54 * 0.54 + 0.46 * 0.46 / 2, 0.08},
        {TWindowType::Blackman, bh[0] * bh[0] + (bh[1] * bh[1] + bh[2] * bh[2] + bh[3] * bh[3]) / 2,
         bh[0] - bh[1] + bh[2] - bh[3]},
        {TWindowType::Boxcar, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        for (int len : {64, 4096, 8192, 32768}) {
            const double n = len - 1;
            const double expected = 10 * std::log10((n * c.periodMeanSquare + c.endValue * c.endValue) / len);
            EXPECT_NEAR(TDSP::dBReductionDueToWindow(TDSP::analysisWindow(len, c.kind)), expected, 1e-9)
                << static_cast<int>(c.kind) << " " << len;
        }
    }
    // The long-window limit of the Hann window.
    EXPECT_NEAR(TDSP::dBReductionDueToWindow(TDSP::analysisWindow(1 << 20, TWindowType::Hann)),
                10 * std::log10(3.0 / 8.0), 1e-5);
}

TEST(AnalysisWindow, PowerLossAt4096PointsAndLongWindowLimits)
{
    struct Case {
        TWindowType kind;
        double at4096;
        double limit;  // continuous mean square of the shape
    };
    const double gaussianLimit = std::sqrt(std::numbers::pi) / 4 * std::erf(2.0);
    const Case cases[] = {
        {TWindowType::Blackman, -5.8855, NAN},
        {TWindowType::Hamming, -4.0088, NAN},
        {TWindowType::Hann, -4.2607, NAN},
        {TWindowType::Triangular, -4.7723, 1.0 / 3.0},
        {TWindowType::Gaussian, -3.5562, gaussianLimit},
        {TWindowType::Boxcar, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_NEAR(TDSP::dBReductionDueToWindow(TDSP::analysisWindow(4096, c.kind)), c.at4096, 5e-5);
        if (!std::isnan(c.limit)) {
            EXPECT_NEAR(TDSP::dBReductionDueToWindow(TDSP::analysisWindow(1 << 20, c.kind)),
                        10 * std::log10(c.limit), 1e-5);
        }
    }
}

TEST(AnalysisWindow, DegenerateLengthsAndKinds)
{
    EXPECT_TRUE(TDSP::analysisWindow(0, TWindowType::Hann).empty());
    EXPECT_TRUE(TDSP::analysisWindow(-3, TWindowType::Hann).empty());
    for (int k = 0; k <= 5; ++k)
        EXPECT_EQ(TDSP::analysisWindow(1, static_cast<TWindowType>(k)), std::vector<double>{1.0}) << k;
    EXPECT_EQ(TDSP::analysisWindow(4, static_cast<TWindowType>(9)), std::vector<double>(4, 0.0));
    EXPECT_TRUE(std::isnan(TDSP::dBReductionDueToWindow({})));
}

TEST(AnalysisWindow, WindowsAreSymmetricWithPeakOne)
{
    for (int k = 0; k <= 5; ++k) {
        const auto w = TDSP::analysisWindow(4097, static_cast<TWindowType>(k));
        EXPECT_NEAR(w[2048], 1.0, 1e-12) << k;
        for (std::size_t i = 0; i < w.size(); ++i)
            ASSERT_NEAR(w[i], w[w.size() - 1 - i], 1e-12) << k << " " << i;
    }
}
