#include "dsp/SNVFFT.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace snv;

namespace {

TEST(SNVFFT, StatusMappingKeepsTheProgramRange)
{
    const struct {
        std::int32_t status;
        std::int32_t mapped;
    } cases[] = {
        {0, 0},
        {-1, -1},
        {-3, -3},
        {-8, -8},
        {-9998, -9998},
        {-9999, -9999},
        {1, -9999},
        {-10000, -9999},
        {INT32_MAX, -9999},
        {INT32_MIN, -9999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fftStatusInRange(c.status), c.mapped) << c.status;
}

TEST(SNVFFT, MagSquared)
{
    EXPECT_EQ((TsnvCplx64f{3, 4}).magSquared(), 25.0);
    EXPECT_EQ((TsnvCplx64f{0, 0}).magSquared(), 0.0);
    EXPECT_EQ((TsnvCplx64f{-2, 0}).magSquared(), 4.0);
    EXPECT_EQ((TsnvCplx64f{0, -0.5}).magSquared(), 0.25);
}

TEST(SNVFFT, ArrayLayoutIsInterleavedRealAndImaginary)
{
    const std::size_t n = 5;
    std::vector<TsnvCplx64f> bins(n);
    for (std::size_t k = 0; k < n; ++k)
        bins[k] = {10.0 + static_cast<double>(k), -20.0 - static_cast<double>(k)};
    const auto* bytes = reinterpret_cast<const unsigned char*>(bins.data());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(bins.data() + n) - bytes, 16 * static_cast<std::ptrdiff_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
        double re = 0;
        double im = 0;
        std::memcpy(&re, bytes + 16 * k, 8);
        std::memcpy(&im, bytes + 16 * k + 8, 8);
        EXPECT_EQ(re, 10.0 + static_cast<double>(k));
        EXPECT_EQ(im, -20.0 - static_cast<double>(k));
    }
}

TEST(SNVFFT, FwdRealFillsTheBinsOrReportsAndLeavesThem)
{
    const std::vector<double> ones(8, 1.0);
    std::vector<TsnvCplx64f> bins(8, TsnvCplx64f{-7, -7});

    snvFFTFree();
    EXPECT_EQ(fftFwdReal(ones.data(), bins.data()), snvStsNullPtrErr);
    EXPECT_EQ(bins[0].re, -7.0);

    ASSERT_EQ(snvFFTInitAlloc(8, snvFFTNoDivByAny), 0);
    EXPECT_EQ(fftFwdReal(nullptr, bins.data()), snvStsBadArg);
    EXPECT_EQ(bins[0].re, -7.0);
    ASSERT_EQ(fftFwdReal(ones.data(), bins.data()), 0);
    EXPECT_EQ(bins[0].re, 8.0);
    EXPECT_EQ(bins[0].im, 0.0);
    for (std::size_t k = 1; k < 8; ++k)
        EXPECT_NEAR(bins[k].magSquared(), 0.0, 1e-30) << k;
    snvFFTFree();
}

} // namespace
