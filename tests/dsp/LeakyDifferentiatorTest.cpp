#include "support/RecordingFakes.h"

#include "dsp/DSP.h"
#include "dsp/StatefulLeakyDifferentiator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

using namespace snv;

namespace {

const double qnan = std::nan("");

void expectSame(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << i;
        else
            EXPECT_DOUBLE_EQ(actual[i], expected[i]) << i;
    }
}

std::vector<double> offsetTone(std::size_t n, double offset)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = offset + 0.1 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000.0);
    return x;
}

} // namespace

TEST(LeakyDifferentiator, WholeArrayCasesAndNaNGaps)
{
    struct Case {
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {1, 0.5, 0.25, 0.125}},
        {{1, qnan, 3, 4}, {1, qnan, 3, 4.5}},
        {{qnan, 2, 3, 4}, {qnan, 2, qnan, 4}},
        {{}, {}},
        {{7}, {7}},
    };
    for (const Case& c : cases) {
        std::vector<double> d = c.in;
        TDSP::leakyDifferentiator(0.5, d);
        expectSame(d, c.out);

        std::vector<float> f(c.in.begin(), c.in.end());
        TDSP::leakyDifferentiator(0.5, f);
        expectSame(std::vector<double>(f.begin(), f.end()), c.out);
    }
}

TEST(LeakyDifferentiator, SinglePrecisionStepsRunInDoubles)
{
    // One rounding to single precision at the end of a step computed in doubles.
    std::vector<float> x = {1.0f, 1.0f + 1e-7f};
    TDSP::leakyDifferentiator(0.99998, x);
    const double expected = (0.99998 * 1.0 + static_cast<double>(1.0f + 1e-7f)) - 1.0;
    EXPECT_EQ(x[1], static_cast<float>(expected));
}

TEST(LeakyDifferentiator, ReportsProgressEveryFiveMillionSamples)
{
    std::vector<float> x(10'000'001, 0.25f);
    test::RecordingProgress progress;
    TDSP::leakyDifferentiator(0.99998, x, &progress);
    EXPECT_EQ(progress.maximum, 10'000'001);
    EXPECT_EQ(progress.positions, (std::vector<double>{0, 5'000'000, 10'000'000}));
    EXPECT_EQ(progress.processed, 2);
}

TEST(StatefulLeakyDifferentiator, ChunksFollowOneAnother)
{
    TStatefulLeakyDifferentiator d;
    std::vector<double> first = {1, 1, 1};
    d.init(first);
    d.process(0.5, first);
    EXPECT_EQ(first, (std::vector<double>{0, 0, 0}));
    std::vector<double> second = {2, 2};
    d.process(0.5, second);
    EXPECT_EQ(second, (std::vector<double>{1, 0.5}));

    TStatefulLeakyDifferentiator empty{3.0, 4.0};
    empty.init({});
    EXPECT_EQ(empty.prevX, 0.0);
    EXPECT_EQ(empty.prevY, 0.0);
}

TEST(StatefulLeakyDifferentiator, ConstantSignalBecomesExactZeros)
{
    std::vector<double> x(4096, 0.3);
    TStatefulLeakyDifferentiator d;
    d.init(x);
    d.process(0.99998, x);
    for (double v : x)
        ASSERT_EQ(v, 0.0);
}

TEST(StatefulLeakyDifferentiator, RemovesTheOffsetAndKeepsTheTone)
{
    // 1 kHz tone of amplitude 0.1 on an offset of 0.5, 10 s at 48 kHz, in chunks.
    std::vector<double> x = offsetTone(480000, 0.5);
    TStatefulLeakyDifferentiator d;
    d.init(std::span<const double>(x).first(4096));
    for (std::size_t start = 0; start < x.size(); start += 4096)
        d.process(0.99998, std::span<double>(x).subspan(start, std::min<std::size_t>(4096, x.size() - start)));
    // Last second: 1000 whole periods.
    const std::span<const double> tail = std::span<const double>(x).last(48000);
    const double mean = std::accumulate(tail.begin(), tail.end(), 0.0) / 48000.0;
    double sumSq = 0;
    for (double v : tail)
        sumSq += (v - mean) * (v - mean);
    EXPECT_NEAR(mean, 0.0, 1e-4);
    EXPECT_NEAR(std::sqrt(sumSq / 48000.0), 0.1 / std::sqrt(2.0), 1e-4);
}

TEST(StatefulLeakyDifferentiator, ChunkedEqualsWholeBitForBit)
{
    const std::vector<double> source = offsetTone(20000, -0.2);
    std::vector<double> whole = source;
    TStatefulLeakyDifferentiator w;
    w.init(whole);
    w.process(0.99998, whole);

    std::vector<double> chunked = source;
    TStatefulLeakyDifferentiator c;
    c.init(chunked);
    const std::size_t sizes[] = {1, 3, 0, 7, 4093, 13, 2};
    std::size_t pos = 0;
    for (std::size_t k = 0; pos < chunked.size(); ++k) {
        const std::size_t len = std::min(sizes[k % std::size(sizes)], chunked.size() - pos);
        c.process(0.99998, std::span<double>(chunked).subspan(pos, len));
        pos += len;
    }
    EXPECT_EQ(chunked, whole);
}
