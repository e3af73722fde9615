#include "ui/project/LevelSeries.h"

#include "core/Helper.h"
#include "core/WrappedBool.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophone.h"
#include "recordings/ParallelMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {

constexpr double lineBreak = std::numeric_limits<double>::quiet_NaN();
// Periods read at once: the slice's arrays stay small and in cache, and
// slices are read side by side.
constexpr std::size_t periodsPerSlice = 8192;

void widen(TLevelExtent& extent, double v)
{
    if (v < extent.lo) // false for NaN
        extent.lo = v;
    if (v > extent.hi)
        extent.hi = v;
}

// A level as a trace keeps it; a number beyond a float's range (only a
// corrupt file holds one) becomes the largest float of its sign.
float traceLevel(double v)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::isnan(v) ? v : std::clamp(v, -largest, largest));
}

double roundedToTen(double v)
{
    return roundHalfEven(v / 10.0) * 10.0;
}

// The lowest and highest level and the first missing one of periods first
// ... end - 1.
TLevelTrace::TBlock scanPeriods(const std::vector<float>& levels, std::size_t first, std::size_t end)
{
    TLevelTrace::TBlock block;
    std::size_t lo = end;
    std::size_t hi = end;
    std::size_t gap = end;
    for (std::size_t i = first; i < end; ++i) {
        const float v = levels[i];
        if (std::isnan(v)) {
            if (gap == end)
                gap = i;
            continue;
        }
        if (lo == end || v < levels[lo])
            lo = i;
        if (hi == end || v > levels[hi])
            hi = i;
    }
    const auto place = [end](std::size_t i) { return i == end ? TLevelTrace::noPeriod : static_cast<std::uint32_t>(i); };
    block.lo = place(lo);
    block.hi = place(hi);
    block.gap = place(gap);
    return block;
}

// The same from the blocks of a trace, first and end on block bounds (end
// may be the trace's end).
TLevelTrace::TBlock scanBlocks(const TLevelTrace& trace, std::size_t first, std::size_t end)
{
    TLevelTrace::TBlock result;
    const std::size_t lastBlock = (end + TLevelTrace::blockLength - 1) / TLevelTrace::blockLength;
    for (std::size_t b = first / TLevelTrace::blockLength; b < lastBlock; ++b) {
        const TLevelTrace::TBlock& block = trace.blocks[b];
        if (block.lo != TLevelTrace::noPeriod &&
            (result.lo == TLevelTrace::noPeriod || trace.levels[block.lo] < trace.levels[result.lo]))
            result.lo = block.lo;
        if (block.hi != TLevelTrace::noPeriod &&
            (result.hi == TLevelTrace::noPeriod || trace.levels[block.hi] > trace.levels[result.hi]))
            result.hi = block.hi;
        if (result.gap == TLevelTrace::noPeriod)
            result.gap = block.gap;
    }
    return result;
}

// A bucket's lowest and highest level and its first missing one, in time
// order, each once.
void addBucket(const TLevelTrace& trace, std::size_t first, std::size_t end, TLevelSeriesPoints& points)
{
    const bool summarised = trace.blocks.size() * TLevelTrace::blockLength >= trace.size();
    const bool onBlocks = summarised && first % TLevelTrace::blockLength == 0 &&
                          (end % TLevelTrace::blockLength == 0 || end == trace.size());
    const TLevelTrace::TBlock found = onBlocks ? scanBlocks(trace, first, end) : scanPeriods(trace.levels, first, end);
    std::uint32_t picked[3] = {found.lo, found.hi, found.gap};
    std::sort(std::begin(picked), std::end(picked));
    std::uint32_t last = TLevelTrace::noPeriod;
    for (std::uint32_t i : picked) {
        if (i == TLevelTrace::noPeriod || i == last)
            continue;
        points.push(trace.timeAt(i), trace.levels[i]);
        last = i;
    }
}

} // namespace

std::vector<double> TLevelSeriesPoints::keys() const
{
    std::vector<double> result(size());
    for (std::size_t i = 0; i < size(); ++i)
        result[i] = key(i);
    return result;
}

std::vector<double> TLevelSeriesPoints::values() const
{
    std::vector<double> result(size());
    for (std::size_t i = 0; i < size(); ++i)
        result[i] = value(i);
    return result;
}

void TLevelSeriesPoints::reserve(std::size_t n)
{
    data.reserve(static_cast<qsizetype>(n));
}

void addLevelPoint(TLevelSeriesPoints& points, double x, double v, double& prev, TLevelExtent& extent)
{
    if (!std::isnan(v)) {
        points.push(x, v);
        if (v < extent.lo)
            extent.lo = v;
        if (v > extent.hi)
            extent.hi = v;
    } else if (!std::isnan(prev)) {
        points.push(x, lineBreak);
    }
    prev = v;
}

