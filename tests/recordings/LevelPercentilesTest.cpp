/*
 * Checks levelPercentiles, which is given a copy of the levels and their summed energy, against
 * the percentiles TDoubleList computes by sorting the whole list. The lists tried are random,
 * stepped, NaN-holding, infinite and constant, over many sizes. A ten-value list pins exact
 * results.
 */
#include "core/DoubleList.h"
#include "recordings/LevelPercentiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace snv;

namespace {

constexpr double levelPercentilesMissing = std::numeric_limits<double>::quiet_NaN();
constexpr double levelPercentilesInf = std::numeric_limits<double>::infinity();

// Sums 10^(v/10) over the levels. A single NaN makes the sum NaN, and a single +inf makes it
// infinite.
double energyOf(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += std::pow(10.0, 0.1 * v);
    return sum;
}

void expectSameStatistics(std::vector<double> values)
{
    TDoubleList list(values);
    const TPercentileResult expected = list.percentiles();
    // levelPercentiles takes a non-const vector, so it is given a copy and values stays intact for
    // the reference and for energyOf.
    std::vector<double> scratch = values;
    const TPercentileResult got = levelPercentiles(scratch, energyOf(values));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // NaN entries match by isnan. Entry 0, when finite, may differ by up to 1e-9; every other
        // entry, infinities included, must match exactly.
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << got[i];
        else if (i == 0 && std::isfinite(expected[i]))
            EXPECT_NEAR(got[i], expected[i], 1e-9);
        else
            EXPECT_EQ(got[i], expected[i]);
    }
}

} // namespace

TEST(LevelPercentiles, SameStatisticsAsSortingTheWholeList)
{
    std::mt19937 random(5);
    std::normal_distribution<double> level(90, 15);
    std::uniform_int_distribution<int> coarse(40, 45);
    // Besides empty and tiny lists, neighbouring sizes such as 9 and 10, 50 and 51, and 4095 and
    // 4096 put boundaries on both sides; 200001 is the large odd case.
    const std::size_t sizes[] = {0, 1, 2, 9, 10, 50, 51, 101, 4095, 4096, 20000, 200001};
    for (std::size_t n : sizes) {
        SCOPED_TRACE(n);
        std::vector<double> smooth(n), steps(n), withNaN(n);
        for (std::size_t i = 0; i < n; ++i) {
            smooth[i] = level(random);
            steps[i] = coarse(random); // many equal values
            // Indices 3, 20, 37 and so on, every 17th, are missing.
            withNaN[i] = i % 17 == 3 ? levelPercentilesMissing : level(random);
        }
        expectSameStatistics(smooth);
        expectSameStatistics(steps);
        expectSameStatistics(withNaN);
    }
    // One value apart from a crowd, infinities, a constant list.
    std::vector<double> crowd(30000, 50.0);
    crowd[123] = 140;
    expectSameStatistics(crowd);
    std::vector<double> infinite(10000);
    for (std::size_t i = 0; i < infinite.size(); ++i)
        infinite[i] = i % 100 == 0 ? -levelPercentilesInf : i % 101 == 0 ? levelPercentilesInf : level(random);
    expectSameStatistics(infinite);
    // A constant list makes every percentile the same value, 61.5.
    expectSameStatistics(std::vector<double>(5000, 61.5));
}

TEST(LevelPercentiles, TenValuesLeaveTheHighestPercentilesOutside)
{
    // Percentiles are read from the top: L10 is the highest value, L50 is the sixth highest (6)
    // and L99 is the lowest, while L1 and L5 are NaN.
    std::vector<double> values{5, 3, 9, 1, 7, 2, 8, 4, 10, 6};
    const TPercentileResult r = levelPercentiles(values, energyOf(values));
    EXPECT_TRUE(std::isnan(r[ord(TPercentile::L1)]));
    EXPECT_TRUE(std::isnan(r[ord(TPercentile::L5)]));
    EXPECT_EQ(r[ord(TPercentile::L10)], 10);
    EXPECT_EQ(r[ord(TPercentile::L50)], 6);
    EXPECT_EQ(r[ord(TPercentile::L99)], 1);
    EXPECT_EQ(r[ord(TPercentile::MaxLeq)], 10);
    EXPECT_EQ(r[ord(TPercentile::MinLeq)], 1);
}
