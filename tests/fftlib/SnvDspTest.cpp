#include "fftlib/snvdsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

using Bin = std::complex<double>; // two doubles, re then im, as the library writes them
using LongBin = std::complex<long double>;

// The transform by its definition, X[k] = sum x[n] e^(-2 pi i k n / N), in long
// double, with the angle reduced exactly (k n mod N) before the sine and cosine.
LongBin directDFT(const std::vector<double>& x, std::size_t k)
{
    const std::size_t n = x.size();
    const long double step = -2.0L * std::numbers::pi_v<long double> / static_cast<long double>(n);
    LongBin sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long double angle = step * static_cast<long double>((k * i) % n);
        sum += static_cast<long double>(x[i]) * LongBin(std::cos(angle), std::sin(angle));
    }
    return sum;
}

// Rounding of an FFT grows with log2 N and the size of the input; a wrong bin
// is off by far more.
double tolerance(const std::vector<double>& x)
{
    double sumAbs = 0;
    for (double v : x)
        sumAbs += std::fabs(v);
    return 1e-15 * (std::log2(static_cast<double>(x.size())) + 1) * std::max(sumAbs, 1.0);
}

std::vector<double> randomSignal(std::size_t n, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (auto& v : x)
        v = dist(gen);
    return x;
}

// Runs the prepared transform and returns the N bins.
std::vector<Bin> forward(const std::vector<double>& x)
{
    std::vector<Bin> out(x.size(), Bin(-7.0, -7.0));
    EXPECT_EQ(snvFFTFwdReal(x.data(), out.data()), snvStsNoErr);
    return out;
}

void expectNear(const Bin& actual, const LongBin& expected, double tol)
{
    EXPECT_NEAR(actual.real(), static_cast<double>(expected.real()), tol);
    EXPECT_NEAR(actual.imag(), static_cast<double>(expected.imag()), tol);
}

bool sameBits(const void* a, const void* b, std::size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

class SnvDsp : public ::testing::Test {
protected:
    void TearDown() override { snvFFTFree(); }
};

TEST_F(SnvDsp, EveryBinMatchesTheDirectTransform)
{
    for (std::size_t n : {1u, 2u, 4u, 8u, 16u, 128u, 1024u}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(n), snvFFTNoDivByAny), snvStsNoErr);
        const std::vector<double> x = randomSignal(n, static_cast<unsigned>(n));
        const std::vector<Bin> out = forward(x);
        const double tol = tolerance(x);
        for (std::size_t k = 0; k < n; ++k) {
            SCOPED_TRACE(k);
            expectNear(out[k], directDFT(x, k), tol);
        }
        ASSERT_EQ(snvFFTFree(), snvStsNoErr);
    }
}

TEST_F(SnvDsp, LongTransformMatchesTheDirectTransformAtSelectedBins)
{
    const std::size_t n = 32768;
    ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(n), snvFFTNoDivByAny), snvStsNoErr);
    const std::vector<double> x = randomSignal(n, 2024);
    const std::vector<Bin> out = forward(x);
    const double tol = tolerance(x);
    for (std::size_t k : {0u, 1u, 2u, 1000u, 12345u, 16383u, 16384u, 16385u, 20000u, 32767u}) {
        SCOPED_TRACE(k);
        expectNear(out[k], directDFT(x, k), tol);
    }
}

TEST_F(SnvDsp, HandWorkedTransforms)
{
    ASSERT_EQ(snvFFTInitAlloc(8, snvFFTNoDivByAny), snvStsNoErr);
    const std::vector<Bin> ones = forward(std::vector<double>(8, 1.0));
    EXPECT_EQ(ones[0], Bin(8, 0));
    for (std::size_t k = 1; k < 8; ++k) {
        EXPECT_NEAR(ones[k].real(), 0.0, 1e-15) << k;
        EXPECT_NEAR(ones[k].imag(), 0.0, 1e-15) << k;
    }
    const std::vector<Bin> impulse = forward({1, 0, 0, 0, 0, 0, 0, 0});
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(impulse[k], Bin(1, 0)) << k;

    ASSERT_EQ(snvFFTInitAlloc(1, snvFFTNoDivByAny), snvStsNoErr);
    EXPECT_EQ(forward({-3.25})[0], Bin(-3.25, 0));

    ASSERT_EQ(snvFFTInitAlloc(2, snvFFTNoDivByAny), snvStsNoErr);
    const std::vector<Bin> pair = forward({5, 2});
    EXPECT_EQ(pair[0], Bin(7, 0));
    EXPECT_EQ(pair[1], Bin(3, 0));
}

