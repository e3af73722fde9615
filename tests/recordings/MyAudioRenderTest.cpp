/*
 * Checks TMyAudioRender. After reset(samples, fadeLength) it scales samples by the loudest finite
 * absolute value and fills caller buffers, fading linearly in and out over fadeLength samples.
 * Across render calls it keeps a play position and a decaying mean-square level, and in one-shot
 * mode it reports completion. In looping mode it plays one zero at each wrap. Static helpers for
 * the loudest sample, decibel conversion and the playback head time are tested on their own.
 */
#include "core/DateTime.h"
#include "recordings/MyAudioRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace snv;

namespace {

// The -99 fill would show through at any output the render left unwritten.
std::vector<float> renderAll(TMyAudioRender& render, std::size_t frames, bool looping = false)
{
    std::vector<float> out(frames, -99.0f);
    render.render(out, looping);
    return out;
}

} // namespace

TEST(MyAudioRender, NormalisesToTheLoudestSampleAndFadesIn)
{
    const std::vector<float> samples{0.5f, -0.25f, 0.25f};
    TMyAudioRender render;
    render.reset(samples, 4000);
    EXPECT_FLOAT_EQ(render.maxVal(), 0.5f);

    const std::vector<float> out = renderAll(render, 3);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    // Sample 1 is -0.25 / 0.5 = -0.5, weighted by the fade-in at 1/4000.
    EXPECT_FLOAT_EQ(out[1], -0.5f * 1 / 4000);
    EXPECT_FLOAT_EQ(out[2], 0.5f * 2 / 4000);
    EXPECT_EQ(render.pos(), 3);
}

TEST(MyAudioRender, FadesInAndOutOverFadeLengthSamples)
{
    // 0.2 everywhere but one sample of -0.4: all normalise to 0.5, that one to -1.
    std::vector<float> samples(10000, 0.2f);
    // The -0.4 sample is the loudest, so 0.2 scales to 0.5 and -0.4 scales to -1.
    samples[5000] = -0.4f;
    TMyAudioRender render;
    render.reset(samples, 4000);
    const std::vector<float> out = renderAll(render, 10000);

    struct Case {
        int k;
        double expected;
    };
    const Case cases[] = {
        {0, 0.0},
        {1, 0.5 * 1 / 4000},
        {3999, 0.5 * 3999 / 4000},
        {4000, 0.5},
        {5000, -1.0},
        {6000, 0.5},  // 10000 - 6000 is not below the fade length
        {6001, 0.5 * 3999 / 4000},
        {9999, 0.5 * 1 / 4000},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(out[c.k], static_cast<float>(c.expected)) << "sample " << c.k;
    }
}

