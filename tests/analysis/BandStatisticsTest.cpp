/*
 * Checks the band statistics against a plain reference that adds each band's weight to its finite
 * levels, sorts them in a list and takes the list's percentiles. The levels tested are random,
 * tied, extreme and partly missing, and the workers vary in number. The density grid is checked
 * against direct counts of levels in 1 dB bins, divided by the count of all levels. Other cases
 * cover bands without levels, cancelling, and the chart helpers that turn the statistics into a
 * level axis, a density image and a colour bar.
 */
#include "BandFixtures.h"
#include "analysis/BandStatistics.h"
#include "analysis/BandStatisticsChart.h"
#include "core/DoubleList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace snv;
using snv::test::missingLevel;
using snv::test::periodsOf;

namespace {

constexpr double bandStatisticsInf = std::numeric_limits<double>::infinity();

// The band statistics by sorting a list per band, as the level lists do.
std::vector<TPercentileResult> naiveStatistics(const std::vector<std::vector<double>>& levels,
                                               const std::vector<double>& weights)
{
    // There is one list per weight, so bands beyond the weights are ignored, and a row shorter
    // than the weights leaves the remaining lists untouched.
    std::vector<TDoubleList> lists(weights.size());
    for (const auto& row : levels)
        for (std::size_t b = 0; b < weights.size() && b < row.size(); ++b)
            if (std::isfinite(row[b]))
                lists[b].add(row[b] + weights[b]);
    std::vector<TPercentileResult> out;
    for (TDoubleList& list : lists) {
        TPercentileResult r;
        // A band with no levels keeps the missing level in every statistic.
        r.fill(missingLevel);
        if (!list.empty())
            r = list.percentiles();
        out.push_back(r);
    }
    return out;
}

void expectSameStatistics(const std::vector<std::vector<double>>& levels, const std::vector<double>& weights,
                          unsigned workers = 0)
{
    const auto periods = periodsOf(levels);
    const TBandStatistics got = computeBandStatistics(periods, weights, workers);
    const auto expected = naiveStatistics(levels, weights);
    ASSERT_EQ(got.bands.size(), expected.size());
    for (std::size_t b = 0; b < expected.size(); ++b)
        for (std::size_t s = 0; s < expected[b].size(); ++s) {
            SCOPED_TRACE(testing::Message() << "band " << b << " statistic " << s);
            // NaN statistics are compared with isnan. A finite Leq is compared within 1e-9 because
            // its summing order may differ, and every other statistic is compared exactly.
            if (std::isnan(expected[b][s]))
                EXPECT_TRUE(std::isnan(got.bands[b][s])) << got.bands[b][s];
            else if (s == static_cast<std::size_t>(ord(TPercentile::Leq)) && std::isfinite(expected[b][s]))
                EXPECT_NEAR(got.bands[b][s], expected[b][s], 1e-9);
            else
                EXPECT_EQ(got.bands[b][s], expected[b][s]);
        }
}

// Counts of each band in 1 dB bins from Floor(lowest) up to the bin of the
// highest level, over the count of all levels.
void expectNaiveDensity(const std::vector<std::vector<double>>& levels, const std::vector<double>& weights)
{
    const auto periods = periodsOf(levels);
    const TBandStatistics got = computeBandStatistics(periods, weights);
    std::vector<double> values;
    std::vector<std::size_t> bandOf;
    for (const auto& row : levels)
        for (std::size_t b = 0; b < weights.size(); ++b)
            if (std::isfinite(row[b])) {
                values.push_back(row[b] + weights[b]);
                bandOf.push_back(b);
            }
    // Bins run from Floor(lowest) to Floor(highest), so 57.8 to 124.0 gives the bins 57 to 124,
    // which is 68 bins.
    const double lo = std::floor(*std::min_element(values.begin(), values.end()));
    const double hi = std::floor(*std::max_element(values.begin(), values.end()));
    const int bins = static_cast<int>(hi - lo) + 1;
    ASSERT_EQ(got.density.lo, static_cast<int>(lo));
    ASSERT_EQ(got.density.binCount, bins);
    double largest = 0;
    for (std::size_t b = 0; b < weights.size(); ++b)
        for (int j = 0; j < bins; ++j) {
            std::size_t n = 0;
            for (std::size_t k = 0; k < values.size(); ++k)
                if (bandOf[k] == b && lo + j <= values[k] && values[k] < lo + j + 1)
                    ++n;
            // Each share is taken over the count of all levels in all bands, so the shares of the
            // whole grid add up to 1.
            const double share = static_cast<double>(n) / static_cast<double>(values.size());
            largest = std::max(largest, share);
            EXPECT_DOUBLE_EQ(got.density.at(static_cast<int>(b), j), share) << "band " << b << " bin " << j;
        }
    EXPECT_DOUBLE_EQ(got.density.maxDensity, largest);
}

std::vector<std::vector<double>> randomLevels(std::size_t periods, std::size_t bands, unsigned seed, bool coarse)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> level(90, 12);
    std::uniform_int_distribution<int> step(-3, 3);
    std::vector<std::vector<double>> levels(periods, std::vector<double>(bands));
    for (std::size_t i = 0; i < periods; ++i)
        for (std::size_t b = 0; b < bands; ++b) {
            // Coarse levels are 80 + k / 8 for k in -3 to 3, so many levels are equal and one of
            // the values is the whole decibel 80.
            double v = coarse ? 80 + step(random) * 0.125 : level(random); // ties on bucket edges
            // Every 29th cell from index 7 is missing, and every 211th cell from index 3 is
            // infinite, positive in odd periods; a cell that matches both rules stays missing.
            if ((i * bands + b) % 29 == 7)
                v = missingLevel;
            else if ((i * bands + b) % 211 == 3)
                v = (i % 2 ? bandStatisticsInf : -bandStatisticsInf);
            levels[i][b] = v;
        }
    return levels;
}

} // namespace

