// The chunk loops of the level computation: the vector kernels against the
// plain ones and against values worked out by hand.
#include "TestNoise.h"

#include "dsp/BlockKernels.h"
#include "dsp/SampleKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace snv::detail;

namespace {

std::vector<const TSampleKernels*> kernelSets()
{
    std::vector<const TSampleKernels*> sets{&sampleKernelsGeneric()};
    if (processorHasAvx2Fma())
        sets.push_back(&sampleKernelsAvx2());
    return sets;
}

} // namespace

// Every length up to a few vectors, so each tail of the loops is taken.
TEST(SampleKernels, DecodeTwentyFourAndSixteenBitSamplesOfEveryLength)
{
    std::mt19937 gen(7);
    std::uniform_int_distribution<std::int32_t> sample(-8388608, 8388607);
    for (std::size_t frames = 0; frames <= 40; ++frames) {
        std::vector<std::int32_t> values(frames);
        for (auto& v : values)
            v = sample(gen);
        if (frames >= 2) {
            values[0] = -8388608;
            values[frames - 1] = 8388607;
        }
        std::vector<std::uint8_t> raw(3 * frames + 1, 0xAB);  // one spare byte, as the reader keeps
        std::vector<std::int16_t> raw16(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            const auto u = static_cast<std::uint32_t>(values[i]);
            raw[3 * i] = static_cast<std::uint8_t>(u);
            raw[3 * i + 1] = static_cast<std::uint8_t>(u >> 8);
            raw[3 * i + 2] = static_cast<std::uint8_t>(u >> 16);
            raw16[i] = static_cast<std::int16_t>(values[i] >> 8);
        }
        for (const TSampleKernels* k : kernelSets()) {
            std::vector<double> out(frames + 1, -7.0), out16(frames + 1, -7.0);
            k->decodeInt24(raw.data(), frames, 1.0 / 8388608.0, out.data());
            k->decodeInt16(raw16.data(), frames, 1.0 / 32768.0, out16.data());
            for (std::size_t i = 0; i < frames; ++i) {
                ASSERT_EQ(out[i], values[i] / 8388608.0) << frames << " frames, sample " << i;
                ASSERT_EQ(out16[i], (values[i] >> 8) / 32768.0) << frames << " frames, sample " << i;
            }
            EXPECT_EQ(out[frames], -7.0);
            EXPECT_EQ(out16[frames], -7.0);
        }
    }
}

TEST(SampleKernels, EnergyAndPeakOfKnownSamples)
{
    // 3-4-12 and 0.5: squares 9 + 16 + 144 + 0.25, largest magnitude 12.
    const std::vector<double> x{3, -4, -12, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const TSampleKernels* k : kernelSets()) {
        double energy = 100, peak = 2;
        k->energyAndPeak(x.data(), x.size(), energy, peak);
        EXPECT_EQ(energy, 100 + 9 + 16 + 144 + 0.25 + 1);
        EXPECT_EQ(peak, 12);
        // An earlier peak above every sample stays.
        peak = 20;
        k->energyAndPeak(x.data(), x.size(), energy, peak);
        EXPECT_EQ(peak, 20);
    }
}

TEST(SampleKernels, NaNSampleSpoilsTheEnergyButNeverBecomesThePeak)
{
    for (std::size_t at : {0u, 5u, 17u, 22u}) {
        std::vector<double> x = snv::test::gaussianNoise(23, 3);
        x[at] = std::numeric_limits<double>::quiet_NaN();
        for (const TSampleKernels* k : kernelSets()) {
            double energy = 0, peak = 0;
            k->energyAndPeak(x.data(), x.size(), energy, peak);
            EXPECT_TRUE(std::isnan(energy)) << at;
            double expected = 0;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (i != at)
                    expected = std::max(expected, std::fabs(x[i]));
            EXPECT_EQ(peak, expected) << at;
        }
    }
}

// Sums in another order than one after the other: equal to rounding.
TEST(SampleKernels, SumsOfEveryLengthAgreeWithPlainSums)
{
    for (std::size_t n = 0; n <= 70; ++n) {
        const std::vector<double> x = snv::test::gaussianNoise(2 * n, static_cast<unsigned>(n) + 11);
        const std::vector<double> w = snv::test::gaussianNoise(2 * n, static_cast<unsigned>(n) + 12);
        long double energy = 0, power = 0;
        double peak = 0;
        for (std::size_t i = 0; i < n; ++i) {
            energy += static_cast<long double>(x[i]) * x[i];
            peak = std::max(peak, std::fabs(x[i]));
            power += static_cast<long double>(x[2 * i]) * x[2 * i] + static_cast<long double>(x[2 * i + 1]) * x[2 * i + 1];
        }
        for (const TSampleKernels* k : kernelSets()) {
            double e = 0, p = 0;
            k->energyAndPeak(x.data(), n, e, p);
            EXPECT_NEAR(e, static_cast<double>(energy), 1e-14 * (1 + static_cast<double>(energy))) << n;
            EXPECT_EQ(p, peak) << n;
            // The same sums, and the windowed samples beside them.
            double ew = 0, pw = 0;
            std::vector<double> windowed(n + 1, -7.0);
            k->energyPeakAndWindow(x.data(), n, ew, pw, w.data(), windowed.data());
            EXPECT_EQ(ew, e) << n;
            EXPECT_EQ(pw, p) << n;
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(windowed[i], x[i] * w[i]) << n;
            EXPECT_EQ(windowed[n], -7.0);
            EXPECT_NEAR(k->sumMagSquared(x.data(), n), static_cast<double>(power), 1e-14 * (1 + static_cast<double>(power)))
                << n;
            std::vector<double> product(2 * n + 1, -7.0);
            k->multiply(x.data(), w.data(), product.data(), 2 * n);
            for (std::size_t i = 0; i < 2 * n; ++i)
                ASSERT_EQ(product[i], x[i] * w[i]) << n;
            EXPECT_EQ(product[2 * n], -7.0);
        }
    }
}
