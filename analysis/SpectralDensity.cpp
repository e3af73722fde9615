/*
 * Turns one recorder's FFT line statistics into a spectral probability density map, and into the
 * pictures and series the FFT windows draw. densityLevelRange fixes the 1 dB rows, and
 * spectralDensityMap scales the statistics' counts into those rows. densityImage paints the map,
 * using densityColumnLines to pick the line each column shows. fftLineGroups feeds
 * percentileSeries, which averages each group's energy into one point per statistic. colourBarRect
 * and colourBarImage place and paint the bar beside the plot.
 */
#include "analysis/SpectralDensity.h"

#include "core/Helper.h"

#include <algorithm>
#include <cmath>

namespace snv {

std::optional<TDensityLevelRange> densityLevelRange(const TFFTLineStatistics& statistics)
{
    const double lowest = statistics.lowestLevel();
    const double highest = statistics.highestLevel();
    if (std::isnan(lowest) || std::isnan(highest))
        return std::nullopt;
    TDensityLevelRange r;
    // Example: a lowest level of 43.7 dB and a highest of 127.2 dB give lo 40 and hi 130 + 10 =
    // 140, so 100 rows.
    r.lo = static_cast<int>(std::floor(lowest / 10.0)) * 10;
    r.hi = static_cast<int>(roundToTens(highest)) + 10;
    return r;
}

std::optional<TSpectralDensityMap> spectralDensityMap(const TFFTTraceResult& trace, int N)
{
    const TFFTLineStatistics& s = trace.statistics;
    const auto range = densityLevelRange(s);
    if (!range)
        return std::nullopt;
    TSpectralDensityMap map;
    map.hydrophoneId = trace.hydrophoneId;
    map.fs = trace.fs;
    map.N = N;
    map.lo = range->lo;
    map.rows = range->rows();
    map.lines = s.lines();
    // Zero-filled, so cells with no count, and rows of the wider range that no statistics row
    // reaches, read as density 0.
    map.pd.assign(static_cast<std::size_t>(map.lines) * static_cast<std::size_t>(map.rows), 0.0);
    double total = 0;
    for (int k = 0; k < map.lines; ++k)
        for (int r = 0; r < s.densityRows; ++r)
            total += s.densityCount(k, r);
    // Also catches a NaN total; with no count there is nothing to divide by.
    if (!(total > 0))
        return std::nullopt;
    // Example: N 4096, fs 96000 Hz and 1,000,000 counts give a scale of about 4.27e-8 per count.
    const double scale = N / trace.fs / total;
    // Statistics row r holds s.densityLo + r; every one lies inside lo ... hi.
    const int shift = s.densityLo - map.lo;
    for (int k = 0; k < map.lines; ++k)
        for (int r = 0; r < s.densityRows; ++r) {
            const int row = r + shift;
            if (row < 0 || row >= map.rows)
                continue;
            const double pd = s.densityCount(k, r) * scale;
            map.pd[static_cast<std::size_t>(k) * static_cast<std::size_t>(map.rows) + static_cast<std::size_t>(row)] = pd;
            map.maxPD = std::max(map.maxPD, pd);
        }
    return map;
}

std::vector<TFFTLineGroup> fftLineGroups(int N, bool logFreq)
{
    std::vector<TFFTLineGroup> groups;
    const int half = N / 2;
    if (!logFreq) {
        const int g = half / 200;
        if (g < 1)
            return groups;
        for (int i = 1; half - g > i; i += g)
            groups.push_back({i, g, i + g / 2});
        return groups;
    }
    double w = 1.0;
    for (int i = 1; i < half - static_cast<int>(std::floor(w));) {
        const int n = static_cast<int>(std::floor(w));
        groups.push_back({i, n, i + static_cast<int>(std::floor(w / 2))});
        w *= 1.05;
        i += static_cast<int>(std::floor(w));
    }
    return groups;
}

std::vector<TSeriesPoint> percentileSeries(const TFFTLineStatistics& statistics, TPercentile p, int N, double fs,
                                           bool logFreq)
{
    std::vector<TSeriesPoint> points;
    for (const TFFTLineGroup& g : fftLineGroups(N, logFreq)) {
        double energy = 0;
        bool complete = true;
        for (int k = g.first; k < g.first + g.count && complete; ++k) {
            const double level = statistics.level(p, k);
            // Stops the group at its first missing level; the NaN that then enters energy does not
            // matter, because the group gives no point.
            complete = !std::isnan(level);
            energy += std::pow(10.0, level / 10.0);
        }
        // Energy mean example: lines at 60 and 70 dB give (10^6 + 10^7) / 2 = 5.5e6, so 67.4 dB.
        if (complete)
            points.push_back({g.centre * fs / N, 10.0 * std::log10(energy / g.count)});
    }
    return points;
}

std::vector<int> densityColumnLines(int N, bool logFreq)
{
    const int half = N / 2;
    std::vector<int> lines(static_cast<std::size_t>(std::max(half, 0)));
    for (int x = 0; x < half; ++x)
        lines[static_cast<std::size_t>(x)] = x;
    // Below three lines the logarithmic spacing is skipped, as log10(half - 1) would be 0 for half
    // 2.
    if (!logFreq || half < 3)
        return lines;
    // Example: N 4096 gives half 2048 and u = 2046 / log10 2047, about 617.9; column 2047 then
    // gives 10^(2046 / u) = 2047.
    const double u = (half - 2) / std::log10(half - 1.0);
    for (int x = 0; x < half; ++x) {
        const double line = std::nearbyint(std::pow(10.0, x / u) * std::pow(10.0, -1.0 / u));
        // The clamp keeps the rounded line within 0 ... half - 1.
        lines[static_cast<std::size_t>(x)] = std::clamp(static_cast<int>(line), 0, half - 1);
    }
    return lines;
}

TArgbImage densityImage(const TSpectralDensityMap& map, const TColourMap& colours, bool logFreq, bool painted)
{
    TArgbImage image;
    image.width = map.N / 2;
    image.height = map.rows;
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), opaqueWhite);
    // A map with no positive density would divide by zero below, so it also stays white.
    if (!painted || !(map.maxPD > 0))
        return image;
    const std::vector<int> columnLines = densityColumnLines(map.N, logFreq);
    for (int x = 0; x < image.width; ++x) {
        const int line = columnLines[static_cast<std::size_t>(x)];
        // Columns showing a line beyond the map's lines keep the white fill.
        if (line >= map.lines)
            continue;
        for (int r = 0; r < map.rows; ++r) {
            // Flips the rows, so row 0, the lowest level, is drawn at the bottom.
            const int y = map.rows - 1 - r;
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] =
                colours.colour(map.density(line, r) / map.maxPD);
        }
    }
    return image;
}

TPixelRect colourBarRect(int plotLeft, int plotTop, int plotWidth, int plotHeight)
{
    const int h = plotHeight - 2;
    // Example: a plot at left 60, top 10, 680 wide and 470 high gives a bar from x 745 to 754 and
    // y 11 to 478.
    return {plotLeft + plotWidth + 5, plotTop + 1, plotLeft + plotWidth + 14, plotTop + std::max(h, 0)};
}

TArgbImage colourBarImage(int plotHeight, const TColourMap& colours)
{
    TArgbImage image;
    const int h = plotHeight - 2;
    if (h <= 0)
        return image;
    image.width = 10;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(10 * h));
    for (int y = 0; y < h; ++y) {
        // Row 0 gets 1 and the bottom row gets 1/h, so 0 itself is never shown; for h 468 the
        // bottom is about 0.0021.
        const std::uint32_t c = colours.colour(static_cast<double>(h - y) / h);
        std::fill_n(image.pixels.begin() + y * 10, 10, c);
    }
    return image;
}

} // namespace snv
