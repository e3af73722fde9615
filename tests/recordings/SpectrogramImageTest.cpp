#include "RecorderFixtures.h"

#include "core/ColourMap.h"
#include "dsp/Weighting.h"
#include "recordings/SpectrogramImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;
using namespace snv::test;

namespace {

// "Greyscale": level 0 ... 1 from black to white, value 0 itself white.
TColourMap greyscale()
{
    TColourMap map("Greyscale");
    map.add(0, opaqueRGB(0, 0, 0));
    map.add(1, opaqueRGB(255, 255, 255));
    map.noDataColour = 0xFF00FF00; // told apart from every grey
    return map;
}

std::uint32_t grey(int v)
{
    const auto g = static_cast<std::uint8_t>(v);
    return opaqueRGB(g, g, g);
}

// A cache of rows x bands filled by hand, with a colour scale from 0 to 255.
TSpectrogramParams handParams(std::size_t rows, std::size_t bands, const TColourMap& map)
{
    TSpectrogramParams p;
    p.bands.init(TMedium::Water);
    p.bands.setMaxBandInd(static_cast<int>(bands) - 1);
    p.cache.resize(static_cast<std::int64_t>(rows), bands);
    p.numTimeSlices = static_cast<std::int32_t>(rows);
    p.cacheStartTime = T0();
    p.cacheEndTime = T0(static_cast<double>(rows));
    p.minWeightedLev = 0;
    p.maxWeightedLev = 255;
    p.colourMap = &map;
    return p;
}

void decimate(TSpectrogramParams& p)
{
    p.cache.decimate();
}

// The span of the whole cache.
TTimeRange cacheSpan(const TSpectrogramParams& p) { return TTimeRange(p.cacheStartTime, p.cacheEndTime); }

} // namespace