TEST(BandStatistics, SameAsSortingEachBandsLevels)
{
    // The fourth weight is NaN, so both paths must agree on a band whose weighted finite levels
    // are all NaN.
    const std::vector<double> weights = {0, -3.25, 12.5, std::nan("")};
    // Period counts of 0 and 1, and counts around 10, 50, 300 and 5000, run the lists from empty
    // to long.
    for (std::size_t periods : {0u, 1u, 2u, 10u, 11u, 12u, 50u, 51u, 52u, 300u, 5000u}) {
        SCOPED_TRACE(periods);
        expectSameStatistics(randomLevels(periods, 4, 3, false), weights);
        expectSameStatistics(randomLevels(periods, 4, 4, true), weights);
    }
}

TEST(BandStatistics, LevelsAroundZeroAndBucketEdges)
{
    // Floor and fraction near 0 and just below whole decibels.
    const double below = std::nextafter(0.0, -1.0);
    // Forty copies give many ties. The list mixes signed zeros, values one step below whole
    // decibels, and levels at and beyond ±500.
    const std::vector<std::vector<double>> levels = {
        {below}, {-1e-300}, {0.0}, {-0.0}, {-1.0}, {std::nextafter(-1.0, 0.0)}, {0.875}, {std::nextafter(0.875, 0.0)},
        {-499.875}, {std::nextafter(-500.0, 0.0)}, {-500.0}, {-500.125}, {499.875}, {std::nextafter(500.0, 0.0)},
        {500.0}, {2e5}, {-3e6}, {0.5}, {0.5}, {0.5}, {-0.125}};
    std::vector<std::vector<double>> many;
    for (int r = 0; r < 40; ++r)
        many.insert(many.end(), levels.begin(), levels.end());
    expectSameStatistics(many, {0});
    const auto periods = periodsOf(many);
    EXPECT_TRUE(computeBandStatistics(periods, std::vector<double>{0}).density.empty())
        << "no density beyond 500 dB";
    // Inside the window the extreme levels have their density bins.
    expectNaiveDensity({{-500.0}, {std::nextafter(500.0, 0.0)}, {0.5}}, {0});
}

TEST(BandStatistics, SharedOutBetweenThreadsGivesTheSameStatistics)
{
    // With 50000 periods of 43 bands, each of the 4 workers gets a large share. The density grid
    // must then equal the single-worker grid exactly, not just within rounding.
    const auto levels = randomLevels(50000, 43, 9, false);
    const std::vector<double> weights(43, -1.5);
    expectSameStatistics(levels, weights, 4);
    const auto periods = periodsOf(levels);
    const TBandStatistics one = computeBandStatistics(periods, weights, 1);
    const TBandStatistics four = computeBandStatistics(periods, weights, 4);
    EXPECT_EQ(one.density.density, four.density.density);
}