TEST_F(SnvDsp, SineOfWholePeriodsGivesConjugateSymmetricPeak)
{
    // sin(2 pi 5 n / 64) = (e^(i..) - e^(-i..)) / 2i: bin 5 is -i N/2, bin 59 +i N/2.
    const std::size_t n = 64;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::sin(2 * std::numbers::pi * 5.0 * static_cast<double>(i) / n);
    ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(n), snvFFTNoDivByAny), snvStsNoErr);
    const std::vector<Bin> out = forward(x);
    for (std::size_t k = 0; k < n; ++k) {
        const Bin expected = k == 5 ? Bin(0, -32) : k == 59 ? Bin(0, 32) : Bin(0, 0);
        EXPECT_NEAR(out[k].real(), expected.real(), 1e-12) << k;
        EXPECT_NEAR(out[k].imag(), expected.imag(), 1e-12) << k;
    }
    for (std::size_t k = 1; k < n; ++k)
        EXPECT_EQ(out[k], std::conj(out[n - k])) << k;
}

TEST_F(SnvDsp, NormalisationFlagsScaleTheForwardTransform)
{
    const std::size_t n = 16;
    const std::vector<double> x = randomSignal(n, 7);
    const struct {
        std::int32_t flag;
        long double scale;
    } cases[] = {
        {snvFFTDivFwdByN, 1.0L / 16},
        {snvFFTDivInvByN, 1.0L},
        {snvFFTDivBySqrtN, 0.25L},
        {snvFFTNoDivByAny, 1.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(n), c.flag), snvStsNoErr);
        const std::vector<Bin> out = forward(x);
        for (std::size_t k = 0; k < n; ++k)
            expectNear(out[k], directDFT(x, k) * c.scale, tolerance(x));
    }
}

TEST_F(SnvDsp, SetUpStatuses)
{
    const struct {
        std::int32_t len;
        std::int32_t flag;
        std::int32_t status;
    } cases[] = {
        {0, 8, snvStsBadArg},
        {-5, 8, snvStsBadArg},
        {INT32_MIN, 8, snvStsBadArg},
        {0, 3, snvStsBadArg},                  // the length is judged before the flag
        {1000, 8, snvStsNotPowerOfTwo},
        {3, 8, snvStsNotPowerOfTwo},
        {(1 << 15) + 1, 8, snvStsNotPowerOfTwo},
        {INT32_MAX, 8, snvStsNotPowerOfTwo},
        {1000, 3, snvStsNotPowerOfTwo},
        {8, 0, snvStsFlagErr},
        {8, 3, snvStsFlagErr},
        {8, 16, snvStsFlagErr},
        {8, -1, snvStsFlagErr},
        {8, snvFFTHalfSpectrum, snvStsFlagErr},  // the half spectrum still needs a normalisation
        {8, snvFFTHalfSpectrum | 3, snvStsFlagErr},
        {1000, snvFFTHalfSpectrum | 8, snvStsNotPowerOfTwo},
        {1, 8, snvStsNoErr},
        {2, 8, snvStsNoErr},
        {32768, 8, snvStsNoErr},
        {1 << 20, 8, snvStsNoErr},
        {8, 1, snvStsNoErr},
        {8, 2, snvStsNoErr},
        {8, 4, snvStsNoErr},
        {1, snvFFTHalfSpectrum | 8, snvStsNoErr},
        {32768, snvFFTHalfSpectrum | 1, snvStsNoErr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snvFFTInitAlloc(c.len, c.flag), c.status) << c.len << ", flag " << c.flag;
        EXPECT_EQ(snvFFTFree(), snvStsNoErr);
    }
}

