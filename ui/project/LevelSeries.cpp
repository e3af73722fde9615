/*
 * Reads a recorder's RMS and peak level per period into float traces. Each trace is split into
 * parts that follow the recorder's spans, and each part is summarised into blocks that record
 * their lowest, highest and first missing place. A time range of a trace is then reduced to the
 * points a chart draws. recorderLevels fills the parts slice by slice on parallel workers, reusing
 * the memory of the previous traces, and then summarises them; traceDrawPoints scans whole blocks
 * through those summaries where the range allows and single periods elsewhere. Missing periods are
 * NaN in the traces and become NaN points that break the drawn line.
 */
#include "ui/project/LevelSeries.h"

#include "core/Helper.h"
#include "core/Parallel.h"
#include "core/WrappedBool.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophone.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {

// Pushed as a point value where a run of levels ends, so the drawn line breaks there.
constexpr double lineBreak = std::numeric_limits<double>::quiet_NaN();
// Periods read at once: the slice's arrays stay small and in cache, and
// slices are read side by side.
constexpr std::size_t periodsPerSlice = 8192;

// Used both for single period levels and for merging the extents of slices.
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
    // NaN is tested first and kept as it is; infinities also clamp, so 1e40 becomes about 3.4e38.
    return static_cast<float>(std::isnan(v) ? v : std::clamp(v, -largest, largest));
}

double roundedToTen(double v)
{
    // Divides by ten, rounds, and multiplies back: 47 gives 50 and 43 gives 40.
    return roundHalfEven(v / 10.0) * 10.0;
}

// The lowest and highest level and the first missing one of periods first
// ... end - 1 of a part's levels, places within the part.
TLevelTrace::TBlock scanPeriods(const std::vector<float>& levels, std::size_t first, std::size_t end)
{
    TLevelTrace::TBlock block;
    // end serves as the mark for "none yet" and is turned into noPeriod at the end.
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
        // The strict comparisons keep the earliest place when levels tie.
        if (lo == end || v < levels[lo])
            lo = i;
        if (hi == end || v > levels[hi])
            hi = i;
    }
    // Places are relative to the part and stored as 32-bit values.
    const auto place = [end](std::size_t i) { return i == end ? TLevelTrace::noPeriod : static_cast<std::uint32_t>(i); };
    block.lo = place(lo);
    block.hi = place(hi);
    block.gap = place(gap);
    return block;
}

// The same from the blocks of a part, first and end on block bounds (end
// may be the part's end).
TLevelTrace::TBlock scanBlocks(const TLevelTrace::TPart& part, std::size_t first, std::size_t end)
{
    TLevelTrace::TBlock result;
    // Rounds up so that a partial last block is included; with blocks of 4 periods, an end of 10
    // covers blocks 0 to 2.
    const std::size_t lastBlock = (end + TLevelTrace::blockLength - 1) / TLevelTrace::blockLength;
    for (std::size_t b = first / TLevelTrace::blockLength; b < lastBlock; ++b) {
        const TLevelTrace::TBlock& block = part.blocks[b];
        if (block.lo != TLevelTrace::noPeriod &&
            (result.lo == TLevelTrace::noPeriod || part.levels[block.lo] < part.levels[result.lo]))
            result.lo = block.lo;
        if (block.hi != TLevelTrace::noPeriod &&
            (result.hi == TLevelTrace::noPeriod || part.levels[block.hi] > part.levels[result.hi]))
            result.hi = block.hi;
        // Blocks are visited in time order, so the first block that has a gap gives the earliest
        // gap.
        if (result.gap == TLevelTrace::noPeriod)
            result.gap = block.gap;
    }
    return result;
}

// The lowest and highest level of periods first ... end - 1 of a trace and
// its first missing period (between parts, or missing in one), as places
// in the trace; npos for none.
struct TFound {
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();
    std::size_t lo = npos;
    std::size_t hi = npos;
    std::size_t gap = npos;
    float loValue = 0;
    float hiValue = 0;
};

