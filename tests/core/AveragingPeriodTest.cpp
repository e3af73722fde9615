#include "core/AveragingPeriod.h"
#include "core/FFTParameter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace snv;

namespace {

struct PeriodCase {
    const char* why;
    double dt;
    bool usable;
};

class AveragingPeriod : public ::testing::TestWithParam<PeriodCase> {};

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

} // namespace

TEST_P(AveragingPeriod, UsableAtSomeRateOfTheComputation)
{
    const PeriodCase c = GetParam();
    EXPECT_EQ(isUsableAveragingPeriod(c.dt), c.usable) << c.why;
    EXPECT_EQ(averagingPeriodProblem(c.dt).empty(), c.usable) << c.why;
}

// The whole-sample cases are worked by hand: dt = k / fs for whole k and a
// whole rate fs from 12000 to 999999 Hz.
INSTANTIATE_TEST_SUITE_P(
    Periods, AveragingPeriod,
    ::testing::Values(PeriodCase{"the default", 0.1, true}, PeriodCase{"one millisecond", 0.001, true},
                      PeriodCase{"the longest", 1e6, true}, PeriodCase{"beyond the longest", 1000001, false},
                      PeriodCase{"zero", 0, false}, PeriodCase{"negative", -0.1, false},
                      PeriodCase{"NaN", notANumber, false}, PeriodCase{"infinite", infinite, false},
                      PeriodCase{"the smallest denormal", 5e-324, false}, PeriodCase{"1e-300", 1e-300, false},
                      // 24 samples at 48 kHz, 1 at 100 kHz, 1 at 50 kHz, 1 at 999999 Hz.
                      PeriodCase{"0.5 ms", 0.0005, true}, PeriodCase{"10 us", 1e-5, true},
                      PeriodCase{"20 us", 2e-5, true}, PeriodCase{"one sample at the top rate", 1.0 / 999999, true},
                      // 14 samples at 20 kHz (7 at 10 kHz is below the table).
                      PeriodCase{"0.7 ms", 0.0007, true},
                      // 2 samples at 23998 Hz; 1 sample would be 11999 Hz.
                      PeriodCase{"1/11999 s", 1.0 / 11999, true},
                      // One sample needs 1 MHz, above the table.
                      PeriodCase{"1 us", 1e-6, false},
                      // 999 / 0.000999 s is 1 MHz and 999 divides no smaller count.
                      PeriodCase{"0.999 ms", 0.000999, false},
                      // 0.00012345 = 2469 / 2e7: the count would be a multiple of 2469.
                      PeriodCase{"0.12345 ms", 0.00012345, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AveragingPeriodRates, TheRangeIsThatOfTheFFTTable)
{
    EXPECT_NE(TFFTParameter::FFTlength(lowestComputedRate), 0);
    EXPECT_EQ(TFFTParameter::FFTlength(lowestComputedRate - 1), 0);
    EXPECT_NE(TFFTParameter::FFTlength(highestComputedRate), 0);
    EXPECT_EQ(TFFTParameter::FFTlength(highestComputedRate + 1), 0);
}

TEST(AveragingPeriodRates, AtOneRate)
{
    EXPECT_TRUE(averagingPeriodFitsRate(0.0005, 48000));  // 24 samples
    EXPECT_FALSE(averagingPeriodFitsRate(0.0005, 44100)); // 22.05 samples, off the millisecond grid
    EXPECT_TRUE(averagingPeriodFitsRate(0.1, 44100));
    EXPECT_FALSE(averagingPeriodFitsRate(1e-5, 48000));   // less than one sample
    EXPECT_FALSE(averagingPeriodFitsRate(2e6, 48000));
    EXPECT_FALSE(averagingPeriodFitsRate(notANumber, 48000));
}

TEST(AveragingPeriodRates, TheProblemSaysWhy)
{
    EXPECT_EQ(averagingPeriodProblem(0.000999),
              "a period of 0.000999 s is below 1 ms and no whole number of samples at any sampling rate");
    EXPECT_EQ(averagingPeriodProblem(-1), "a period of -1 s is not a positive number of seconds");
    EXPECT_EQ(averagingPeriodProblem(2e6), "a period of 2000000 s is longer than 1000000 s");
}