TEST(BandStatistics, DensityCountsEveryLevelInABin)
{
    expectNaiveDensity(randomLevels(400, 5, 11, false), {0, 1, 2, 3, 4});
    expectNaiveDensity(randomLevels(400, 3, 12, true), {0, 0.5, -20});
    // 57.8 ... 123.4 gives the bins 57 ... 123; an integral highest level
    // 124.0 has a bin of its own.
    expectNaiveDensity({{57.8, 123.4}, {60, 80}}, {0, 0});
    expectNaiveDensity({{57.8, 124.0}, {60, 80}}, {0, 0});
    // One period holds 57.8 and 124.0, so the bins 57 to 124 make 68. Band 1's single level fills
    // the last bin, 67, with half of the two levels.
    const auto periods = periodsOf({{57.8, 124.0}});
    const TBandStatistics s = computeBandStatistics(periods, std::vector<double>{0, 0});
    EXPECT_EQ(s.density.lo, 57);
    EXPECT_EQ(s.density.binCount, 68);
    EXPECT_DOUBLE_EQ(s.density.at(1, 67), 0.5);
}

TEST(BandStatistics, BandsWithoutLevels)
{
    // Band 0 holds only missing and infinite levels, and band 2 appears only in the shorter last
    // period. Band 1's 70 and 71 therefore set the count and both level extremes on their own.
    const auto periods = periodsOf({{missingLevel, 70}, {bandStatisticsInf, 71}, {missingLevel}});
    const TBandStatistics s = computeBandStatistics(periods, std::vector<double>{0, 0, 0});
    for (double v : s.bands[0])
        EXPECT_TRUE(std::isnan(v));
    for (double v : s.bands[2])
        EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(s.counts[1], 2u);
    EXPECT_EQ(s.minLev, 70);
    EXPECT_EQ(s.maxLev, 71);
    // Only band 1 has statistics, so a single percentile point comes back.
    EXPECT_EQ(bandPercentilePoints(s, TThirdOctaveBands{0, 2, TMedium::Water}, TPercentile::MaxLeq).size(), 1u);

    const auto none = periodsOf({{missingLevel}, {missingLevel}});
    // With no finite level at all, the statistics have no levels and no density grid.
    const TBandStatistics empty = computeBandStatistics(none, std::vector<double>{0});
    EXPECT_FALSE(empty.hasLevels());
    EXPECT_TRUE(empty.density.empty());
}

TEST(BandStatisticsChart, AxisOffsetsAndSeries)
{
    // The axis is 10 * Round(x / 10), widened by 10 dB at each end: 57.8 gives 60 - 10 = 50, and
    // 123.4 gives 120 + 10 = 130.
    const auto axis = bandLevelAxis(57.8, 123.4);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->bottom, 50);
    EXPECT_EQ(axis->top, 130);
    EXPECT_EQ(bandLevelAxis(45, 85)->bottom, 30); // 45 rounds to 40 (halves to even)
    EXPECT_EQ(bandLevelAxis(45, 85)->top, 90);    // 85 rounds to 80
    // A NaN level gives no axis.
    EXPECT_FALSE(bandLevelAxis(std::nan(""), 80));
    EXPECT_EQ(bandAxisOffset(43), 7);
    EXPECT_EQ(bandAxisOffset(0), 0);

    // Series titles depend on the medium: water uses percent names and RMS, while air uses L1 and
    // Leq.
    EXPECT_EQ(bandSeriesTitle(bandSeriesStyles[0].statistic, TMedium::Water), "99%");
    EXPECT_EQ(bandSeriesTitle(bandSeriesStyles[7].statistic, TMedium::Water), "RMS");
    EXPECT_EQ(bandSeriesTitle(bandSeriesStyles[0].statistic, TMedium::Air), "L1");
    EXPECT_EQ(bandSeriesTitle(bandSeriesStyles[7].statistic, TMedium::Air), "Leq");
    EXPECT_FALSE(bandSeriesStyles[1].activeAtFirst);
    EXPECT_EQ(bandSeriesStyles[5].penStyle, TPenStyle::DashDot);

    TWeighting w;
    w.weightingLabel = "NOAA-LF";
    w.unitLabel = "dB";
    EXPECT_EQ(bandStatisticsTitle("H1", w), "Frequency band statistics. (H1) - NOAA-LF");
    EXPECT_EQ(bandLevelAxisTitle(w), "Sound Pressure Level (dB)");
}

