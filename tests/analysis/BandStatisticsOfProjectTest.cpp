/*
 * Builds a one-hydrophone project from two calibrated files of random levels, with some levels
 * missing and all others rounded to quarter decibels so that ties occur. The periods that the
 * level maps return for a selection are then run through the band statistics. The results must
 * match the band percentiles of the project's own statistics over the same selection and
 * weighting.
 */
#include "analysis/BandStatistics.h"
#include "recordings/RecorderFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace snv;
using namespace snv::test;

// The band levels of a selection as the band windows receive them give the
// same band statistics as the project's own statistics of that selection.
TEST(BandStatisticsOfProject, SameAsTheProjectStatisticsOfTheSelection)
{
    THydrophones project;
    // A fixed seed keeps the levels, and therefore any failure, repeatable.
    std::mt19937 random(21);
    std::normal_distribution<double> level(-60, 8);
    for (int f = 0; f < 2; ++f) {
        auto file = constantFile("H1", T0(f * 400.0), 1, 400, -50, std::vector<double>(6, 0.0));
        for (auto& row : file->spectrum)
            for (double& v : row)
                v = random() % 13 == 0 ? missing : std::round(level(random) * 4) / 4; // ties
        addCalibrated(project, std::move(file));
    }
    project[0].calibration.actualLevel = 160; // levels 100 dB above the stored ones
    project[0].calibration.wavFileLevel = 0;
    const TTimeRange selection(T0(123.5), T0(711));
    TWeighting linear;
    linear.linear = true;

    TLevelMaps maps;
    project.levelsMapsWithTimeRange(selection, linear, maps, {}, nullptr, nullptr);
    const std::vector<TLeqLpkSEL>& periods = maps.at("H1");
    const TBandStatistics got = computeBandStatistics(periods, bandWeights(project[0].bands, linear));
    const auto expected = project.levelsWithTimeRange(selection, linear, {}, {}, nullptr, nullptr);
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(got.bands.size(), expected[0].bandPercentiles.size());
    for (std::size_t b = 0; b < got.bands.size(); ++b)
        for (TPercentile p : allPercentiles) {
            SCOPED_TRACE(testing::Message() << "band " << b << " statistic " << ord(p));
            const double want = expected[0].bandPercentiles[b][static_cast<std::size_t>(ord(p))];
            const double have = got.bands[b][static_cast<std::size_t>(ord(p))];
            // Leq comes from summing, and the two paths may differ in the last bits; the other
            // statistics are picked levels and must match exactly.
            if (p == TPercentile::Leq)
                EXPECT_NEAR(have, want, 1e-9);
            else
                EXPECT_EQ(have, want);
        }
    // Stored levels near -60 raised by 100 dB must come out positive, which shows that the
    // calibration reached the periods.
    EXPECT_GT(got.minLev, 0);
}
