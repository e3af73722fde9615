#include "core/DoubleList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace snv;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double doubleListInf = std::numeric_limits<double>::infinity();

TDoubleList oneToHundred()
{
    TDoubleList list;
    for (int i = 1; i <= 100; ++i)
        list.add(i);
    return list;
}

TEventSettings trigger(double threshold, double slope, TTriggerSlope direction)
{
    TEventSettings s;
    s.threshold = threshold;
    s.slopeThreshold = slope;
    s.triggerSlope = direction;
    return s;
}

} // namespace

TEST(DoubleList, EmptyListGivesNaNEverywhere)
{
    TDoubleList list;
    for (double v : list.percentiles())
        EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(std::isnan(list.max()));
    EXPECT_TRUE(std::isnan(list.min()));
    EXPECT_TRUE(std::isnan(list.LeqAverage()));
    EXPECT_TRUE(std::isnan(list.percentile(50.0)));
    EXPECT_TRUE(list.eventIndices(trigger(0, 0, TTriggerSlope::Rising)).empty());
}

TEST(DoubleList, PercentilesOfOneToHundred)
{
    TDoubleList list = oneToHundred();
    std::shuffle(&list[0], &list[0] + 100, std::mt19937(7));
    const TPercentileResult r = list.percentiles();
    EXPECT_EQ(r[ord(TPercentile::L1)], 100);
    EXPECT_EQ(r[ord(TPercentile::L5)], 96);
    EXPECT_EQ(r[ord(TPercentile::L10)], 91);
    EXPECT_EQ(r[ord(TPercentile::L50)], 51);
    EXPECT_EQ(r[ord(TPercentile::L90)], 11);
    EXPECT_EQ(r[ord(TPercentile::L95)], 6);
    EXPECT_EQ(r[ord(TPercentile::L99)], 2);
    EXPECT_EQ(r[ord(TPercentile::MaxLeq)], 100);
    EXPECT_EQ(r[ord(TPercentile::MinLeq)], 1);
    // Energy mean of 1..100 dB: 10 log10(sum 10^(i/10) / 100), a geometric series.
    const double q = std::pow(10.0, 0.1);
    EXPECT_NEAR(r[ord(TPercentile::Leq)], 10 * std::log10(q * (std::pow(q, 100) - 1) / (q - 1) / 100), 1e-9);
    // percentiles leaves the list sorted.
    for (std::size_t i = 0; i < list.count(); ++i)
        EXPECT_EQ(list[i], static_cast<double>(i + 1));
}

TEST(DoubleList, ShortListIndexIsRoundedNotClamped)
{
    TDoubleList list;
    for (int i = 0; i < 10; ++i)
        list.add(10 * i);
    const TPercentileResult r = list.percentiles();
    EXPECT_TRUE(std::isnan(r[ord(TPercentile::L1)]));  // index 9.9 -> 10
    EXPECT_TRUE(std::isnan(r[ord(TPercentile::L5)]));  // index 9.5 -> 10 (halves to even)
    EXPECT_EQ(r[ord(TPercentile::L10)], 90);           // index 9
    EXPECT_EQ(r[ord(TPercentile::L50)], 50);           // index 5
    EXPECT_EQ(r[ord(TPercentile::L95)], 0);            // index 0.5 -> 0
    EXPECT_EQ(r[ord(TPercentile::L99)], 0);            // index 0.1 -> 0

    // Fifty values: L1 index 49.5 rounds to 50, outside the list.
    TDoubleList fifty;
    for (int i = 0; i < 50; ++i)
        fifty.add(i);
    fifty.sort();
    EXPECT_TRUE(std::isnan(fifty.percentile(TPercentile::L1)));
    EXPECT_EQ(fifty.percentile(2.5), 49); // index 48.75 -> 49
    EXPECT_TRUE(std::isnan(fifty.percentile(-1.0)));
    EXPECT_EQ(fifty.percentile(101.0), 0); // index -0.5 -> 0
    EXPECT_TRUE(std::isnan(fifty.percentile(102.0)));
    EXPECT_TRUE(std::isnan(fifty.percentile(NaN)));
}

