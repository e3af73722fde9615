#include "recordings/LevFileTimeline.h"

#include "recordings/LevFile.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace snv {

std::int64_t TLevFileSpan::periodAt(std::int64_t t) const
{
    const double seconds = static_cast<double>(t - startMs) / 1000.0;
    return static_cast<std::int64_t>(std::floor(seconds / dt));
}

TLevFileSpan TLevFileSpan::of(const TLevFile& file)
{
    TLevFileSpan s;
    const TDateTime end = file.endTime();
    if (!std::isfinite(file.startTime) || !std::isfinite(end) || !(file.dt > 0) || !std::isfinite(file.dt) ||
        file.dataLength() <= 0)
        return s;
    s.startMs = dateTimeToMillis(file.startTime);
    s.dt = file.dt;
    s.periods = file.dataLength();
    const std::int64_t endMs = dateTimeToMillis(end);
    if (endMs < s.startMs)
        return s;
    // The last millisecond up to the end whose period the series holds.
    std::int64_t lo = s.startMs;
    std::int64_t hi = endMs;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo + 1) / 2;
        if (s.periodAt(mid) < s.periods)
            lo = mid;
        else
            hi = mid - 1;
    }
    s.lastMs = lo;
    return s;
}

TLevFileTimeline::TLevFileTimeline(std::span<const TLevFile* const> files)
{
    spans_.reserve(files.size());
    // (time, file): a file enters at its first millisecond and leaves after
    // its last.
    std::vector<std::pair<std::int64_t, int>> enter;
    std::vector<std::pair<std::int64_t, int>> leave;
    for (std::size_t i = 0; i < files.size(); ++i) {
        spans_.push_back(TLevFileSpan::of(*files[i]));
        const TLevFileSpan& s = spans_.back();
        if (!s.empty()) {
            enter.emplace_back(s.startMs, static_cast<int>(i));
            leave.emplace_back(s.lastMs + 1, static_cast<int>(i));
        }
    }
    std::sort(enter.begin(), enter.end());
    std::sort(leave.begin(), leave.end());

    std::set<int> active; // files holding the current time; the first in list order answers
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
        if (!segments_.empty() && segments_.back().file == winner && segments_.back().lastMs + 1 == t)
            segments_.back().lastMs = next - 1;
        else
            segments_.push_back({t, next - 1, winner});
    }
}

int TLevFileTimeline::fileAt(std::int64_t t) const
{
    auto it = std::upper_bound(segments_.begin(), segments_.end(), t,
                               [](std::int64_t time, const Segment& s) { return time < s.firstMs; });
    if (it == segments_.begin())
        return -1;
    --it;
    return t <= it->lastMs ? it->file : -1;
}

int TLevFileTimeline::Cursor::fileAt(std::int64_t t)
{
    const std::vector<Segment>& s = *segments_;
    while (next_ < s.size() && s[next_].lastMs < t)
        ++next_;
    return next_ < s.size() && s[next_].firstMs <= t ? s[next_].file : -1;
}

} // namespace snv