TEST(MyAudioRender, OneShotCompletesInTheBufferOfItsLastSample)
{
    // With 256-frame buffers, three callbacks reach position 768. The fourth holds the last 232
    // samples, so it is the one that completes.
    const std::vector<float> samples(1000, 0.5f);
    TMyAudioRender render;
    render.reset(samples, 100);
    std::vector<float> out(256);
    for (int callback = 1; callback <= 3; ++callback) {
        EXPECT_FALSE(render.render(out, false).complete) << "callback " << callback;
    }
    EXPECT_EQ(render.pos(), 768);

    // Refilled with -99 so the zeros checked below must have been written by the render.
    std::fill(out.begin(), out.end(), -99.0f);
    EXPECT_TRUE(render.render(out, false).complete);
    EXPECT_EQ(render.pos(), 1000);
    // Sample 999 is the last, faded out to 1/100; the 24 after it are silent.
    EXPECT_FLOAT_EQ(out[230], 2.0f / 100);
    EXPECT_FLOAT_EQ(out[231], 1.0f / 100);
    for (std::size_t k = 232; k < 256; ++k) {
        EXPECT_EQ(out[k], 0.0f) << "output " << k;
    }
    // Later buffers stay silent and complete.
    EXPECT_TRUE(render.render(out, false).complete);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(MyAudioRender, LoopingPlaysOneZeroAtTheWrapAndGoesOnWithSampleOne)
{
    const std::vector<float> samples{0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    TMyAudioRender render;
    // The loudest sample is 0.5, so the outputs are twice the input. After sample 4 a zero
    // replaces sample 0, and play goes on with sample 1.
    render.reset(samples, 0); // no fade, so sample 0 is audible on the first pass

    std::vector<float> out(12);
    EXPECT_FALSE(render.render(out, true).complete);
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.0f, 0.4f, 0.6f, 0.8f, 1.0f, 0.0f, 0.4f};
    for (std::size_t k = 0; k < out.size(); ++k) {
        EXPECT_FLOAT_EQ(out[k], expected[k]) << "output " << k;
    }
    // Output 10 was the wrap zero and output 11 was sample 1, which leaves the position at 2.
    EXPECT_EQ(render.pos(), 2);

    // Looping switched off during playback: the pass in progress ends the stream.
    std::vector<float> rest(4);
    EXPECT_TRUE(render.render(rest, false).complete);
    EXPECT_FLOAT_EQ(rest[0], 0.6f);
    EXPECT_FLOAT_EQ(rest[2], 1.0f);
    EXPECT_EQ(rest[3], 0.0f);
}

TEST(MyAudioRender, RunningLevelIsADecayingMeanSquareBeforeFading)
{
    struct Step {
        std::size_t frames;
        double expectedLevel;
    };
    struct Case {
        const char* name;
        std::vector<float> samples;
        std::int32_t fadeLength;
        std::vector<Step> steps;
    };
    // Each step sets the level to 0.95 times the old level plus the mean of the squared scaled
    // samples. Positions past the end count as 0.
    const Case cases[] = {
        // Full-scale samples: 2/2, then 0.95 + 2/2, then past the end 0.95 * 1.95.
        {"constant", {0.5f, 0.5f, 0.5f, 0.5f}, 0, {{2, 1.0}, {2, 1.95}, {2, 1.8525}}},
        // The fade-in silences the output but not the level: (1 + 1) / 2.
        {"under fade", {0.5f, -0.5f}, 4000, {{2, 1.0}}},
        // (1 + 0.25 + 0 + 0) / 4 with the buffer running past the end.
        {"partial", {0.5f, 0.25f}, 0, {{4, 0.3125}}},
        // A first buffer of silence leaves the level at 0.
        {"silent start", {0.0f, 0.5f}, 0, {{1, 0.0}, {1, 1.0}}},
    };
    for (const Case& c : cases) {
        TMyAudioRender render;
        render.reset(c.samples, c.fadeLength);
        for (const Step& step : c.steps) {
            std::vector<float> out(step.frames);
            const double levelDb = render.render(out, false).levelDb;
            EXPECT_NEAR(render.level(), step.expectedLevel, 1e-12) << c.name;
            // A level of 0 has no decibel value, and the render reports it as NaN.
            if (step.expectedLevel == 0) {
                EXPECT_TRUE(std::isnan(levelDb)) << c.name;
            } else {
                EXPECT_NEAR(levelDb, 10 * std::log10(step.expectedLevel), 1e-9) << c.name;
            }
        }
    }
    // 10 log10(1.95) and 10 log10(0.3125), worked by hand.
    EXPECT_NEAR(TMyAudioRender::levelToDb(1.95), 2.9003461, 1e-6);
    EXPECT_NEAR(TMyAudioRender::levelToDb(0.3125), -5.0514998, 1e-6);
}

TEST(MyAudioRender, EmptyBufferLeavesTheLevelAlone)
{
    const std::vector<float> samples{0.5f, 0.5f};
    TMyAudioRender render;
    render.reset(samples, 0);
    std::vector<float> one(1);
    render.render(one, false);
    // An empty span leaves the position at 1 and the level at 1.0, and its decibel value is 10
    // log10(1) = 0.
    const auto result = render.render(std::span<float>(), false);
    EXPECT_DOUBLE_EQ(render.level(), 1.0);
    EXPECT_DOUBLE_EQ(result.levelDb, 0.0);
    EXPECT_EQ(render.pos(), 1);
}

TEST(MyAudioRender, LoudestSampleIgnoresSign)
{
    const std::vector<float> samples{0.25f, -0.75f, 0.5f};
    EXPECT_FLOAT_EQ(TMyAudioRender::maxAbs(samples), 0.75f);
    // An empty or all-zero input gives 0 as the loudest value.
    EXPECT_EQ(TMyAudioRender::maxAbs({}), 0.0f);
    const std::vector<float> silent(8, 0.0f);
    EXPECT_EQ(TMyAudioRender::maxAbs(silent), 0.0f);
}

TEST(MyAudioRender, PlaybackHeadMovesInWholeSecondsRoundingHalvesToEven)
{
    TDateTimeParts parts;
    parts.year = 2023;
    parts.month = 6;
    parts.day = 14;
    parts.hour = 10;
    const TDateTime start = encodeDateTime(parts);

    struct Case {
        std::int64_t pos;
        std::int64_t expectedSeconds;
    };
    // At 48000 samples per second, 24000 is 0.5 s and rounds to 0, while 120000 is 2.5 s and
    // rounds to 2. Position 72000 is 1.5 s and 168000 is 3.5 s; these round up to 2 and 4.
    const Case cases[] = {
        {0, 0}, {23999, 0}, {24000, 0} /* 0.5 s */, {24001, 1}, {48000, 1},
        {72000, 2} /* 1.5 s */, {120000, 2} /* 2.5 s */, {168000, 4} /* 3.5 s */,
    };
    for (const Case& c : cases) {
        const TDateTime head = TMyAudioRender::playbackHeadTime(start, c.pos, 48000);
        // Comparing in milliseconds against the start makes the chosen start cancel out.
        EXPECT_EQ(dateTimeToMillis(head) - dateTimeToMillis(start), c.expectedSeconds * 1000) << "pos " << c.pos;
    }
}

// A float recording with NaN or infinite samples plays them as silence and
// scales the rest by the loudest finite sample.
TEST(MyAudioRender, NonFiniteSamplesPlayAsSilence)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The loudest finite sample is 0.5, so 0.25 plays as 0.5 and -0.5 as -1. NaN and both
    // infinities play as 0.
    const std::vector<float> samples = {0.25f, std::numeric_limits<float>::quiet_NaN(), -0.5f, inf, -inf, 0.5f};
    TMyAudioRender render;
    render.reset(samples, 0);
    EXPECT_FLOAT_EQ(render.maxVal(), 0.5f);
    const std::vector<float> out = renderAll(render, samples.size());
    const std::vector<float> expected = {0.5f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}
