/*
 * Checks energiesOfLevels, which turns decibel levels plus an offset into energies 10^((level +
 * offset)/10). Its results are compared with std::pow and with the scalar energyOfLevel over
 * random and extreme levels. The tests then check how it handles NaN and infinite levels, and that
 * float input gives exactly what the same values widened to double give.
 */
#include "recordings/LevelEnergy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace snv;

namespace {

// Distance in units of the last place of the reference.
double ulpsApart(double value, double reference)
{
    if (value == reference)
        return 0;
    // The ulp is measured upward from the reference, so a value one representable step above the
    // reference gives exactly 1.
    const double ulp = std::nextafter(reference, std::numeric_limits<double>::infinity()) - reference;
    return std::fabs(value - reference) / ulp;
}

} // namespace

TEST(LevelEnergy, EnergiesAreTenToTheLevelOverTen)
{
    std::vector<double> levels;
    // A fixed seed keeps the level sequence, and so any failure, repeatable.
    std::mt19937 random(9);
    std::uniform_real_distribution<double> level(-3000, 3000);
    for (int i = 0; i < 100000; ++i)
        levels.push_back(i % 2 ? level(random) : level(random) / 20); // also many ordinary levels
    // With offset 12.5, 3100 gives 10^311.25, which overflows to infinity. -3300 gives 10^-328.75,
    // below the smallest subnormal, so 0. -3100 gives about 1.8e-309, a subnormal. 3010 gives
    // 10^302.25, still finite.
    for (double special : {0.0, -0.0, 60.0, 3010.0, 3100.0, -3100.0, -3300.0})
        levels.push_back(special);
    std::vector<double> energies(levels.size());
    const double offset = 12.5;
    energiesOfLevels(levels, offset, energies);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double reference = std::pow(10.0, (levels[i] + offset) / 10);
        if (std::isinf(reference)) {
            EXPECT_EQ(energies[i], reference) << levels[i];
            continue;
        }
        // Results this small are subnormal and carry too few significant bits for a relative
        // bound, so they are held to an absolute bound of 1e-290 instead.
        if (reference < 1e-290) {
            EXPECT_NEAR(energies[i], reference, 1e-290) << levels[i];
            continue;
        }
        // Within the rounding of the level's own scaling (a few ulps at most).
        EXPECT_LE(std::fabs(energies[i] - reference) / reference, 1e-15 * (1 + std::fabs(levels[i] + offset) / 10))
            << levels[i];
        // The relative bound above grows with the exponent: level 300 with offset 12.5 allows
        // 1e-15 × 32.25. In addition, the vector path must land within one ulp of the scalar
        // energyOfLevel.
        EXPECT_LE(ulpsApart(energies[i], energyOfLevel(levels[i] + offset)), 1) << levels[i];
    }
}

TEST(LevelEnergy, MissingAndInfiniteLevels)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> levels{std::numeric_limits<double>::quiet_NaN(), inf, -inf, 10, 20, 30, 40, 50};
    std::vector<double> energies(levels.size());
    energiesOfLevels(levels, 0, energies);
    // Only entries 0 to 2 and 7 are checked. NaN stays NaN, +inf gives infinite energy, -inf gives
    // 0, and 50 dB at offset 0 gives 1e5.
    EXPECT_TRUE(std::isnan(energies[0]));
    EXPECT_EQ(energies[1], inf);
    EXPECT_EQ(energies[2], 0);
    EXPECT_NEAR(energies[7], 1e5, 1e-9);
}

// Singles are taken as the doubles they are: the same energies as the
// double path gives for the widened levels, NaN and infinities included.
TEST(LevelEnergy, SinglesGiveTheEnergiesOfTheirDoubles)
{
    std::vector<float> singles;
    std::mt19937 random(4);
    std::uniform_real_distribution<float> level(-300, 300);
    for (int i = 0; i < 10003; ++i)
        singles.push_back(level(random));
    singles.push_back(std::numeric_limits<float>::quiet_NaN());
    singles.push_back(std::numeric_limits<float>::infinity());
    singles.push_back(-std::numeric_limits<float>::infinity());
    // The widened copy holds the same values, so both calls must agree bit for bit.
    const std::vector<double> doubles(singles.begin(), singles.end());
    std::vector<double> fromSingles(singles.size());
    std::vector<double> fromDoubles(singles.size());
    energiesOfLevels(std::span<const float>(singles), 7.25, fromSingles);
    energiesOfLevels(std::span<const double>(doubles), 7.25, fromDoubles);
    for (std::size_t i = 0; i < singles.size(); ++i) {
        // NaN never compares equal, so NaN results are matched with isnan; every other result must
        // be identical.
        if (std::isnan(fromDoubles[i]))
            EXPECT_TRUE(std::isnan(fromSingles[i])) << i;
        else
            EXPECT_EQ(fromSingles[i], fromDoubles[i]) << i;
    }
}
