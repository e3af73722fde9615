/*
 * Tests the band spectrogram functions on small period lists built with the shared fixtures, where
 * each period holds one level per band. A cell value is read from a period and a band, filled from
 * its neighbours when it is missing, and shifted by the band weight. The image maps its rows to
 * bands, with band 0 at the bottom, and its columns to periods, then colours each filled, weighted
 * level between two limits. Hover reads the same grid through the window layout but returns the
 * stored, unweighted level. The label tests check where level, band and time labels land for the
 * margins a layout implies.
 */
#include "BandFixtures.h"
#include "analysis/BandSpectrogram.h"
#include "analysis/BandSpectrogramLabels.h"
#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;
using snv::test::greyscale;
using snv::test::missingLevel;
using snv::test::periodsOf;

namespace {

constexpr double m = missingLevel;
// Infinite levels of either sign count as missing, as the cases below check.
constexpr double inf = std::numeric_limits<double>::infinity();

// One band over time.
std::vector<TLeqLpkSEL> bandOverTime(const std::vector<double>& levels)
{
    // Each level becomes a one-band row, so band 0 of period i holds levels[i].
    std::vector<std::vector<double>> rows;
    for (double v : levels)
        rows.push_back({v});
    return periodsOf(rows);
}

} // namespace

TEST(BandSpectrogram, FillingOfMissingCells)
{
    // Each case names the rule it checks, and t is the period whose band 0 cell is read.
    struct Case {
        const char* what;
        std::vector<double> levels;
        int t;
        double expected; // before the weighting
    };
    // Worked example: in {90, 100, m, 110, ...}, cell 2 has the neighbours 100 and 110, so it is
    // 105, and 107.5 once the weight 2.5 is added. Filling looks only one period either way, and
    // with only two periods nothing is filled.
    const Case cases[] = {
        {"a number is itself", {90, 91, 92, 93}, 2, 92},
        {"between two numbers: their mean", {90, 100, m, 110, 80, 70}, 2, 105},
        {"next missing: the previous", {90, 100, m, m, 80, 70}, 2, 100},
        {"previous missing: the next", {90, m, m, 110, 80, 70}, 2, 110},
        {"previous missing, next missing too", {90, m, m, m, 80, 70}, 2, m},
        {"first period: the second", {m, 95, 97}, 0, 95},
        {"first period, second missing", {m, m, 97}, 0, m},
        {"last period: the one before", {90, 91, m}, 2, 91},
        {"two periods: no filling", {m, 95}, 0, m},
        {"infinite is missing", {90, 100, inf, 110}, 2, 105},
        {"infinite neighbour is missing", {90, -inf, m, 110}, 2, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto periods = bandOverTime(c.levels);
        // The last argument is the band weight, added after filling; a missing result stays
        // missing and does not gain the weight.
        const double got = bandSpectrogramCell(periods, c.t, 0, 2.5);
        // A NaN expectation is checked with isnan because NaN never compares equal, not even to
        // itself.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_DOUBLE_EQ(got, c.expected + 2.5);
    }
}

TEST(BandSpectrogram, RowsAndColumns)
{
    // Rows count from the top: band = Round((bands - 1) * (height - 1 - row) / (height - 1)). So
    // row 50 of 100 with 43 bands gives Round(42 * 49 / 99) = Round(20.79) = 21, row 0 gives the
    // top band 42 and row 99 gives band 0.
    EXPECT_EQ(bandSpectrogramBandOfRow(50, 100, 43), 21); // Round(42 * 49 / 99)
    EXPECT_EQ(bandSpectrogramBandOfRow(0, 100, 43), 42);
    EXPECT_EQ(bandSpectrogramBandOfRow(99, 100, 43), 0);
    // With a single band, every row maps to band 0.
    EXPECT_EQ(bandSpectrogramBandOfRow(0, 2, 1), 0);
    // Columns map by truncation, period = column * periods / width. Column 4 of 10 over 3 periods
    // gives 1.2, so period 1, and column 9 over 1000 periods gives 900.
    EXPECT_EQ(bandSpectrogramPeriodOfColumn(0, 10, 3), 0);
    EXPECT_EQ(bandSpectrogramPeriodOfColumn(4, 10, 3), 1);
    EXPECT_EQ(bandSpectrogramPeriodOfColumn(9, 10, 3), 2);
    EXPECT_EQ(bandSpectrogramPeriodOfColumn(9, 10, 1000), 900);
}

TEST(BandSpectrogram, ImageColoursWeightedLevelsBetweenTheLimits)
{
    // Two bands, three periods; band 1 is missing in the middle period.
    const auto periods = periodsOf({{40, 60}, {50, m}, {60, 80}});
    const TColourMap grey = greyscale();
    const std::vector<double> weights = {0, -10};
    // The limits 40 to 80 map a level v to (v - 40) / 40 on the colour map. Band 1 carries the
    // weight -10, and the image is 3 columns by 2 rows.
    const TBandImage image = bandSpectrogramImage(periods, weights, grey, {40, 80}, 3, 2);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.at(0, 1), grey.colour(0.0));  // band 0 at the bottom
    // Band 0 in period 1 is 50, a quarter of the way from 40 to 80.
    EXPECT_EQ(image.at(1, 1), grey.colour(0.25));
    EXPECT_EQ(image.at(2, 0), grey.colour(0.75)); // 80 - 10
    EXPECT_EQ(image.at(1, 0), grey.colour(0.5)); // mean of 60 and 80, less 10
    // Levels outside the limits are clamped: band 0's 40 lies below 55 and gives 0, and band 1's
    // weighted 70 lies above 60 and gives 1.
    const TBandImage clipped = bandSpectrogramImage(periods, weights, grey, {55, 60}, 3, 2);
    EXPECT_EQ(clipped.at(0, 1), grey.colour(0.0));
    EXPECT_EQ(clipped.at(2, 0), grey.colour(1.0));

    const auto gaps = periodsOf({{m}, {m}});
    // With only two periods nothing is filled, so a column of missing cells takes the map's
    // no-data colour.
    EXPECT_EQ(bandSpectrogramImage(gaps, std::vector<double>{0}, grey, {0, 1}, 2, 2).at(0, 0), grey.noDataColour);
    // No image comes back for zero width, a height of one row, reversed limits or periods without
    // bands.
    EXPECT_TRUE(bandSpectrogramImage(periods, weights, grey, {40, 80}, 0, 2).empty());
    EXPECT_TRUE(bandSpectrogramImage(periods, weights, grey, {40, 80}, 3, 1).empty());
    EXPECT_TRUE(bandSpectrogramImage(periods, weights, grey, {80, 40}, 3, 2).empty());
    EXPECT_TRUE(bandSpectrogramImage(periodsOf({{}, {}}), weights, grey, {40, 80}, 3, 2).empty());
}

