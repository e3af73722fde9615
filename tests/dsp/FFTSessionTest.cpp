#include "dsp/FFTSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace snv;

namespace {

// cos(2 pi k0 n / N) has N/2 at bins k0 and N - k0 and nothing elsewhere.
std::vector<double> cosine(std::size_t n, std::size_t k0)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::cos(2 * std::numbers::pi * static_cast<double>(k0 * i % n) / static_cast<double>(n));
    return x;
}

void expectCosineSpectrum(const std::vector<TsnvCplx64f>& bins, std::size_t k0)
{
    const std::size_t n = bins.size();
    for (std::size_t k = 0; k < n; ++k) {
        const double expected = (k == k0 || k == n - k0) ? static_cast<double>(n) / 2 : 0.0;
        EXPECT_NEAR(bins[k].re, expected, 1e-10) << k;
        EXPECT_NEAR(bins[k].im, 0.0, 1e-10) << k;
    }
}

TEST(FFTSession, TransformsUnscaled)
{
    TFFTSession session(256);
    ASSERT_TRUE(session.ready());
    EXPECT_EQ(session.length(), 256);
    std::vector<TsnvCplx64f> bins(256);
    ASSERT_EQ(session.forward(cosine(256, 10), bins), 0);
    expectCosineSpectrum(bins, 10);
}

TEST(FFTSession, HalfSpectrumSessionTransformsInPlace)
{
    TFFTSession session(256, TFFTSession::halfSpectrum);
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(session.inPlaceSize(), 258u);
    std::vector<double> data = cosine(256, 10);
    data.resize(session.inPlaceSize(), -7.0);
    ASSERT_EQ(session.forwardInPlace(data), 0);
    for (std::size_t k = 0; k <= 128; ++k) {
        EXPECT_NEAR(data[2 * k], k == 10 ? 128.0 : 0.0, 1e-10) << k;
        EXPECT_NEAR(data[2 * k + 1], 0.0, 1e-10) << k;
    }
}

// Each kind of session refuses the other kind's call, and a span of another
// size, without touching the data.
TEST(FFTSession, HalfAndWholeSpectrumCallsDoNotMix)
{
    {
        TFFTSession whole(16);
        std::vector<double> data(18, -7.0);
        EXPECT_EQ(whole.forwardInPlace(data), snvStsBadArg);
        EXPECT_EQ(data, std::vector<double>(18, -7.0));
    }
    TFFTSession half(16, TFFTSession::halfSpectrum);
    const std::vector<double> samples(16, 1.0);
    std::vector<TsnvCplx64f> bins(16, TsnvCplx64f{-7, -7});
    EXPECT_EQ(half.forward(samples, bins), snvStsBadArg);
    EXPECT_EQ(bins[0].re, -7.0);
    std::vector<double> tooShort(17, -7.0);
    EXPECT_EQ(half.forwardInPlace(tooShort), snvStsBadArg);
    EXPECT_EQ(tooShort, std::vector<double>(17, -7.0));
}

TEST(FFTSession, WrongSizesAreRefusedAndLeaveTheBins)
{
    TFFTSession session(16);
    const std::vector<double> samples(16, 1.0);
    std::vector<TsnvCplx64f> bins(16, TsnvCplx64f{-7, -7});
    std::vector<TsnvCplx64f> tooFew(8, TsnvCplx64f{-7, -7});
    EXPECT_EQ(session.forward(samples, tooFew), snvStsBadArg);
    EXPECT_EQ(session.forward(std::span(samples).first(15), bins), snvStsBadArg);
    EXPECT_EQ(tooFew[0].re, -7.0);
    EXPECT_EQ(bins[0].re, -7.0);
}

TEST(FFTSession, FailedSetUpGivesAStatusNeverASpectrum)
{
    for (std::int32_t length : {0, -4, 1000}) {
        SCOPED_TRACE(length);
        TFFTSession session(length);
        EXPECT_FALSE(session.ready());
        EXPECT_LT(session.setupStatus(), 0);
        const auto n = static_cast<std::size_t>(std::max(length, 0));
        const std::vector<double> samples(n, 1.0);
        std::vector<TsnvCplx64f> bins(n, TsnvCplx64f{-7, -7});
        EXPECT_NE(session.forward(samples, bins), 0);
        for (const auto& b : bins)
            EXPECT_EQ(b.re, -7.0);
    }
}

TEST(FFTSession, ReleasesTheLibraryWhenDestroyed)
{
    {
        TFFTSession session(8);
        ASSERT_TRUE(session.ready());
    }
    const std::vector<double> samples(8, 1.0);
    std::vector<TsnvCplx64f> bins(8);
    EXPECT_EQ(fftFwdReal(samples.data(), bins.data()), snvStsNullPtrErr);
}

TEST(FFTSession, SecondSessionOnTheSameThreadIsAnError)
{
    TFFTSession session(8);
    EXPECT_THROW({ TFFTSession again(16); }, std::logic_error);
    // The first session is untouched.
    std::vector<TsnvCplx64f> bins(8);
    ASSERT_EQ(session.forward(cosine(8, 1), bins), 0);
    expectCosineSpectrum(bins, 1);
}

// Sessions of different lengths on several threads transform at once; each
// keeps its own set-up, so every spectrum is that of its own length.
TEST(FFTSession, ThreadsTransformAtOnce)
{
    constexpr int threadCount = 6;
    std::atomic<int> ready{0};
    std::vector<int> failures(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            const std::int32_t n = 16 << t;
            const int k = 1 + t;
            TFFTSession session(n);
            // Every session is set up before any transforms, so a shared
            // set-up would be the last one made.
            ++ready;
            while (ready < threadCount)
                std::this_thread::yield();
            std::vector<TsnvCplx64f> bins(static_cast<std::size_t>(n));
            const std::vector<double> samples = cosine(n, k);
            for (int round = 0; round < 200; ++round) {
                if (session.forward(samples, bins) != 0) {
                    ++failures[static_cast<std::size_t>(t)];
                    continue;
                }
                const double peak = bins[static_cast<std::size_t>(k)].re;
                if (std::fabs(peak - n / 2.0) > 1e-9 * n)
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

} // namespace
