#include "recordings/SpectrogramImage.h"

#include "core/ColumnItems.h"
#include "core/Helper.h"
#include "dsp/Weighting.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace snv {

namespace {

constexpr double largestWheelStep = 0.96;

using TColourTable = std::array<std::uint32_t, 256>;

// Entry 0 the no-data colour, entry i the map's colour of i / 255.
TColourTable colourTable(const TColourMap& map)
{
    TColourTable table{};
    table[0] = map.noDataColour;
    for (int i = 1; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = map.colour(i / 255.0);
    return table;
}

// Per band the colour of every byte level under the params' weighting.
std::vector<TColourTable> bandColourTables(const TSpectrogramParams& params, std::size_t bandCount)
{
    std::vector<TColourTable> tables(bandCount);
    if (!params.colourMap) {
        for (TColourTable& t : tables)
            t.fill(opaqueWhite);
        return tables;
    }
    const TColourTable colours = colourTable(*params.colourMap);
    for (std::size_t b = 0; b < bandCount; ++b) {
        const double f = params.bands.centreFreq(static_cast<int>(b));
        const double w = params.weighting ? params.weighting->weighting(f) : 0.0;
        tables[b][0] = colours[0];
        for (int v = 1; v < 256; ++v) {
            const int index = spectrogramColourIndex(static_cast<std::uint8_t>(v), w, params.minWeightedLev,
                                                     params.maxWeightedLev);
            tables[b][static_cast<std::size_t>(v)] = colours[static_cast<std::size_t>(index)];
        }
    }
    return tables;
}

} // namespace

int spectrogramBandOfRow(int y, int h, int maxBandInd)
{
    if (h <= 1)
        return 0;
    const std::int64_t product = static_cast<std::int64_t>(maxBandInd) * (h - y - 1);
    return static_cast<int>(roundHalfEven(static_cast<double>(product) / (h - 1)));
}

int spectrogramColourIndex(std::uint8_t v, double w, double minLev, double maxLev)
{
    if (!(maxLev > minLev))
        return 0;
    const double index = roundHalfEven((v + w - minLev) / (maxLev - minLev) * 255);
    if (std::isnan(index))
        return 0;
    return static_cast<int>(std::clamp(index, 0.0, 255.0));
}

TRowRun spectrogramColumnRows(int x, int w, std::int64_t displayStart, std::int64_t length)
{
    if (w <= 0 || length <= 0)
        return {};
    const auto at = [&](int column) { return firstItemOfColumn(column, w, length); };
    const std::int64_t first = displayStart + at(x);
    const std::int64_t last = displayStart + at(x + 1) - 1;
    return {first, std::max(first, last)};
}

void spectrogramPixels(const TSpectrogramParams& params, const TTimeRange& shown, int h, int w,
                       std::vector<std::uint32_t>& out)
{
    h = std::max(h, 0);
    w = std::max(w, 0);
    const std::uint32_t noData = params.colourMap ? params.colourMap->noDataColour : opaqueWhite;
    out.assign(static_cast<std::size_t>(h) * static_cast<std::size_t>(w), noData);
    const std::size_t bandCount =
        std::min(params.cache.bands(), static_cast<std::size_t>(std::max(params.bands.bandsLength(), 0)));
    const std::int64_t length = params.displayLength(shown);
    if (out.empty() || bandCount == 0 || length == 0)
        return;

    const std::vector<TColourTable> tables = bandColourTables(params, bandCount);
    std::vector<int> bandOfRow(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        bandOfRow[static_cast<std::size_t>(y)] = spectrogramBandOfRow(y, h, static_cast<int>(bandCount) - 1);

    std::vector<std::uint8_t> columnLevels(static_cast<std::size_t>(w) * bandCount);
    const std::int64_t start = params.displayStartInd(shown);
    for (int x = 0; x < w; ++x) {
        const TRowRun run = spectrogramColumnRows(x, w, start, length);
        const std::span<std::uint8_t> levels(columnLevels.data() + static_cast<std::size_t>(x) * bandCount, bandCount);
        params.cache.maximumOverRows(run.first, run.last, levels);
    }
    for (int y = 0; y < h; ++y) {
        const auto band = static_cast<std::size_t>(bandOfRow[static_cast<std::size_t>(y)]);
        const TColourTable& table = tables[band];
        std::uint32_t* row = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (std::size_t x = 0; x < static_cast<std::size_t>(w); ++x)
            row[x] = table[columnLevels[x * bandCount + band]];
    }
}

void colourScalePixels(const TColourMap& colourMap, int h, int w, std::vector<std::uint32_t>& out)
{
    h = std::max(h, 0);
    w = std::max(w, 0);
    out.resize(static_cast<std::size_t>(h) * static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const std::uint32_t colour = colourMap.colour(static_cast<double>(h - y) / h);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(y) * w, w, colour);
    }
}

std::vector<TSpectrogramAxisLabel> spectrogramFrequencyLabels(const TThirdOctaveBands& bands, const TFormatSettings& format)
{
    std::vector<TSpectrogramAxisLabel> labels;
    for (int k = bands.minBandInd() / 4; k <= bands.maxBandInd() / 4; ++k)
        labels.push_back({static_cast<double>(4 * k), bands.nominalFreqLabel(4 * k, format)});
    return labels;
}

std::string spectrogramLevelTitle(const TWeighting* weighting)
{
    const bool named = weighting && !weighting->unitLabel.empty();
    return "SPL (" + (named ? weighting->unitLabel : std::string("dB")) + ")";
}

TTimeRange spectrogramWheelZoom(const TTimeRange& shown, TDateTime centre, int delta)
{
    const double f = std::min(delta * 0.004, largestWheelStep);
    if (std::isnan(centre) || std::isnan(shown.startTime) || std::isnan(shown.endTime))
        return shown;
    return TTimeRange(shown.startTime + (centre - shown.startTime) * f, shown.endTime - (shown.endTime - centre) * f);
}

TTimeRange spectrogramPan(const TTimeRange& shown, double dx, double w)
{
    if (!(w > 0) || std::isnan(dx))
        return shown;
    const double shift = dx / w * (shown.endTime - shown.startTime);
    return TTimeRange(shown.startTime - shift, shown.endTime - shift);
}

} // namespace snv
