#include "core/ColumnItems.h"
#include "core/SampleFrames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;

// Frames of whole milliseconds at the usual rates, worked out in integers:
// the floating-point form, millis / 1000 * fs, floors some of them one low.
TEST(SampleFrames, FramesAndMillisecondsAreExactAtWholeRates)
{
    struct Case {
        std::int64_t millis;
        double fs;
        std::int64_t frames;
    };
    const Case cases[] = {
        {700, 44100, 30870},   // 0.7 * 44100 = 30869.999...
        {300, 48000, 14400},   {100, 96000, 9600},   {1, 44100, 44},      {0, 48000, 0},
        {-1, 48000, -48},      {-21, 44100, -927},   // -926.1: the frame before
        {86400000, 96000, 8294400000},
        {2147483647, 192000, 412316860224},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framesInMillis(c.millis, c.fs), c.frames) << c.millis << " ms at " << c.fs;
        if (c.millis >= 0 && c.frames * 1000 % static_cast<std::int64_t>(c.fs) == 0) {
            EXPECT_EQ(millisOfFrames(c.frames, c.fs), c.millis) << c.frames << " frames at " << c.fs;
        }
    }
    // 30870 frames at 44100 Hz last 700 ms, which 30870 * (1000 / 44100)
    // truncates to 699.
    EXPECT_EQ(millisOfFrames(30870, 44100), 700);
    EXPECT_EQ(millisOfFrames(30869, 44100), 699);
    // A rate that is not whole still gives the nearest sensible count.
    EXPECT_EQ(framesInMillis(1000, 44100.5), 44100);
    EXPECT_EQ(millisOfFrames(44101, 44100.5), 1000);
}

TEST(ColumnItems, FirstItemOfEveryColumnInIntegers)
{
    struct Case {
        std::int64_t x, w, n, item;
    };
    const Case cases[] = {
        {29, 100, 100, 29}, // 29 / 100 * 100 is 28.999... in floating point
        {0, 10, 3, 0},      {4, 10, 3, 1},   {9, 10, 3, 2},  {9, 10, 1000, 900},
        {57, 100, 100, 57}, {-1, 10, 3, -1}, {10, 10, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstItemOfColumn(c.x, c.w, c.n), c.item) << c.x << " of " << c.w << " over " << c.n;
    for (std::int64_t w = 1; w <= 700; ++w)
        for (std::int64_t x = 0; x <= w; ++x)
            ASSERT_EQ(firstItemOfColumn(x, w, w), x);
}