TEST(BandSpectrogram, LevelRangeAndLimits)
{
    // Missing and infinite levels are skipped, so the range is 40.5 to 99.25, taken from the two
    // finite levels.
    const auto periods = periodsOf({{40.5, m}, {inf, 99.25}});
    const auto range = bandSpectrogramLevelRange(periods);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->min, 40.5);
    EXPECT_EQ(range->max, 99.25);
    // A first period without bands gives no range even though the second period holds 1;
    // all-missing levels give none either.
    EXPECT_FALSE(bandSpectrogramLevelRange(periodsOf({{}, {1}})));
    EXPECT_FALSE(bandSpectrogramLevelRange(periodsOf({{m}, {m}})));
    // A cancel flag that is not set leaves the result unchanged; once it is set, the scan returns
    // no range.
    TWrappedBool cancel;
    EXPECT_EQ(bandSpectrogramLevelRange(periods, &cancel)->max, 99.25);
    cancel.set();
    EXPECT_FALSE(bandSpectrogramLevelRange(periods, &cancel));

    TFormatSettings comma;
    comma.decimalSeparator = ',';
    // Texts are parsed with the given decimal separator and may carry leading spaces, so " 50,5"
    // reads as 50.5.
    const auto edited = bandSpectrogramLimits(" 50,5", "120", range, comma);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->min, 50.5);
    EXPECT_EQ(edited->max, 120);
    EXPECT_EQ(bandSpectrogramLimits("50.5", "120", range, comma)->min, 40.5) << "'.' is not the separator";
    // An unreadable minimum makes the whole result come from the level range, so the maximum is
    // 99.25 and not 120.
    EXPECT_EQ(bandSpectrogramLimits("abc", "120", range)->max, 99.25);
    // A minimum above the maximum gives no limits; without a range, empty or non-finite texts give
    // none either.
    EXPECT_FALSE(bandSpectrogramLimits("120", "50", range));
    EXPECT_FALSE(bandSpectrogramLimits("", "", std::nullopt));
    EXPECT_FALSE(bandSpectrogramLimits("nan", "inf", std::nullopt));
}