TEST(BandStatisticsChart, DensityImageRowsFollowTheLeftAxis)
{
    // Band 0 at 60.5 dB twice, band 1 at 62.2 dB once.
    const auto periods = periodsOf({{60.5, 62.2}, {60.5, missingLevel}});
    const TBandStatistics s = computeBandStatistics(periods, std::vector<double>{0, 0});
    // Levels from 60.5 to 62.2 give the axis 50 to 70, so the image has 20 rows of 1 dB each.
    const auto axis = bandLevelAxis(s.minLev, s.maxLev);
    ASSERT_TRUE(axis); // 50 ... 70
    TColourMap grey("Greyscale");
    grey.add(0, opaqueBlack);
    grey.add(1, opaqueWhite);
    const TBandImage image = bandDensityImage(s.density, *axis, grey);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 20);
    // The bin from v to v + 1 is drawn in row top - v - 1, so the 60 dB bin is row 9 and the 62 dB
    // bin is row 7.
    const int row60 = axis->top - 60 - 1;
    const int row62 = axis->top - 62 - 1;
    // Band 0's two levels make the largest share, 2/3, and colour at 1.0, while band 1's single
    // level is half of that, 0.5. Columns 0 and 1 both show band 0, and column 2 shows band 1.
    EXPECT_EQ(image.at(0, row60), grey.colour(1.0));
    EXPECT_EQ(image.at(1, row60), grey.colour(1.0));
    EXPECT_EQ(image.at(2, row62), grey.colour(0.5));
    // A bin without levels is drawn opaque white.
    EXPECT_EQ(image.at(2, row60), opaqueWhite);
    // An empty density gives an empty image.
    EXPECT_TRUE(bandDensityImage(TBandDensity{}, *axis, grey).empty());
}

TEST(BandStatisticsChart, ColourBar)
{
    TColourMap grey("Greyscale");
    grey.add(0, opaqueBlack);
    grey.add(1, opaqueWhite);
    // A bar of height 6 has 4 rows, and row r is coloured at (4 - r) / 4, so the bottom row is
    // 0.25. A height of 2, or a NaN height, leaves no bar.
    const TBandImage bar = bandColourBar(grey, 6); // h = 4
    ASSERT_EQ(bar.width, 10);
    ASSERT_EQ(bar.height, 4);
    EXPECT_EQ(bar.at(0, 0), grey.colour(1.0));
    EXPECT_EQ(bar.at(9, 3), grey.colour(0.25));
    EXPECT_TRUE(bandColourBar(grey, 2).empty());
    // The bar starts 5 pixels right of the plot's right edge (40 + 600) and spans 10 pixels,
    // counting both edges.
    const TBandRect bounds = bandColourBarBounds(40, 10, 600, 300.5);
    EXPECT_EQ(bounds.left, 645);
    EXPECT_EQ(bounds.right, 654);
    EXPECT_EQ(bounds.top, 11);
    EXPECT_EQ(bounds.bottom, 309);
    EXPECT_TRUE(bandColourBar(grey, std::nan("")).empty());
}

TEST(BandStatistics, CancelStopsWithoutLevels)
{
    const auto periods = periodsOf(randomLevels(20000, 8, 13, true));
    const std::vector<double> weights(8, 0.0);
    TWrappedBool cancel;
    // A flag that is never set changes nothing, even with two workers.
    const TBandStatistics running = computeBandStatistics(periods, weights, 2, &cancel);
    const TBandStatistics plain = computeBandStatistics(periods, weights, 2);
    EXPECT_EQ(running.counts, plain.counts);
    EXPECT_EQ(running.density.density, plain.density.density);
    cancel.set();
    // Once the flag is set, the result carries no bands, no levels and no density.
    const TBandStatistics stopped = computeBandStatistics(periods, weights, 2, &cancel);
    EXPECT_FALSE(stopped.hasLevels());
    EXPECT_TRUE(stopped.bands.empty());
    EXPECT_TRUE(stopped.density.empty());
}