void TLevelTrace::summarise()
{
    blocks.resize((size() + blockLength - 1) / blockLength);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        blocks[b] = scanPeriods(levels, b * blockLength, std::min(size(), (b + 1) * blockLength));
}

TDateTime TLevelTrace::timeAt(std::size_t i) const { return grid.timeOf(firstPeriod + static_cast<std::int64_t>(i)); }

std::size_t TLevelTrace::indexAt(TDateTime t) const
{
    if (!std::isfinite(t) || !grid.usable())
        return 0;
    const std::int64_t i = grid.firstPeriodFrom(dateTimeToMillis(t)) - firstPeriod;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(size())));
}

void traceDrawPoints(const TLevelTrace& trace, double from, double to, int pixels, TLevelSeriesPoints& points)
{
    points.data = {};
    const std::size_t n = trace.size();
    if (n == 0 || pixels <= 0 || !(to > from))
        return;
    const std::size_t a = trace.indexAt(from);
    const std::size_t b = trace.indexAt(to);
    const double perPixel = static_cast<double>(b - a) / pixels;
    if (perPixel <= 2) {
        const std::size_t first = a > 0 ? a - 1 : 0;
        const std::size_t end = std::min(n, b + 1);
        points.reserve(end - first);
        double prev = first > 0 ? trace.levels[first - 1] : lineBreak;
        TLevelExtent unused;
        for (std::size_t i = first; i < end; ++i)
            addLevelPoint(points, trace.timeAt(i), trace.levels[i], prev, unused);
        return;
    }
    std::size_t bucket = 2;
    while (2 * bucket <= perPixel)
        bucket *= 2;
    const std::size_t first = (a / bucket) * bucket;
    const std::size_t start = first >= bucket ? first - bucket : 0;
    const std::size_t end = std::min(n, (b / bucket + 2) * bucket);
    points.reserve(3 * ((end - start) / bucket + 1));
    for (std::size_t s = start; s < end; s += bucket)
        addBucket(trace, s, std::min(end, s + bucket), points);
}

TRecorderLevels recorderLevels(const THydrophone& phone, std::size_t index, std::int64_t firstPeriod,
                               const TPeriodGrid& project, const TWeighting& weighting, const TWrappedBool& cancel,
                               unsigned workers, TRecorderLevels reuse)
{
    TRecorderLevels levels = std::move(reuse);
    levels.index = index;
    levels.extent = TLevelExtent();
    const std::size_t n = phone.calibration.isOK() ? phone.periodCount(project, firstPeriod) : 0;
    for (TLevelTrace* trace : {&levels.rms, &levels.peak}) {
        trace->firstPeriod = firstPeriod;
        trace->grid = project;
        trace->levels.assign(n, std::numeric_limits<float>::quiet_NaN());
    }
    if (n == 0) {
        levels.rms.blocks.clear();
        levels.peak.blocks.clear();
        return levels;
    }
    const bool linear = weighting.linear;
    const std::vector<double> gains = linear ? std::vector<double>() : phone.weightGains(weighting);
    const std::size_t slices = (n + periodsPerSlice - 1) / periodsPerSlice;
    const std::shared_ptr<const TLevFileTimeline> timeline = phone.timeline(project); // read by every slice
    const auto readSlice = [&](std::size_t slice) {
        TLevelExtent extent;
        if (cancel.isSet())
            return extent;
        const std::size_t first = slice * periodsPerSlice;
        const std::size_t count = std::min(periodsPerSlice, n - first);
        std::vector<double> leqs(count), lpeaks(count), weighteds(linear ? 0 : count);
        phone.periodLevels(project, firstPeriod + static_cast<std::int64_t>(first), leqs, lpeaks, weighteds, gains);
        const std::vector<double>& rms = linear ? leqs : weighteds;
        for (std::size_t k = 0; k < count; ++k) {
            widen(extent, rms[k]);
            widen(extent, lpeaks[k]);
            levels.rms.levels[first + k] = traceLevel(rms[k]);
            levels.peak.levels[first + k] = traceLevel(lpeaks[k]);
        }
        return extent;
    };
    for (const TLevelExtent& extent : parallelMap<TLevelExtent>(slices, workers, readSlice))
        if (!extent.empty()) {
            widen(levels.extent, extent.lo);
            widen(levels.extent, extent.hi);
        }
    levels.rms.summarise();
    levels.peak.summarise();
    return levels;
}

std::optional<std::pair<double, double>> levelAxisRange(const TLevelExtent& extent)
{
    if (extent.empty())
        return std::nullopt;
    return std::make_pair(roundedToTen(std::floor(extent.lo)) - 5, roundedToTen(std::ceil(extent.hi)) + 5);
}

} // namespace snv