TEST_F(SnvDsp, FailedSetUpLeavesNoPlanEvenAfterAGoodOne)
{
    const struct {
        std::int32_t len;
        std::int32_t flag;
    } failing[] = {{0, 8}, {1000, 8}, {8, 5}};
    for (const auto& f : failing) {
        SCOPED_TRACE(f.len);
        ASSERT_EQ(snvFFTInitAlloc(8, snvFFTNoDivByAny), snvStsNoErr);
        ASSERT_NE(snvFFTInitAlloc(f.len, f.flag), snvStsNoErr);
        const std::vector<double> x(1024, 1.0);
        std::vector<Bin> out(1024, Bin(-7, -7));
        EXPECT_EQ(snvFFTFwdReal(x.data(), out.data()), snvStsNullPtrErr);
        EXPECT_EQ(out, std::vector<Bin>(1024, Bin(-7, -7)));
    }
}

TEST_F(SnvDsp, TransformWithoutPlanWritesNothing)
{
    // Also the state at load: each test of this program may run in a fresh process.
    const std::vector<double> x(8, 1.0);
    std::vector<Bin> out(8, Bin(-7, -7));
    EXPECT_EQ(snvFFTFwdReal(x.data(), out.data()), snvStsNullPtrErr);

    ASSERT_EQ(snvFFTInitAlloc(8, snvFFTNoDivByAny), snvStsNoErr);
    ASSERT_EQ(snvFFTFree(), snvStsNoErr);
    EXPECT_EQ(snvFFTFwdReal(x.data(), out.data()), snvStsNullPtrErr);
    EXPECT_EQ(out, std::vector<Bin>(8, Bin(-7, -7)));
}

TEST_F(SnvDsp, NilArgumentsWriteNothingAndKeepThePlan)
{
    ASSERT_EQ(snvFFTInitAlloc(8, snvFFTNoDivByAny), snvStsNoErr);
    const std::vector<double> x(8, 1.0);
    std::vector<Bin> out(8, Bin(-7, -7));
    EXPECT_EQ(snvFFTFwdReal(nullptr, out.data()), snvStsBadArg);
    EXPECT_EQ(out, std::vector<Bin>(8, Bin(-7, -7)));
    EXPECT_EQ(snvFFTFwdReal(x.data(), nullptr), snvStsBadArg);
    EXPECT_EQ(snvFFTFwdReal(nullptr, nullptr), snvStsBadArg);

    EXPECT_EQ(forward(x)[0], Bin(8, 0));
}

TEST_F(SnvDsp, FreeIsHarmlessWithoutPlanAndTwice)
{
    EXPECT_EQ(snvFFTFree(), snvStsNoErr);
    ASSERT_EQ(snvFFTInitAlloc(16, snvFFTNoDivByAny), snvStsNoErr);
    EXPECT_EQ(snvFFTFree(), snvStsNoErr);
    EXPECT_EQ(snvFFTFree(), snvStsNoErr);
}

TEST_F(SnvDsp, NewSetUpReplacesThePlanOfAnotherLength)
{
    ASSERT_EQ(snvFFTInitAlloc(32, snvFFTNoDivByAny), snvStsNoErr);
    ASSERT_EQ(snvFFTInitAlloc(8, snvFFTNoDivByAny), snvStsNoErr);
    const std::vector<double> x = randomSignal(8, 3);
    // Sixteen bins of room: only the first eight are written.
    std::vector<Bin> out(16, Bin(-7, -7));
    ASSERT_EQ(snvFFTFwdReal(x.data(), out.data()), snvStsNoErr);
    for (std::size_t k = 0; k < 8; ++k)
        expectNear(out[k], directDFT(x, k), tolerance(x));
    for (std::size_t k = 8; k < 16; ++k)
        EXPECT_EQ(out[k], Bin(-7, -7)) << k;
}