// part: the first part that may meet first ... end - 1 (moved on as the
// parts before first are passed).
TFound scanTrace(const TLevelTrace& trace, std::size_t first, std::size_t end, std::size_t& part)
{
    TFound found;
    std::size_t covered = first; // periods before this are accounted for
    const auto noteGap = [&](std::size_t i) {
        if (found.gap == TFound::npos)
            found.gap = i;
    };
    // The part cursor persists between calls, so consecutive buckets in increasing order do not
    // rescan from the first part.
    while (part < trace.parts.size() && trace.parts[part].end() <= first)
        ++part;
    for (std::size_t k = part; k < trace.parts.size() && trace.parts[k].first < end; ++k) {
        const TLevelTrace::TPart& p = trace.parts[k];
        // from and to are places within p, clipped to the range being scanned.
        const std::size_t from = std::max(first, p.first) - p.first;
        const std::size_t to = std::min(end, p.end()) - p.first;
        // Periods between covered and this part belong to no part, and so count as missing.
        if (p.first + from > covered)
            noteGap(covered); // no part holds the periods before
        // True only when the blocks cover every level, that is when summarise ran after the last
        // resize.
        const bool summarised = p.blocks.size() * TLevelTrace::blockLength >= p.levels.size();
        // Block summaries are used only when the range starts on a block bound and ends on one or
        // at the part's end; any other range is scanned period by period.
        const bool onBlocks = summarised && from % TLevelTrace::blockLength == 0 &&
                              (to % TLevelTrace::blockLength == 0 || to == p.levels.size());
        const TLevelTrace::TBlock b = onBlocks ? scanBlocks(p, from, to) : scanPeriods(p.levels, from, to);
        if (b.gap != TLevelTrace::noPeriod)
            noteGap(p.first + b.gap);
        // The comparison uses the stored value, because places taken from different parts index
        // different level arrays.
        if (b.lo != TLevelTrace::noPeriod && (found.lo == TFound::npos || p.levels[b.lo] < found.loValue)) {
            found.lo = p.first + b.lo;
            found.loValue = p.levels[b.lo];
        }
        if (b.hi != TLevelTrace::noPeriod && (found.hi == TFound::npos || p.levels[b.hi] > found.hiValue)) {
            found.hi = p.first + b.hi;
            found.hiValue = p.levels[b.hi];
        }
        covered = p.first + to;
    }
    // A range that runs past the last part ends in missing periods.
    if (covered < end)
        noteGap(covered);
    return found;
}

// A bucket's lowest and highest level and its first missing one, in time
// order, each once.
void addBucket(const TLevelTrace& trace, std::size_t first, std::size_t end, std::size_t& part,
               TLevelSeriesPoints& points)
{
    const TFound found = scanTrace(trace, first, end, part);
    std::size_t picked[3] = {found.lo, found.hi, found.gap};
    // Sorting pushes the points in time order; npos sorts last, and a place picked twice (lo equal
    // to hi when the bucket holds one level) is skipped through last.
    std::sort(std::begin(picked), std::end(picked));
    std::size_t last = TFound::npos;
    for (std::size_t i : picked) {
        if (i == TFound::npos || i == last)
            continue;
        // The gap point carries NaN, so the line breaks at the first missing period.
        const float v = i == found.lo ? found.loValue : i == found.hi ? found.hiValue
                                                                      : std::numeric_limits<float>::quiet_NaN();
        points.push(trace.timeAt(i), v);
        last = i;
    }
}

