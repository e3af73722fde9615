#include "ui/main/LevelSeries.h"

#include "core/Helper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

double roundedToTen(double v)
{
    return roundHalfEven(v / 10.0) * 10.0;
}

} // namespace

void TLevelSeriesPoints::reserve(std::size_t n)
{
    keys.reserve(n);
    values.reserve(n);
}

TLevelChartSeries::TLevelChartSeries() : prevRms(notANumber), prevPeak(notANumber) {}

void addLevelPoint(TLevelSeriesPoints& points, double x, double v, double& prev, TLevelExtent& extent)
{
    if (!std::isnan(v)) {
        points.keys.push_back(x);
        points.values.push_back(v);
        if (v < extent.lo)
            extent.lo = v;
        if (v > extent.hi)
            extent.hi = v;
    } else if (!std::isnan(prev)) {
        points.keys.push_back(x);
        points.values.push_back(notANumber);
    }
    prev = v;
}

void addLevelSlice(TLevelChartSeries& series, const std::vector<TDateTime>& times, const std::vector<double>& leqs,
                   const std::vector<double>& lpeaks, const std::vector<double>& leqWeighteds, bool linear,
                   std::size_t firstPoint, std::size_t lastPoint, TLevelExtent& extent)
{
    const std::vector<double>& rmsLevels = linear ? leqs : leqWeighteds;
    const std::size_t end = std::min({lastPoint, times.size(), rmsLevels.size(), lpeaks.size()});
    for (std::size_t k = firstPoint; k < end; ++k) {
        addLevelPoint(series.rms, times[k], rmsLevels[k], series.prevRms, extent);
        addLevelPoint(series.peak, times[k], lpeaks[k], series.prevPeak, extent);
    }
}

TLevelSeriesPoints levelEnvelope(const TLevelSeriesPoints& points, std::size_t bucket)
{
    TLevelSeriesPoints envelope;
    if (bucket == 0)
        return envelope;
    envelope.reserve(3 * (points.size() / bucket + 1));
    for (std::size_t first = 0; first < points.size(); first += bucket) {
        const std::size_t end = std::min(points.size(), first + bucket);
        std::size_t lo = end;
        std::size_t hi = end;
        std::size_t gap = end;
        for (std::size_t i = first; i < end; ++i) {
            const double v = points.values[i];
            if (std::isnan(v)) {
                if (gap == end)
                    gap = i;
                continue;
            }
            if (lo == end || v < points.values[lo])
                lo = i;
            if (hi == end || v > points.values[hi])
                hi = i;
        }
        std::size_t picked[3] = {lo, hi, gap};
        std::sort(std::begin(picked), std::end(picked));
        std::size_t last = end;
        for (std::size_t i : picked) {
            if (i == end || i == last)
                continue;
            envelope.keys.push_back(points.keys[i]);
            envelope.values.push_back(points.values[i]);
            last = i;
        }
    }
    return envelope;
}

std::optional<std::pair<double, double>> levelAxisRange(const TLevelExtent& extent)
{
    if (extent.empty())
        return std::nullopt;
    return std::make_pair(roundedToTen(std::floor(extent.lo)) - 5, roundedToTen(std::ceil(extent.hi)) + 5);
}

} // namespace snv
