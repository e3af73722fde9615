#include "recordings/LevFileTimeline.h"

#include "recordings/LevFile.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace snv {

namespace {

// The file starting at startMs with the reference's period continues the
// reference grid from period c when it starts at c's instant: no earlier
// than the millisecond c starts in, less than a millisecond after the exact
// instant c dt.
bool continuesReference(const TPeriodGrid& reference, double dt, std::int64_t startMs, std::int64_t c)
{
    if (!reference.usable() || dt != reference.dt())
        return false;
    const double exactOffset = static_cast<double>(c) * dt * 1000.0;
    const double offset = static_cast<double>(startMs - reference.startMs());
    return startMs == reference.startOf(c) || (offset >= exactOffset && offset - exactOffset < 1.0);
}

// Segments of the ranges [first, last] (one per file, in list order; empty
// where last < first), each answered by the first file in list order that
// holds it.
std::vector<TLevFileTimeline::Segment> firstHolders(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges)
{
    // (place, file): a file enters at its first place and leaves after its last.
    std::vector<std::pair<std::int64_t, int>> enter;
    std::vector<std::pair<std::int64_t, int>> leave;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].first <= ranges[i].second) {
            enter.emplace_back(ranges[i].first, static_cast<int>(i));
            leave.emplace_back(ranges[i].second + 1, static_cast<int>(i));
        }
    std::sort(enter.begin(), enter.end());
    std::sort(leave.begin(), leave.end());

    std::vector<TLevFileTimeline::Segment> segments;
    std::set<int> active; // files holding the current place; the first in list order answers
    std::size_t e = 0;
    std::size_t l = 0;
    while (e < enter.size() || l < leave.size()) {
        std::int64_t t = e < enter.size() ? enter[e].first : leave[l].first;
        if (l < leave.size())
            t = std::min(t, leave[l].first);
        for (; l < leave.size() && leave[l].first == t; ++l)
            active.erase(leave[l].second);
        for (; e < enter.size() && enter[e].first == t; ++e)
            active.insert(enter[e].second);
        if (active.empty())
            continue;
        std::int64_t next = e < enter.size() ? enter[e].first : leave[l].first;
        if (l < leave.size())
            next = std::min(next, leave[l].first);
        const int winner = *active.begin();
        if (!segments.empty() && segments.back().file == winner && segments.back().last + 1 == t)
            segments.back().last = next - 1;
        else
            segments.push_back({t, next - 1, winner});
    }
    return segments;
}

int segmentAt(const std::vector<TLevFileTimeline::Segment>& segments, std::int64_t x)
{
    auto it = std::upper_bound(segments.begin(), segments.end(), x,
                               [](std::int64_t place, const TLevFileTimeline::Segment& s) { return place < s.first; });
    if (it == segments.begin())
        return -1;
    --it;
    return x <= it->last ? it->file : -1;
}

} // namespace

TLevFileSpan TLevFileSpan::of(const TLevFile& file, const TPeriodGrid& reference)
{
    TLevFileSpan s;
    const TPeriodGrid own = file.periodGrid();
    if (!own.usable() || file.dataLength() <= 0 || !std::isfinite(file.endTime()))
        return s;
    const std::int64_t start = own.startMs();
    s.periods = file.dataLength();
    const std::int64_t c = reference.usable() ? reference.periodAt(start) : 0;
    s.onReference = continuesReference(reference, file.dt, start, c);
    s.grid = s.onReference ? reference : own;
    s.first = s.onReference ? c : 0;
    const std::int64_t end = s.grid.startOf(s.first + s.periods);
    if (end == TPeriodGrid::noTime)
        return s;
    s.startMs = s.grid.startOf(s.first);
    s.lastMs = end - 1;
    if (s.onReference) {
        s.firstPeriod = s.first;
        s.lastPeriod = s.first + s.periods - 1;
    } else if (reference.usable() && !s.empty()) {
        s.firstPeriod = reference.firstPeriodFrom(s.startMs);
        s.lastPeriod = reference.periodAt(s.lastMs);
    }
    return s;
}

TLevFileTimeline::TLevFileTimeline(std::span<const TLevFile* const> files, const TPeriodGrid& reference)
    : reference_(reference)
{
    spans_.reserve(files.size());
    std::vector<std::pair<std::int64_t, std::int64_t>> times;
    std::vector<std::pair<std::int64_t, std::int64_t>> periods;
    for (const TLevFile* file : files) {
        spans_.push_back(TLevFileSpan::of(*file, reference));
        const TLevFileSpan& s = spans_.back();
        times.emplace_back(s.startMs, s.lastMs);
        periods.emplace_back(s.empty() ? 0 : s.firstPeriod, s.empty() ? -1 : s.lastPeriod);
    }
    timeSegments_ = firstHolders(times);
    periodSegments_ = firstHolders(periods);
}

int TLevFileTimeline::fileAt(std::int64_t t) const { return segmentAt(timeSegments_, t); }

int TLevFileTimeline::fileAtPeriod(std::int64_t i) const { return segmentAt(periodSegments_, i); }

int TLevFileTimeline::Cursor::fileAt(std::int64_t x)
{
    const std::vector<Segment>& s = *segments_;
    while (next_ < s.size() && s[next_].last < x)
        ++next_;
    return next_ < s.size() && s[next_].first <= x ? s[next_].file : -1;
}

} // namespace snv