TEST(DoubleList, PercentileByNumberReadsThePresentOrder)
{
    TDoubleList list(std::vector<double>{5, 4, 3, 2, 1});
    EXPECT_EQ(list.percentile(50.0), 3);                 // index 2.5 -> 2
    EXPECT_EQ(list.percentile(TPercentile::L90), 5);     // index 0.5 -> 0, unsorted
    EXPECT_EQ(list[0], 5);
    EXPECT_EQ(list.percentile(TPercentile::MaxLeq), 5);  // max sorts
    EXPECT_EQ(list[0], 1);
}

TEST(DoubleList, LeqAverageIsTheEnergyMean)
{
    TDoubleList list(std::vector<double>{60, 70});
    EXPECT_NEAR(list.LeqAverage(), 10 * std::log10((1e6 + 1e7) / 2), 1e-12);
    EXPECT_NEAR(list.LeqAverage(), 67.4036, 1e-4);
    EXPECT_EQ(list[0], 60); // not sorted
    TDoubleList same(std::vector<double>(7, 83.5));
    EXPECT_NEAR(same.LeqAverage(), 83.5, 1e-12);
}

TEST(DoubleList, NaNSortsFirst)
{
    TDoubleList list(std::vector<double>{3, NaN, -doubleListInf, 1, NaN, 2, doubleListInf});
    list.sort();
    EXPECT_TRUE(std::isnan(list[0]));
    EXPECT_TRUE(std::isnan(list[1]));
    EXPECT_EQ(list[2], -doubleListInf);
    EXPECT_EQ(list[3], 1);
    EXPECT_EQ(list[4], 2);
    EXPECT_EQ(list[5], 3);
    EXPECT_EQ(list[6], doubleListInf);
    EXPECT_TRUE(list.isSorted());
    EXPECT_EQ(list.max(), doubleListInf);
    EXPECT_TRUE(std::isnan(list.min()));
    EXPECT_TRUE(std::isnan(list.LeqAverage()));
}

TEST(DoubleList, NaNCountsInPercentilesAndLeavesHighOnesReal)
{
    // 100 levels 1..100 and 20 missing ones: indices run over 120 entries,
    // the 20 NaN taking the lowest places.
    TDoubleList list = oneToHundred();
    for (int i = 0; i < 20; ++i)
        list.add(NaN);
    std::shuffle(&list[0], &list[0] + list.count(), std::mt19937(3));
    const TPercentileResult r = list.percentiles();
    EXPECT_EQ(r[ord(TPercentile::MaxLeq)], 100);
    EXPECT_EQ(r[ord(TPercentile::L1)], 100);           // index Round(118.8) = 119
    EXPECT_EQ(r[ord(TPercentile::L50)], 41);           // index 60
    EXPECT_TRUE(std::isnan(r[ord(TPercentile::L90)])); // index 12
    EXPECT_TRUE(std::isnan(r[ord(TPercentile::MinLeq)]));
    EXPECT_TRUE(std::isnan(r[ord(TPercentile::Leq)]));
    EXPECT_TRUE(list.isSorted());
}

TEST(DoubleList, SortedWithNaNIsRecognised)
{
    EXPECT_TRUE(TDoubleList().isSorted());
    EXPECT_TRUE(TDoubleList(std::vector<double>{NaN, NaN}).isSorted());
    EXPECT_TRUE(TDoubleList(std::vector<double>{NaN, 1, 1, 2}).isSorted());
    EXPECT_FALSE(TDoubleList(std::vector<double>{1, NaN, 2}).isSorted());
    EXPECT_FALSE(TDoubleList(std::vector<double>{NaN, 2, 1}).isSorted());
    EXPECT_FALSE(TDoubleList(std::vector<double>{1, 2, NaN}).isSorted());
}