// The parts of a trace of n periods over the recorder's spans (relative to
// the trace's first period), each part starting on a block bound; the
// memory of the previous parts is filled again where it can be.
std::vector<TLevelTrace::TPart> traceParts(const std::vector<TPeriodSpan>& spans, std::int64_t firstPeriod,
                                           std::size_t n, std::vector<TLevelTrace::TPart> reuse)
{
    std::vector<TLevelTrace::TPart> parts;
    for (const TPeriodSpan& span : spans) {
        // The span is made relative to the trace's first period and clipped to the range 0 to n.
        const std::int64_t from = std::max<std::int64_t>(span.first - firstPeriod, 0);
        const std::int64_t to = std::min<std::int64_t>(span.last - firstPeriod + 1, static_cast<std::int64_t>(n));
        if (to <= from)
            continue;
        // The part's start is aligned down to a block bound; with blocks of 4 periods a span from
        // 10 starts at 8, and periods 8 and 9 stay NaN.
        const auto first = static_cast<std::size_t>(from) / TLevelTrace::blockLength * TLevelTrace::blockLength;
        // A span that starts at or before the end of the previous part, once aligned, extends that
        // part instead of opening a new one.
        if (!parts.empty() && first <= parts.back().first + parts.back().levels.size()) {
            parts.back().levels.resize(static_cast<std::size_t>(to) - parts.back().first);
            continue;
        }
        TLevelTrace::TPart part;
        // Level vectors of the previous parts are taken by position, keeping their memory.
        if (parts.size() < reuse.size())
            part.levels = std::move(reuse[parts.size()].levels);
        part.first = first;
        part.levels.resize(static_cast<std::size_t>(to) - first);
        parts.push_back(std::move(part));
    }
    // Every level starts as NaN, so alignment padding, old values in reused memory and periods
    // that no slice fills all read as missing.
    for (TLevelTrace::TPart& part : parts)
        std::fill(part.levels.begin(), part.levels.end(), std::numeric_limits<float>::quiet_NaN());
    return parts;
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
    // Only the first NaN after a present level is pushed; levels 5, NaN, NaN, 7 give the points 5,
    // NaN, 7.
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

float TLevelTrace::level(std::size_t i) const
{
    // Finds the first part starting after i; only the part before it can hold i, which relies on
    // the parts being sorted by first.
    auto part = std::upper_bound(parts.begin(), parts.end(), i, [](std::size_t p, const TPart& t) { return p < t.first; });
    if (part == parts.begin())
        return std::numeric_limits<float>::quiet_NaN();
    --part;
    return i < part->end() ? part->levels[i - part->first] : std::numeric_limits<float>::quiet_NaN();
}

void TLevelTrace::setLevels(std::vector<float> levels)
{
    length = levels.size();
    parts.clear();
    // One part at 0 with no blocks, so scans read single periods until summarise runs.
    if (!levels.empty())
        parts.push_back({0, std::move(levels), {}});
}

void TLevelTrace::summarise()
{
    for (TPart& part : parts) {
        // The block count rounds up, so the last block may be shorter.
        part.blocks.resize((part.levels.size() + blockLength - 1) / blockLength);
        for (std::size_t b = 0; b < part.blocks.size(); ++b)
            part.blocks[b] = scanPeriods(part.levels, b * blockLength, std::min(part.levels.size(), (b + 1) * blockLength));
    }
}

TDateTime TLevelTrace::timeAt(std::size_t i) const { return grid.timeOf(firstPeriod + static_cast<std::int64_t>(i)); }

std::size_t TLevelTrace::indexAt(TDateTime t) const
{
    // A time that is not finite, or a grid that is not usable, maps to period 0.
    if (!std::isfinite(t) || !grid.usable())
        return 0;
    const std::int64_t i = grid.firstPeriodFrom(dateTimeToMillis(t)) - firstPeriod;
    // Clamped to the range 0 to size(), so the end of a range may equal size().
    return static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(size())));
}

void traceDrawPoints(const TLevelTrace& trace, double from, double to, int pixels, TLevelSeriesPoints& points)
{
    points.data = {};
    const std::size_t n = trace.size();
    // Points were cleared above, so an empty trace, no pixels or an empty range leave nothing to
    // draw.
    if (n == 0 || pixels <= 0 || !(to > from))
        return;
    const std::size_t a = trace.indexAt(from);
    const std::size_t b = trace.indexAt(to);
    const double perPixel = static_cast<double>(b - a) / pixels;
    // At two periods per pixel or fewer every period is drawn, with one extra period on each side
    // so the line reaches past the edges of the view.
    if (perPixel <= 2) {
        const std::size_t first = a > 0 ? a - 1 : 0;
        const std::size_t end = std::min(n, b + 1);
        points.reserve(end - first);
        // Starting from the level before the first period makes a gap just before the view break
        // the line correctly.
        double prev = first > 0 ? trace.level(first - 1) : lineBreak;
        TLevelExtent unused;
        for (std::size_t i = first; i < end; ++i)
            addLevelPoint(points, trace.timeAt(i), trace.level(i), prev, unused);
        return;
    }
    // The largest power of two not above perPixel, and at least 2; a perPixel of 13 gives a bucket
    // of 8.
    std::size_t bucket = 2;
    while (2 * bucket <= perPixel)
        bucket *= 2;
    // Buckets are aligned to multiples of the bucket size, so they fall on the same periods
    // whatever a is, with one extra bucket before the range and after it.
    const std::size_t first = (a / bucket) * bucket;
    const std::size_t start = first >= bucket ? first - bucket : 0;
    const std::size_t end = std::min(n, (b / bucket + 2) * bucket);
    // Each bucket adds at most three points.
    points.reserve(3 * ((end - start) / bucket + 1));
    std::size_t part = 0;
    for (std::size_t s = start; s < end; s += bucket)
        addBucket(trace, s, std::min(end, s + bucket), part, points);
}

