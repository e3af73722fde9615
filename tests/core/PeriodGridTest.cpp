// The period grid: period k's start and the period holding a time, both ways
// and in agreement, at every period length a user can set.

#include "core/Helper.h"
#include "core/PeriodGrid.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace snv;

namespace {

constexpr double periodGridNaN = std::numeric_limits<double>::quiet_NaN();

TDateTime start() { return encodeDateTime({2023, 3, 26, 1, 59, 58, 250}); }

// A period length as typed, with its exact value in microseconds.
struct PeriodLength {
    double dt;
    std::int64_t micros;
};

constexpr PeriodLength periodLengths[] = {
    {0.001, 1000},       {0.05, 50000},     {0.1, 100000},     {0.125, 125000},
    {0.2, 200000},       {0.3, 300000},     {0.333333, 333333}, {0.5, 500000},
    {1, 1000000},        {60, 60000000},    {3600, 3600000000},
};

constexpr std::int64_t periodStep = test::sanitizerStride;
constexpr std::int64_t periodsPerLength = 1000000;

// The start of period k in milliseconds after the grid's start, worked out in
// whole microseconds: k dt rounded to the millisecond, halves to even.  A
// half millisecond exactly (k dt ending in 500 microseconds) goes to either
// neighbour, as the binary value of the typed period decides; tie is set then.
std::int64_t exactStart(std::int64_t k, std::int64_t micros, bool& tie)
{
    const std::int64_t us = k * micros;
    std::int64_t ms = us / 1000;
    std::int64_t rest = us % 1000;
    if (rest < 0) {
        rest += 1000;
        --ms;
    }
    tie = rest == 500;
    if (rest > 500 || (tie && ms % 2 != 0))
        ++ms;
    return ms;
}

} // namespace

// Every function that turns a time into a period or a period into a time on
// the grid, over a million periods of each length: the start, the middle and
// the last millisecond of period k all lie in period k, and k starts where
// the exact arithmetic and indexToOverallTime put it.
//   startOf, timeOf              period -> time
//   periodAt, periodAtTime       time -> the period holding it
//   firstPeriodFrom              time -> the first period starting there or later
//   periodsUntil                 time -> whole periods before it
//   nearestPeriodStart           time -> the nearest period boundary
//   THelper::indexToOverallTime  period -> time
TEST(PeriodGrid, EveryPeriodOfEveryLengthMapsBothWays)
{
    const std::int64_t s = dateTimeToMillis(start());
    for (const PeriodLength& p : periodLengths) {
        SCOPED_TRACE(testing::Message() << "dt = " << p.dt);
        const TPeriodGrid grid(start(), p.dt);
        ASSERT_TRUE(grid.usable());
        bool tie = false;
        std::int64_t next = grid.startOf(0);
        ASSERT_EQ(next, s);
        for (std::int64_t k = 0; k < periodsPerLength; k += periodStep) {
            const std::int64_t first = periodStep == 1 ? next : grid.startOf(k);
            next = grid.startOf(k + 1);
            const std::int64_t expected = exactStart(k, p.micros, tie);
            if (tie)
                ASSERT_LE(std::llabs(first - s - expected), 1) << k;
            else
                ASSERT_EQ(first - s, expected) << k;
            ASSERT_LT(first, next) << k;
            const std::int64_t middle = first + (next - first) / 2;
            const std::int64_t last = next - 1;
            ASSERT_EQ(grid.periodAt(first), k);
            ASSERT_EQ(grid.periodAt(middle), k);
            ASSERT_EQ(grid.periodsUntil(last), k); // the periods before k's last millisecond
            ASSERT_EQ(grid.firstPeriodFrom(first), k);
            ASSERT_EQ(grid.nearestPeriodStart(static_cast<double>(first) + 0.25), k);
            if (k % 97 == 0) { // the date-time conversions cost more
                const TDateTime at = grid.timeOf(k);
                ASSERT_EQ(at, THelper::indexToOverallTime(k, p.dt, start())) << k;
                ASSERT_EQ(grid.periodAtTime(at), k);
                ASSERT_EQ(grid.periodAtTime(millisToDateTime(last)), k);
            }
        }
    }
}