TEST_F(SnvDsp, WritesExactlyNBinsAndLeavesTheInputAlone)
{
    for (std::size_t n : {1u, 2u, 4u, 1024u}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(n), snvFFTNoDivByAny), snvStsNoErr);
        const std::vector<double> x = randomSignal(n, 11);
        const std::vector<double> copy = x;
        std::vector<Bin> out(n + 2, Bin(-7, -7));
        ASSERT_EQ(snvFFTFwdReal(x.data(), out.data()), snvStsNoErr);
        EXPECT_EQ(out[n], Bin(-7, -7));
        EXPECT_EQ(out[n + 1], Bin(-7, -7));
        EXPECT_TRUE(sameBits(x.data(), copy.data(), n * sizeof(double)));
    }
}

// The transform may run on the caller's arrays or on internal copies,
// depending on their alignment and overlap; the bits must not depend on it.
TEST_F(SnvDsp, ResultDoesNotDependOnWhereTheCallerKeepsTheData)
{
    const std::size_t n = 4096;
    ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(n), snvFFTNoDivByAny), snvStsNoErr);
    const std::vector<double> x = randomSignal(n, 5);
    const std::vector<Bin> reference = forward(x);

    // Input and output starting 8 bytes past the usual 16-byte alignment.
    std::vector<double> shiftedIn(n + 1);
    std::memcpy(shiftedIn.data() + 1, x.data(), n * sizeof(double));
    std::vector<double> shiftedOut(2 * n + 1, -7.0);
    ASSERT_EQ(snvFFTFwdReal(shiftedIn.data() + 1, shiftedOut.data() + 1), snvStsNoErr);
    EXPECT_TRUE(sameBits(shiftedOut.data() + 1, reference.data(), n * sizeof(Bin)));

    // Output over the input.
    std::vector<double> shared(2 * n);
    std::memcpy(shared.data(), x.data(), n * sizeof(double));
    ASSERT_EQ(snvFFTFwdReal(shared.data(), shared.data()), snvStsNoErr);
    EXPECT_TRUE(sameBits(shared.data(), reference.data(), n * sizeof(Bin)));

    // Again on the first arrays, after other data went through.
    EXPECT_TRUE(sameBits(forward(x).data(), reference.data(), n * sizeof(Bin)));
}

// With snvFFTHalfSpectrum the transform writes bins 0 .. N/2 and nothing
// beyond, in place or from another array, scaled as the flag asks.
TEST_F(SnvDsp, HalfSpectrumHoldsTheLowerBinsInPlace)
{
    const struct {
        std::size_t n;
        std::int32_t flag;
        long double scale;
    } cases[] = {
        {1, snvFFTNoDivByAny, 1.0L},     {2, snvFFTNoDivByAny, 1.0L},   {8, snvFFTNoDivByAny, 1.0L},
        {1024, snvFFTNoDivByAny, 1.0L},  {4096, snvFFTDivFwdByN, 1.0L / 4096}, {64, snvFFTDivBySqrtN, 0.125L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const std::size_t halfDoubles = 2 * (c.n / 2 + 1);
        ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(c.n), c.flag | snvFFTHalfSpectrum), snvStsNoErr);
        const std::vector<double> x = randomSignal(c.n, static_cast<unsigned>(c.n) + 1);
        const double tol = tolerance(x);

        std::vector<double> data(halfDoubles + 2, -7.0);
        std::copy(x.begin(), x.end(), data.begin());
        ASSERT_EQ(snvFFTFwdReal(data.data(), data.data()), snvStsNoErr);
        for (std::size_t k = 0; k <= c.n / 2; ++k) {
            SCOPED_TRACE(k);
            expectNear(Bin(data[2 * k], data[2 * k + 1]), directDFT(x, k) * c.scale, tol);
        }
        EXPECT_EQ(data[halfDoubles], -7.0);
        EXPECT_EQ(data[halfDoubles + 1], -7.0);

        // From another array the input is kept and the bits are the same.
        std::vector<double> out(halfDoubles + 1, -7.0);
        const std::vector<double> copy = x;
        ASSERT_EQ(snvFFTFwdReal(x.data(), out.data()), snvStsNoErr);
        EXPECT_TRUE(sameBits(out.data(), data.data(), halfDoubles * sizeof(double)));
        EXPECT_EQ(out[halfDoubles], -7.0);
        EXPECT_TRUE(sameBits(x.data(), copy.data(), c.n * sizeof(double)));
    }
}