TRecorderLevels recorderLevels(const THydrophone& phone, std::size_t index, std::int64_t firstPeriod,
                               const TPeriodGrid& project, const TWeighting& weighting, const TWrappedBool& cancel,
                               unsigned workers, TRecorderLevels reuse)
{
    TRecorderLevels levels = std::move(reuse);
    levels.index = index;
    levels.extent = TLevelExtent();
    // An uncalibrated recorder gets empty traces: no parts, but the grid and first period are
    // still set.
    const std::size_t n = phone.calibration.isOK() ? phone.periodCount(project, firstPeriod) : 0;
    const std::vector<TPeriodSpan> spans = n > 0 ? phone.periodSpans(project, traceJoinGap) : std::vector<TPeriodSpan>();
    for (TLevelTrace* trace : {&levels.rms, &levels.peak}) {
        trace->firstPeriod = firstPeriod;
        trace->grid = project;
        trace->length = n;
        trace->parts = traceParts(spans, firstPeriod, n, std::move(trace->parts));
    }
    if (n == 0)
        return levels;
    const bool linear = weighting.linear;
    // Gains are needed only for a non-linear weighting; with a linear one the weighted vector
    // below has length 0.
    const std::vector<double> gains = linear ? std::vector<double>() : phone.weightGains(weighting);
    // Slices of the parts, read side by side.
    struct TSlice {
        std::size_t part;
        std::size_t from;
        std::size_t count;
    };
    std::vector<TSlice> slices;
    // Slices are cut from the RMS parts, and the peak parts have the same layout because both come
    // from the same spans and n.
    for (std::size_t p = 0; p < levels.rms.parts.size(); ++p)
        for (std::size_t from = 0; from < levels.rms.parts[p].levels.size(); from += periodsPerSlice)
            slices.push_back({p, from, std::min(periodsPerSlice, levels.rms.parts[p].levels.size() - from)});
    const std::shared_ptr<const TLevFileTimeline> timeline = phone.timeline(project); // read by every slice
    const auto readSlice = [&](std::size_t k) {
        TLevelExtent extent;
        // A cancelled slice returns an empty extent and leaves its levels NaN.
        if (cancel.isSet())
            return extent;
        const TSlice& slice = slices[k];
        TLevelTrace::TPart& rmsPart = levels.rms.parts[slice.part];
        TLevelTrace::TPart& peakPart = levels.peak.parts[slice.part];
        const std::size_t count = slice.count;
        std::vector<double> leqs(count), lpeaks(count), weighteds(linear ? 0 : count);
        // The slice's first period in project terms is firstPeriod plus the part's start plus the
        // slice offset.
        phone.periodLevels(project, firstPeriod + static_cast<std::int64_t>(rmsPart.first + slice.from), leqs, lpeaks,
                           weighteds, gains);
        // The RMS trace holds the weighted level unless the weighting is linear.
        const std::vector<double>& rms = linear ? leqs : weighteds;
        for (std::size_t k2 = 0; k2 < count; ++k2) {
            widen(extent, rms[k2]);
            widen(extent, lpeaks[k2]);
            rmsPart.levels[slice.from + k2] = traceLevel(rms[k2]);
            peakPart.levels[slice.from + k2] = traceLevel(lpeaks[k2]);
        }
        return extent;
    };
    // Each slice writes its own range of the level arrays; the extents are merged afterwards, and
    // empty ones are skipped.
    for (const TLevelExtent& extent : parallelMap<TLevelExtent>(slices.size(), workers, readSlice))
        if (!extent.empty()) {
            widen(levels.extent, extent.lo);
            widen(levels.extent, extent.hi);
        }
    // Runs even after a cancel, so the blocks always cover the arrays that scanTrace reads.
    levels.rms.summarise();
    levels.peak.summarise();
    return levels;
}

std::optional<std::pair<double, double>> levelAxisRange(const TLevelExtent& extent)
{
    if (extent.empty())
        return std::nullopt;
    // An extent from 42.3 to 87.6 gives 42 → 40 → 35 and 88 → 90 → 95.
    return std::make_pair(roundedToTen(std::floor(extent.lo)) - 5, roundedToTen(std::ceil(extent.hi)) + 5);
}

} // namespace snv