TEST(BandSpectrogram, HoverShowsTheUnweightedLevel)
{
    const auto periods = periodsOf({{40, 60}, {50, m}, {60, 80}});
    // The layout {420, 131} places the 300-pixel-wide image from x = 60 to 359, with its 101 rows
    // from y = 0 to 100.
    const TBandSpectrogramLayout layout{420, 131}; // image 300 x 101, h' = 100
    // The point x = 60, y = 100 is column 0 on the bottom row, so band 0 of period 0, which is the
    // stored 40; hover takes no weights.
    EXPECT_EQ(bandSpectrogramHoverLevel(periods, layout, 60, 100), 40.0);
    EXPECT_EQ(bandSpectrogramHoverLevel(periods, layout, 359, 0), 80.0);
    // Column 140 falls in period 1, where band 1 is missing, and hover does not fill it as the
    // image does.
    EXPECT_EQ(bandSpectrogramHoverLevel(periods, layout, 200, 0), std::nullopt) << "missing, not filled";
    // Points one pixel outside the image on any side, or a layout too small to hold an image, give
    // nothing.
    EXPECT_EQ(bandSpectrogramHoverLevel(periods, layout, 59, 50), std::nullopt);
    EXPECT_EQ(bandSpectrogramHoverLevel(periods, layout, 360, 50), std::nullopt);
    EXPECT_EQ(bandSpectrogramHoverLevel(periods, layout, 100, 102), std::nullopt);
    EXPECT_EQ(bandSpectrogramHoverLevel(periods, {100, 20}, 60, 0), std::nullopt);
}

TEST(BandSpectrogramLabels, LevelScale)
{
    // Labels are spaced by the step and placed at pos = h * (max - v) / (max - min), so 40 sits at
    // 100 and 160 at 0 when h = 100.
    const TBandSpectrogramLayout layout{420, 130}; // h = 100
    const TBandLevelScale s = bandSpectrogramLevelScale({40, 160}, layout);
    EXPECT_EQ(s.step, 20);
    ASSERT_EQ(s.labels.size(), 7u);
    EXPECT_EQ(s.labels.front().text, "40");
    EXPECT_DOUBLE_EQ(s.labels.front().pos, 100);
    EXPECT_EQ(s.labels.back().text, "160");
    EXPECT_DOUBLE_EQ(s.labels.back().pos, 0);
    // For 41.5 to 98.2 the step drops to 10, and the labels start at the first multiple inside the
    // range, 50, and end at 90.
    const TBandLevelScale fine = bandSpectrogramLevelScale({41.5, 98.2}, layout);
    EXPECT_EQ(fine.step, 10);
    ASSERT_EQ(fine.labels.size(), 5u);
    EXPECT_EQ(fine.labels.front().text, "50");
    EXPECT_EQ(bandSpectrogramLevelScale({-25, -5}, layout).labels.front().text, "-20");
    // Equal or infinite limits, or a layout with no room, give no labels.
    EXPECT_TRUE(bandSpectrogramLevelScale({50, 50}, layout).labels.empty());
    EXPECT_TRUE(bandSpectrogramLevelScale({0, inf}, layout).labels.empty());
    EXPECT_TRUE(bandSpectrogramLevelScale({40, 160}, {100, 20}).labels.empty());

    // The strip holds one colour for each of the 100 pixels of height, running from the top of the
    // map at the front to the bottom at the back. A layout only 31 high leaves no strip.
    const auto strip = bandSpectrogramColourStrip(greyscale(), layout);
    ASSERT_EQ(strip.size(), 100u);
    EXPECT_EQ(strip.front(), greyscale().colour(1.0));
    EXPECT_EQ(strip.back(), greyscale().colour(0.0));
    EXPECT_TRUE(bandSpectrogramColourStrip(greyscale(), {420, 31}).empty());
    TWeighting w;
    w.fullName = "Low Freq Cetaceans (NOAA 2018)";
    EXPECT_EQ(bandSpectrogramWeightingText(w), "Third octave band levels - Low Freq Cetaceans (NOAA 2018) weighting");
}

