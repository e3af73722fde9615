/*
 * Turns the band statistics into what the band statistics chart draws: styled percentile series
 * with one point per band, titles, the left level axis, the bottom axis offset, the density back
 * image and a colour bar with its bounds. The axis from bandLevelAxis also places the density
 * image, one pixel row per dB below the axis top.
 */
#include "analysis/BandStatisticsChart.h"

#include "core/Helper.h"

#include <cmath>

namespace snv {

namespace {

constexpr TAlphaColor curveBlue = 0xFF1C355E;
constexpr TAlphaColor curveRed = 0xFFFF595A;

} // namespace

const std::array<TBandSeriesStyle, 8> bandSeriesStyles = {{
    {TPercentile::L1, curveBlue, TPenStyle::Dot, true},
    {TPercentile::L5, curveBlue, TPenStyle::DashDot, false},
    {TPercentile::L10, curveBlue, TPenStyle::Dash, true},
    {TPercentile::L50, curveBlue, TPenStyle::Solid, true},
    {TPercentile::L90, curveBlue, TPenStyle::Dash, true},
    {TPercentile::L95, curveBlue, TPenStyle::DashDot, false},
    {TPercentile::L99, curveBlue, TPenStyle::Dot, true},
    {TPercentile::Leq, curveRed, TPenStyle::Solid, true},
}};

std::string bandSeriesTitle(TPercentile statistic, TMedium medium) { return percentileName(statistic, medium); }

std::vector<TBandChartPoint> bandPercentilePoints(const TBandStatistics& stats, const TThirdOctaveBands& bands,
                                                  TPercentile statistic)
{
    std::vector<TBandChartPoint> points;
    for (std::size_t b = 0; b < stats.bands.size(); ++b) {
        // The statistic's ordinal indexes the band's result. Bands without levels hold NaN and are
        // skipped, so there may be fewer points than bands.
        const double y = stats.bands[b][static_cast<std::size_t>(ord(statistic))];
        if (!std::isnan(y))
            points.push_back({bands.centreFreq(static_cast<int>(b)), y});
    }
    return points;
}

std::string bandStatisticsTitle(const std::string& recorderId, const TWeighting& weighting)
{
    return "Frequency band statistics. (" + recorderId + ") - " + weighting.weightingLabel;
}

std::string bandLevelAxisTitle(const TWeighting& weighting) { return "Sound Pressure Level (" + weighting.unitLabel + ")"; }

std::optional<TBandLevelAxis> bandLevelAxis(double minLev, double maxLev)
{
    // The 1e6 bound keeps the int casts in range. Example: levels 43.2 to 87.6 give floor 43 → 40
    // − 10 = 30 and ceil 88 → 90 + 10 = 100.
    if (!std::isfinite(minLev) || !std::isfinite(maxLev) || std::fabs(minLev) > 1e6 || std::fabs(maxLev) > 1e6)
        return std::nullopt;
    return TBandLevelAxis{static_cast<int>(roundToTens(std::floor(minLev)) - 10),
                          static_cast<int>(roundToTens(std::ceil(maxLev)) + 10)};
}

int bandAxisOffset(int bandCount)
{
    if (bandCount <= 0)
        return 0;
    // Example: 31 bands give 631 / 62 ≈ 10.18, rounded to 10 px.
    return static_cast<int>(std::nearbyint(static_cast<double>(bandBackImageWidth) / (2.0 * bandCount)));
}

TBandImage bandDensityImage(const TBandDensity& density, const TBandLevelAxis& axis, const TColourMap& map)
{
    // Writing !(x > 0) also rejects a NaN maxDensity.
    if (density.empty() || !(density.maxDensity > 0) || axis.range() <= 0)
        return {};
    TBandImage image(2 * density.bandCount, axis.range(), opaqueWhite);
    for (int c = 0; c < image.width; ++c) {
        const int band = c / 2;
        for (int j = 0; j < density.binCount; ++j) {
            // Bin j's upper edge, lo + j + 1 dB, maps to row top − that edge. With top 100, lo 40
            // and j 0 this is row 59. Bins outside the axis are dropped.
            const int row = axis.top - (density.lo + j) - 1;
            if (row >= 0 && row < image.height)
                image.at(c, row) = map.colour(density.at(band, j) / density.maxDensity);
        }
    }
    return image;
}

TBandImage bandColourBar(const TColourMap& map, double plotHeight)
{
    const double h = std::ceil(plotHeight - 2);
    // This rejects NaN heights and caps the image size.
    if (!(h >= 1) || h > 1e5)
        return {};
    const int height = static_cast<int>(h);
    TBandImage image(10, height, 0x00FFFFFFu);
    for (int y = 0; y < height; ++y) {
        // Row 0 gets colour 1 and the last row gets 1/h, so every pixel of the transparent
        // background is overwritten.
        const TAlphaColor colour = map.colour((h - y) / h);
        for (int x = 0; x < 10; ++x)
            image.at(x, y) = colour;
    }
    return image;
}

TBandRect bandColourBarBounds(double plotLeft, double plotTop, double plotWidth, double plotHeight)
{
    const double h = std::ceil(plotHeight - 2);
    // It uses the same h as bandColourBar, so the bounds match the bar's height.
    return {plotLeft + plotWidth + 5, plotTop + 1, plotLeft + plotWidth + 14, plotTop + h};
}

} // namespace snv