TEST(SpectrogramImage, PixelRowsShowTheBandsBottomToTop)
{
    struct Case {
        int y, h, maxBand, band;
    };
    const Case cases[] = {
        {0, 100, 42, 42}, {99, 100, 42, 0}, {50, 100, 42, 21}, // Round(42 * 49 / 99) = Round(20.79)
        {49, 100, 42, 21},                                     // Round(42 * 50 / 99) = Round(21.21)
        {1, 3, 3, 2},                                          // Round(1.5): halves to even
        {0, 2, 42, 42}, {1, 2, 42, 0},
        {0, 1, 42, 0}, // one row high: band 0, no division by nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(spectrogramBandOfRow(c.y, c.h, c.maxBand), c.band) << c.y << " of " << c.h;
}

TEST(SpectrogramImage, ColourIndexScalesTheWeightedLevelOnto255Steps)
{
    struct Case {
        int v;
        double w, lo, hi;
        int index;
    };
    const Case cases[] = {
        {60, 0, 59, 101, 6},     // 1 / 42 * 255 = 6.07
        {100, 0, 59, 101, 249},  // 41 / 42 * 255 = 248.93
        {70, -5, 60, 162, 12},   // 5 / 102 * 255 = 12.5: halves to even
        {70, -15, 60, 162, 0},   // below the scale
        {200, 10, 60, 162, 255}, // above it
        {60, 0, 60, 60, 0},      // a scale of no height
        {60, std::nan(""), 0, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spectrogramColourIndex(static_cast<std::uint8_t>(c.v), c.w, c.lo, c.hi), c.index)
            << c.v << " " << c.w;
}

TEST(SpectrogramImage, ColumnsCoverTheirShareOfTheDisplayRows)
{
    struct Case {
        int x, w;
        std::int64_t start, length, first, last;
    };
    const Case cases[] = {
        {0, 4, 0, 16, 0, 3},   {3, 4, 0, 16, 12, 15}, {1, 4, -8, 16, -4, -1},
        {2, 3, 9, 10, 15, 18}, // Floor(2 / 3 * 10) = 6 to Floor(10) - 1 = 9
        {1, 4, 0, 2, 0, 0},    // narrower than a row: the row it starts in
        {5, 10, 100, 3, 101, 101},
    };
    for (const Case& c : cases) {
        const TRowRun run = spectrogramColumnRows(c.x, c.w, c.start, c.length);
        EXPECT_EQ(run.first, c.first) << c.x;
        EXPECT_EQ(run.last, c.last) << c.x;
    }
}

TEST(SpectrogramImage, PixelsColourEachBandsLevel)
{
    const TColourMap map = greyscale();
    TSpectrogramParams p = handParams(4, 2, map);
    // Band 0 (bottom) rows 51, 102, 0, 204; band 1 (top) 255 in every row.
    const std::uint8_t band0[] = {51, 102, 0, 204};
    for (std::size_t r = 0; r < 4; ++r) {
        p.cache.row(r)[0] = band0[r];
        p.cache.row(r)[1] = 255;
    }
    decimate(p);
    std::vector<std::uint32_t> image;
    spectrogramPixels(p, cacheSpan(p), 2, 4, image);
    ASSERT_EQ(image.size(), 8u);
    // Top row: band 1 at index 255, white.  Bottom row: v / 255 of the way
    // from black to white, index v (scale 0 ... 255); no data in row 2.
    const std::vector<std::uint32_t> expected{
        grey(255), grey(255), grey(255), grey(255), grey(51), grey(102), 0xFF00FF00, grey(204),
    };
    EXPECT_EQ(image, expected);

    // A weighting of +51 dB at 12.5 Hz lifts band 0 by 51 steps.
    TWeighting lift;
    lift.addAttenuation({12.5, 51});
    lift.addAttenuation({13.0, 0});
    p.weighting = &lift;
    spectrogramPixels(p, cacheSpan(p), 2, 4, image);
    EXPECT_EQ(image[4], grey(102));
    EXPECT_EQ(image[7], grey(255));
}

TEST(SpectrogramImage, AColumnShowsTheLoudestPeriodItCovers)
{
    const TColourMap map = greyscale();
    TSpectrogramParams p = handParams(100000, 1, map);
    for (std::int64_t r = 0; r < p.cache.rows(); ++r)
        p.cache.row(r)[0] = 51;
    p.cache.row(54321)[0] = 204; // one short loud event
    decimate(p);
    std::vector<std::uint32_t> image;
    spectrogramPixels(p, cacheSpan(p), 1, 10, image); // 10000 rows per column
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(image[static_cast<std::size_t>(x)], x == 5 ? grey(204) : grey(51)) << x;
}

TEST(SpectrogramImage, ARangeBeforeOrAfterTheDataDrawsNoData)
{
    const TColourMap map = greyscale();
    TSpectrogramParams p = handParams(20, 1, map);
    for (std::size_t r = 0; r < 20; ++r)
        p.cache.row(r)[0] = static_cast<std::uint8_t>(10 * (r + 1));
    decimate(p);
    std::vector<std::uint32_t> image;
    const std::vector<std::uint32_t> noData(5, map.noDataColour);

    spectrogramPixels(p, TTimeRange(T0(-30), T0(-10)), 1, 5, image); // wholly before: no mirrored data
    EXPECT_EQ(image, noData);

    spectrogramPixels(p, TTimeRange(T0(25), T0(45)), 1, 5, image); // wholly after
    EXPECT_EQ(image, noData);

    // Half before: columns of rows -10 ... -7 and -6 ... -3 have no data;
    // the third covers rows -2 ... 1 and shows row 1.
    spectrogramPixels(p, TTimeRange(T0(-10), T0(9)), 1, 5, image);
    EXPECT_EQ(image, (std::vector<std::uint32_t>{map.noDataColour, map.noDataColour, grey(20), grey(60), grey(100)}));
}

TEST(SpectrogramImage, DegenerateImagesAndParamsAreSafe)
{
    const TColourMap map = greyscale();
    std::vector<std::uint32_t> image{1, 2, 3};
    TSpectrogramParams empty;
    spectrogramPixels(empty, TTimeRange(), 10, 10, image); // no recorder loaded
    EXPECT_EQ(image, std::vector<std::uint32_t>(100, opaqueWhite));
    empty.colourMap = &map;
    spectrogramPixels(empty, TTimeRange(), 0, 10, image);
    EXPECT_TRUE(image.empty());

    TSpectrogramParams p = handParams(20, 3, map);
    p.cache.row(0)[0] = 100;
    decimate(p);
    spectrogramPixels(p, cacheSpan(p), 1, 20, image); // one pixel high: band 0
    EXPECT_EQ(image[0], grey(100));
    // A band count above the cache's never reads beyond its rows.
    p.bands.setMaxBandInd(30);
    spectrogramPixels(p, cacheSpan(p), 64, 7, image);
    EXPECT_EQ(image.size(), 64u * 7u);
}

TEST(SpectrogramImage, ColourScaleRunsFromTopToBottom)
{
    const TColourMap map = greyscale();
    std::vector<std::uint32_t> scale;
    colourScalePixels(map, 4, 2, scale);
    // Rows 1, 0.75, 0.5, 0.25 of the map: Round(191.25) = 191, Round(127.5) = 128, Round(63.75) = 64.
    EXPECT_EQ(scale, (std::vector<std::uint32_t>{grey(255), grey(255), grey(191), grey(191), grey(128), grey(128),
                                                 grey(64), grey(64)}));
}

TEST(SpectrogramImage, LabelsNameEveryFourthBandAndTheLevelUnit)
{
    TThirdOctaveBands water;
    water.init(TMedium::Water);
    const std::vector<TSpectrogramAxisLabel> labels = spectrogramFrequencyLabels(water, TFormatSettings::invariant());
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(labels[0].value, 0);
    EXPECT_EQ(labels[0].text, "12.5");
    EXPECT_EQ(labels[5].value, 20);
    EXPECT_EQ(labels[5].text, "1.25k");
    EXPECT_EQ(labels[10].value, 40);
    EXPECT_EQ(labels[10].text, "125k");

    TWeighting a;
    a.unitLabel = "dBA";
    EXPECT_EQ(spectrogramLevelTitle(&a), "SPL (dBA)");
    EXPECT_EQ(spectrogramLevelTitle(nullptr), "SPL (dB)");
}

TEST(SpectrogramImage, WheelZoomNarrowsAroundTheMouseAndNeverTurnsBackwards)
{
    const TTimeRange shown(T0(0), T0(100));
    struct Case {
        int delta;
        double centre, start, end;
    };
    const Case cases[] = {
        {120, 50, 24, 76},     // 0.48 of the span: 52 s left
        {120, 0, 0, 52},
        {-120, 50, -24, 124},  // widens
        {250, 50, 48, 52},     // 0.96 at most
        {10000, 20, 19.2, 23.2},
    };
    for (const Case& c : cases) {
        const TTimeRange zoomed = spectrogramWheelZoom(shown, T0(c.centre), c.delta);
        EXPECT_NEAR((zoomed.startTime - T0()) * 86400, c.start, 1e-6) << c.delta;
        EXPECT_NEAR((zoomed.endTime - T0()) * 86400, c.end, 1e-6) << c.delta;
        EXPECT_LT(zoomed.startTime, zoomed.endTime);
    }
    const TTimeRange kept = spectrogramWheelZoom(shown, std::nan(""), 120);
    EXPECT_EQ(kept.startTime, shown.startTime);

    const TTimeRange panned = spectrogramPan(shown, 25, 100); // a quarter of the plot to the right
    EXPECT_NEAR((panned.startTime - T0()) * 86400, -25, 1e-6);
    EXPECT_NEAR((panned.endTime - T0()) * 86400, 75, 1e-6);
}