TEST(BandSpectrogramLabels, BandLabelsSpacedByTableIndex)
{
    const TBandSpectrogramLayout layout{420, 130}; // ih = 100
    TThirdOctaveBands water;
    water.init(TMedium::Water); // 12.5 Hz ... 200 kHz: 16 Hz ... 125 kHz labelled, 14 of them
    // Labels go to every step-th labelled frequency, counted by band table index, at pos = ih *
    // (17 - index) / 13 over the labelled indices 4 to 17. So index 4 sits at 100 and index 16 at
    // 100 / 13.
    const auto labels = bandSpectrogramBandLabels(water, layout);
    // step 14 div 5 = 2: table indices 4, 6, ..., 16 of 4 ... 17.
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels.front().text, "16Hz");
    EXPECT_DOUBLE_EQ(labels.front().pos, 100);
    EXPECT_EQ(labels.back().text, "63kHz");
    EXPECT_DOUBLE_EQ(labels.back().pos, 100.0 / 13);

    // Fewer than five labelled frequencies: every one.
    TThirdOctaveBands narrow{-10, 0, TMedium::Water}; // 100 Hz ... 1 kHz: 125 ... 1k
    // With four labelled frequencies every one is shown, spread from the bottom (100) to the top
    // (0).
    const auto few = bandSpectrogramBandLabels(narrow, layout);
    ASSERT_EQ(few.size(), 4u);
    EXPECT_EQ(few.front().text, "125Hz");
    EXPECT_DOUBLE_EQ(few.front().pos, 100);
    EXPECT_DOUBLE_EQ(few.back().pos, 0);
    // One or none: nothing.
    EXPECT_TRUE(bandSpectrogramBandLabels(TThirdOctaveBands{0, 1, TMedium::Water}, layout).empty());
    EXPECT_TRUE(bandSpectrogramBandLabels(TThirdOctaveBands{1, 2, TMedium::Water}, layout).empty());
    // A layout too small for the image also gives no band labels.
    EXPECT_TRUE(bandSpectrogramBandLabels(water, {100, 100}).empty());
}

TEST(BandSpectrogramLabels, TimeLabelsAlongTheImage)
{
    const TDateTime start = encodeDateTime({2024, 3, 5, 10, 0, 0, 0});
    const TTimeRange range(start, incMilliSecond(start, 4 * 3600 * 1000));
    const TBandSpectrogramLayout layout{520, 300};
    // Time labels come from the range's own labels for the full width 520 and are moved onto the
    // image at pos = 400 * raw + 60. Here 400 is the width less two 60-pixel margins.
    const auto labels = bandSpectrogramTimeLabels(range, layout);
    const auto raw = range.getTimeLabels(520);
    ASSERT_EQ(labels.size(), raw.size());
    ASSERT_FALSE(labels.empty());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_DOUBLE_EQ(labels[i].pos, 400 * raw[i].pos + 60);
        EXPECT_EQ(labels[i].text, raw[i].text);
    }
    EXPECT_DOUBLE_EQ(labels.front().pos, 60);
    // A layout narrower than its margins gives no time labels.
    EXPECT_TRUE(bandSpectrogramTimeLabels(range, {100, 300}).empty());
}