TEST(DoubleList, EventIndices)
{
    struct Case {
        std::vector<double> values;
        TTriggerSlope slope;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {{119, 126}, TTriggerSlope::Rising, {1}},
        {{119, 125}, TTriggerSlope::Rising, {}},  // 125 is not above 125
        {{120, 130}, TTriggerSlope::Rising, {}},  // 120 is not below 120
        {{121, 114}, TTriggerSlope::Falling, {1}},
        {{121, 115}, TTriggerSlope::Falling, {}},
        {{120, 100}, TTriggerSlope::Falling, {}},
        {{100, 130, 100, 140, 119, NaN, 130}, TTriggerSlope::Rising, {1, 3}},
        {{130, 100, 130, 110, NaN, 100}, TTriggerSlope::Falling, {1, 3}},
        {{100}, TTriggerSlope::Rising, {}},
    };
    for (const Case& c : cases) {
        TDoubleList list(c.values);
        EXPECT_EQ(list.eventIndices(trigger(120, 5, c.slope)), c.expected);
    }
    TDoubleList leq(std::vector<double>{60, 75, 60, 80});
    EXPECT_EQ(leq.eventIndices(trigger(70, 0, TTriggerSlope::Rising)), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(leq[1], 75); // not sorted
}

TEST(Percentile, NamesNumbersAndCurveStyles)
{
    const char* water[] = {"RMS", "Max RMS", "Min RMS", "99%", "95%", "90%", "50%", "10%", "5%", "1%"};
    const char* air[] = {"Leq", "Max Leq", "Min Leq", "L1", "L5", "L10", "L50", "L90", "L95", "L99"};
    const int numbers[] = {-1, -1, -1, 1, 5, 10, 50, 90, 95, 99};
    for (TPercentile p : allPercentiles) {
        EXPECT_EQ(percentileName(p, TMedium::Water), water[ord(p)]);
        EXPECT_EQ(percentileName(p, TMedium::Air), air[ord(p)]);
        EXPECT_EQ(percentileName(p, static_cast<TMedium>(2)), "");
        EXPECT_EQ(percentileNumber(p), numbers[ord(p)]);
    }

    const TPercentile order[] = {TPercentile::L1, TPercentile::L5, TPercentile::L50,
                                 TPercentile::L95, TPercentile::L99, TPercentile::Leq};
    const TPenStyle styles[] = {TPenStyle::Dot, TPenStyle::Dash, TPenStyle::Solid,
                                TPenStyle::Dash, TPenStyle::Dot, TPenStyle::Solid};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(percentileColours[i].first, order[i]);
        EXPECT_EQ(percentileColours[i].second, i < 5 ? 0xFF1C355Eu : 0xFFFF595Au);
        EXPECT_EQ(percentilePenStyles[i].first, order[i]);
        EXPECT_EQ(percentilePenStyles[i].second, styles[i]);
    }

    TPercentiles set{TPercentile::L1, TPercentile::Leq};
    EXPECT_TRUE(set.contains(TPercentile::L1));
    EXPECT_FALSE(set.contains(TPercentile::L99));
    set.exclude(TPercentile::L1);
    set.include(TPercentile::L99);
    EXPECT_EQ(set, (TPercentiles{TPercentile::Leq, TPercentile::L99}));
}

TEST(DoubleList, LongListsSortLikeAComparisonSort)
{
    // Long enough for the radix sort, with the awkward values mixed in:
    // negatives, both zeros, subnormals, infinities, NaN and many duplicates.
    std::mt19937_64 rng(11);
    std::normal_distribution<double> level(95, 20);
    std::uniform_int_distribution<int> pick(0, 19);
    const double special[] = {0.0, -0.0, doubleListInf, -doubleListInf, NaN, 4.9e-324, -4.9e-324, 1e308, -1e308, 120.0};
    for (std::size_t n : {600u, 5000u, 100000u}) {
        std::vector<double> values(n);
        for (double& x : values) {
            const int k = pick(rng);
            x = k < 10 ? special[k] : (k < 15 ? std::round(level(rng)) : level(rng));
        }
        std::vector<double> expected = values;
        std::stable_sort(expected.begin(), expected.end(), [](double a, double b) {
            return std::isnan(a) ? !std::isnan(b) : (!std::isnan(b) && a < b);
        });
        TDoubleList list(values);
        list.sort();
        ASSERT_EQ(list.count(), n);
        for (std::size_t i = 0; i < n; ++i) {
            if (std::isnan(expected[i]))
                ASSERT_TRUE(std::isnan(list[i])) << i;
            else
                ASSERT_EQ(list[i], expected[i]) << i; // -0.0 == 0.0
        }
        EXPECT_TRUE(list.isSorted());
    }
}
