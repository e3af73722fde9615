#include "FilterResponse.h"
#include "TestNoise.h"

#include "dsp/DSP.h"
#include "dsp/StatefulDownsample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace snv;

TEST(StatefulDownsample, AntialiasFilterIsA16thOrderButterworthAtTheDecimatedCorner)
{
    struct Case {
        double fs;
        int factor;
    };
    for (const Case c : {Case{96000, 32}, Case{48000, 16}, Case{44100, 16}, Case{384000, 128}, Case{8000, 1}}) {
        const auto def = TStatefulDownsample::antialiasForDownsampleBy(c.fs, c.factor);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->numBiquads, 8);
        const double corner = 0.425 * c.fs / c.factor;
        EXPECT_NEAR(test::dB(test::gainAt(*def, corner, c.fs)), 10 * std::log10(0.5), 1e-6) << c.fs;
        // Half the decimated rate lies well in the stop band.
        EXPECT_LT(test::dB(test::gainAt(*def, c.fs / c.factor / 2, c.fs)), -20) << c.fs;
    }
    EXPECT_FALSE(TStatefulDownsample::antialiasForDownsampleBy(96000, 0));
    EXPECT_FALSE(TStatefulDownsample::antialiasForDownsampleBy(std::nan(""), 32));
}

// Filtering the whole signal at once with a plain direct form and keeping every
// 32nd sample gives what the decimator gives chunk by chunk.
TEST(StatefulDownsample, ChunkedDecimationMatchesDirectComputation)
{
    const double fs = 96000;
    const int factor = 32;
    const std::size_t chunk = 8192;
    const std::size_t chunks = 12;
    const std::vector<double> signal = test::gaussianNoise(chunk * chunks, 7, 0.5);

    const auto def = TStatefulDownsample::antialiasForDownsampleBy(fs, factor);
    const std::vector<double> filtered = test::referenceCascade(*def, signal);

    TStatefulDownsample decimator(fs, factor, static_cast<int>(chunk));
    std::vector<double> out(chunk / factor);
    for (std::size_t c = 0; c < chunks; ++c) {
        decimator.downsampleByN(std::span<const double>(signal).subspan(c * chunk, chunk), out);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], filtered[c * chunk + i * factor], 1e-12) << c << " " << i;
    }
}

TEST(StatefulDownsample, PicksEveryNthFilteredSampleFromTheChunkStart)
{
    const std::vector<double> x = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto def = TStatefulDownsample::antialiasForDownsampleBy(48000, 4);
    const std::vector<double> impulse = test::referenceCascade(*def, x);
    TStatefulDownsample d(48000, 4, 16);
    std::vector<double> out(4);
    d.downsampleByN(x, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], impulse[i * 4], 1e-15) << i;
}

TEST(StatefulDownsample, RefusesBadSizesAndFactors)
{
    EXPECT_THROW(TStatefulDownsample(96000, 0, 8192), std::invalid_argument);
    EXPECT_THROW(TStatefulDownsample(std::nan(""), 32, 8192), std::invalid_argument);
    EXPECT_THROW(TStatefulDownsample(96000, 32, -1), std::invalid_argument);

    TStatefulDownsample d(96000, 32, 64);
    std::vector<double> tooLong(65), x(64), out(2), outTooLong(3);
    EXPECT_THROW(d.downsampleByN(tooLong, out), std::invalid_argument);
    EXPECT_THROW(d.downsampleByN(x, outTooLong), std::invalid_argument);
    EXPECT_NO_THROW(d.downsampleByN(x, out));
    // A shorter last chunk is allowed.
    std::vector<double> shortChunk(33), shortOut(2);
    EXPECT_NO_THROW(d.downsampleByN(shortChunk, shortOut));
}