// The half spectrum is the lower half of the whole one, wherever the caller
// keeps the data: on 16-byte boundaries, 8 bytes off them, or with the input
// overlapping the output.
TEST_F(SnvDsp, HalfSpectrumEqualsTheLowerHalfOfTheWholeOne)
{
    const std::size_t n = 4096;
    const std::size_t halfDoubles = n + 2;
    const std::vector<double> x = randomSignal(n, 9);
    ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(n), snvFFTNoDivByAny), snvStsNoErr);
    const std::vector<Bin> whole = forward(x);
    ASSERT_EQ(snvFFTInitAlloc(static_cast<std::int32_t>(n), snvFFTNoDivByAny | snvFFTHalfSpectrum), snvStsNoErr);

    std::vector<double> aligned(halfDoubles);
    std::copy(x.begin(), x.end(), aligned.begin());
    ASSERT_EQ(snvFFTFwdReal(aligned.data(), aligned.data()), snvStsNoErr);
    // Another plan evaluates the sums in another order: equal to rounding.
    const double tol = tolerance(x);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        EXPECT_NEAR(aligned[2 * k], whole[k].real(), tol) << k;
        EXPECT_NEAR(aligned[2 * k + 1], whole[k].imag(), tol) << k;
    }

    std::vector<double> shifted(halfDoubles + 1);
    std::copy(x.begin(), x.end(), shifted.begin() + 1);
    ASSERT_EQ(snvFFTFwdReal(shifted.data() + 1, shifted.data() + 1), snvStsNoErr);
    EXPECT_TRUE(sameBits(shifted.data() + 1, aligned.data(), halfDoubles * sizeof(double)));

    std::vector<double> overlapping(halfDoubles + 3);
    std::copy(x.begin(), x.end(), overlapping.begin() + 3);
    ASSERT_EQ(snvFFTFwdReal(overlapping.data() + 3, overlapping.data()), snvStsNoErr);
    EXPECT_TRUE(sameBits(overlapping.data(), aligned.data(), halfDoubles * sizeof(double)));
}

// Each thread prepares its own transform: threads of different lengths set up,
// transform at once and release without disturbing one another, and a
// thread's release leaves the others' plans in place.
TEST(SnvDspThreads, EachThreadHasItsOwnTransform)
{
    constexpr int threadCount = 5;
    std::vector<int> wrong(threadCount, 0);
    std::atomic<int> prepared{0};
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            const std::int32_t n = 8 << t;
            auto& bad = wrong[static_cast<std::size_t>(t)];
            if (snvFFTInitAlloc(n, snvFFTNoDivByAny) != snvStsNoErr)
                ++bad;
            ++prepared;
            while (prepared < threadCount)
                std::this_thread::yield();
            std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
            std::vector<Bin> out(static_cast<std::size_t>(n));
            for (int round = 0; round < 300; ++round) {
                // The thread with the shortest transform releases it half way.
                if (t == 0 && round == 150) {
                    snvFFTFree();
                    ++released;
                }
                const std::int32_t status = snvFFTFwdReal(ones.data(), out.data());
                if (t == 0 && round >= 150) {
                    bad += status == snvStsNoErr;
                    continue;
                }
                // n ones give n at bin 0 and 0 elsewhere.
                bad += status != snvStsNoErr || out[0] != Bin(n, 0) || std::abs(out[1]) > 1e-9;
            }
            if (t != 0)
                snvFFTFree();
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(released, 1);
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

} // namespace
