#include "analysis/LevelScaleSteps.h"

#include <gtest/gtest.h>

#include <limits>

using namespace snv;

TEST(LevelScaleStepsTest, MultiplesOfTheStepWithinTheLimits)
{
    const TLevelScaleSteps fine = levelScaleSteps(41.5, 98.2);
    EXPECT_EQ(fine.step, 10);
    EXPECT_EQ(fine.levels, (std::vector<double>{50, 60, 70, 80, 90}));
    const TLevelScaleSteps wide = levelScaleSteps(-25, 230); // 255 dB: 10, 20 and 40 dB hold more than ten
    EXPECT_EQ(wide.step, 40);
    EXPECT_EQ(wide.levels, (std::vector<double>{0, 40, 80, 120, 160, 200}));
}

// Limits a user may type: none of them may give endless or unwritable labels.
TEST(LevelScaleStepsTest, LimitsBeyondAnyLevelGiveNoLabels)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> refused[] = {
        {50, 50},     {60, 50},       {nan, 80},  {40, nan}, {-inf, 80}, {40, inf},
        {1e17, 1e17 + 16},                                     // consecutive multiples are one number
        {1e20, 9e20},                                          // whole-number texts would overflow
        {-1.7e308, 1.7e308},                                   // the span overflows
        {-levelScaleLimit * 2, 0}, {0, levelScaleLimit * 2}};
    for (const auto& [lo, hi] : refused)
        EXPECT_TRUE(levelScaleSteps(lo, hi).levels.empty()) << lo << " .. " << hi;
    EXPECT_FALSE(levelScaleSteps(-levelScaleLimit, levelScaleLimit).levels.empty());
    EXPECT_LE(levelScaleSteps(-levelScaleLimit, levelScaleLimit).levels.size(), 11u);
}