// The cases the issue met, worked by hand: at 0.1 s, 0.3 s / 0.1 s is a
// hair below 3, yet 300 ms is the start of period 3.
TEST(PeriodGrid, HandWorkedPeriodsAtAwkwardLengths)
{
    struct Case {
        double dt;
        std::int64_t t; // ms after the start
        std::int64_t period;
    };
    const Case cases[] = {
        {0.1, 300, 3},     {0.1, 299, 2},     {0.1, 600, 6},       {0.1, 700, 7},   {0.1, 900, 9},
        {0.3, 900, 3},     {0.3, 899, 2},     {0.125, 375, 3},     {0.125, 374, 2}, {0.333333, 1000, 3},
        {0.333333, 999, 2}, {0.333333, 333, 1}, {1.0 / 3.0, 1000, 3}, {60, 59999, 0},  {60, 60000, 1},
        {0.1, -1, -1},     {0.1, -100, -1},   {0.1, -101, -2},
    };
    for (const Case& c : cases) {
        const TPeriodGrid grid = TPeriodGrid::fromMillis(1000000, c.dt);
        EXPECT_EQ(grid.periodAt(1000000 + c.t), c.period) << c.dt << " s at " << c.t << " ms";
    }
    // 0.333333 s: periods 1, 2, 3 start 333, 667 and 1000 ms in.
    const TPeriodGrid third = TPeriodGrid::fromMillis(0, 0.333333);
    EXPECT_EQ(third.startOf(1), 333);
    EXPECT_EQ(third.startOf(2), 667);
    EXPECT_EQ(third.startOf(3), 1000);
}

TEST(PeriodGrid, NearestPeriodStartRoundsHalvesToTheEvenPeriod)
{
    const TPeriodGrid grid = TPeriodGrid::fromMillis(0, 0.01);
    EXPECT_EQ(grid.nearestPeriodStart(2000), 200);
    EXPECT_EQ(grid.nearestPeriodStart(2020), 202);
    EXPECT_EQ(grid.nearestPeriodStart(2004.9), 200);
    EXPECT_EQ(grid.nearestPeriodStart(2005.1), 201);
    EXPECT_EQ(grid.nearestPeriodStart(35), 4); // 3.5 periods: the even one
    EXPECT_EQ(grid.nearestPeriodStart(45), 4);
    EXPECT_EQ(grid.nearestPeriodStart(-15), -2);
}

TEST(PeriodGrid, UnusableGridsAndTimesBeyondReason)
{
    for (const TPeriodGrid& grid : {TPeriodGrid(), TPeriodGrid(start(), 0), TPeriodGrid(start(), -1),
                                    TPeriodGrid(start(), periodGridNaN), TPeriodGrid(periodGridNaN, 0.1)}) {
        EXPECT_FALSE(grid.usable());
        EXPECT_EQ(grid.startOf(3), TPeriodGrid::noTime);
        EXPECT_TRUE(std::isnan(grid.timeOf(3)));
        EXPECT_EQ(grid.periodAt(12345), 0);
        EXPECT_EQ(grid.periodsUntil(12345), 0);
    }
    // A corrupt period far beyond any date: no overflow, and the answers
    // stay at the last period with a time.
    const TPeriodGrid huge(start(), 1e300);
    EXPECT_EQ(huge.startOf(2), TPeriodGrid::noTime);
    EXPECT_EQ(huge.periodAt(dateTimeToMillis(start()) + 5), 0);
    const TPeriodGrid grid(start(), 0.1);
    const std::int64_t far = grid.periodAt(std::numeric_limits<std::int64_t>::max());
    EXPECT_NE(grid.startOf(far), TPeriodGrid::noTime);
    EXPECT_EQ(grid.periodAt(std::numeric_limits<std::int64_t>::min() + 1), -far);
    // Periods shorter than a millisecond share their starts; a time still
    // finds the last period that starts by it, without a long search.
    const TPeriodGrid fine = TPeriodGrid::fromMillis(0, 1e-5);
    EXPECT_EQ(fine.periodAt(1), 149); // periods 51 ... 149 start at 1 ms, 150 at 2 ms (halves to even)
    for (const std::int64_t t : {std::int64_t{7}, std::int64_t{1000000}, std::int64_t{86400000}}) {
        const std::int64_t k = fine.periodAt(t);
        EXPECT_LE(fine.startOf(k), t);
        EXPECT_GT(fine.startOf(k + 1), t);
    }
}

// indexToOverallTime and the grid number the periods alike, 0 the first.
TEST(PeriodGrid, PeriodTimesAreThoseOfIndexToOverallTime)
{
    for (const double dt : {0.125, 0.1, 0.3, 1.0 / 3.0, 0.5, 1.0, 2.5, 60.0}) {
        SCOPED_TRACE(dt);
        const TPeriodGrid grid(start(), dt);
        for (std::int64_t ind = -6; ind < 1999999; ind += ind < 999 ? 1 : 997)
            ASSERT_EQ(grid.startOf(ind), dateTimeToMillis(THelper::indexToOverallTime(ind, dt, start()))) << ind;
    }
}
