#pragma once

#include "core/PeriodGrid.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace snv {

class TLevFile;

// Where a level file's periods lie, in whole milliseconds (the resolution of
// every time comparison of the program) and on a reference grid: the
// project's period grid, or the recorder's own.
//
// A file with the reference's period that starts on it, within the rounding
// of the grid's starts to the millisecond, continues that grid: its period k
// is the grid's period first + k.  Its own grid rounds the same instants
// from another start and would put some of them a millisecond apart (at
// periods such as 1/3 s), so that the period holding a grid time would come
// twice and the next one never.  Any other file is read on its own grid.
struct TLevFileSpan {
    TPeriodGrid grid;        // the grid the file's periods are read on
    std::int64_t first = 0;  // the period of grid that is the file's period 0
    bool onReference = false;
    std::int64_t periods = 0;
    // The times the file answers for: from its start to its last millisecond
    // that falls into one of its periods.
    std::int64_t startMs = 0;
    std::int64_t lastMs = -1;
    // The reference periods it answers for: those whose start it holds.
    std::int64_t firstPeriod = 0;
    std::int64_t lastPeriod = -1;

    // An empty span when the file has no start, no usable period length or
    // no period.
    static TLevFileSpan of(const TLevFile& file, const TPeriodGrid& reference);
    bool empty() const { return lastMs < startMs; }
    bool holds(std::int64_t t) const { return startMs <= t && t <= lastMs; }
    // The file's period holding t.
    std::int64_t periodAt(std::int64_t t) const { return grid.periodAt(t) - first; }
    // The file's period answering reference period i, which starts at t.
    std::int64_t periodOf(std::int64_t i, std::int64_t t) const { return onReference ? i - first : periodAt(t); }
};

// Which level file of a recorder answers for a time, or for a period of the
// reference grid: the first file in list order that holds it.  Every
// look-up, statistic and series of a recorder goes through this one rule, so
// overlapping files are resolved the same way everywhere.  Built once from
// the list; look-ups cost a binary search, or nothing for a walk through
// rising times or periods (Cursor).
class TLevFileTimeline {
public:
    // Consecutive times (milliseconds) or reference periods, first ... last,
    // answered by one file.
    struct Segment {
        std::int64_t first;
        std::int64_t last;
        std::int32_t file; // index in list order
    };

    TLevFileTimeline() = default;
    TLevFileTimeline(std::span<const TLevFile* const> files, const TPeriodGrid& reference);

    const TPeriodGrid& reference() const { return reference_; }
    // Index of the file answering at t (whole milliseconds), -1 when none.
    int fileAt(std::int64_t t) const;
    // Index of the file answering for reference period i, -1 when none.
    int fileAtPeriod(std::int64_t i) const;
    const TLevFileSpan& span(int file) const { return spans_[static_cast<std::size_t>(file)]; }
    // Time-ordered, non-overlapping segments, in milliseconds and in
    // reference periods.
    const std::vector<Segment>& timeSegments() const { return timeSegments_; }
    const std::vector<Segment>& periodSegments() const { return periodSegments_; }

    // Look-ups of times, or periods, that never decrease.
    class Cursor {
    public:
        explicit Cursor(const std::vector<Segment>& segments) : segments_(&segments) {}
        int fileAt(std::int64_t x);

    private:
        const std::vector<Segment>* segments_;
        std::size_t next_ = 0;
    };
    Cursor timeCursor() const { return Cursor(timeSegments_); }
    Cursor periodCursor() const { return Cursor(periodSegments_); }

    // The runs of reference periods first ... last that one file answers
    // with consecutive periods of its own, in rising order:
    // run(file, k0, i0, length) for periods i0 ... i0 + length - 1 read from
    // the file's periods k0 ... k0 + length - 1.  Periods no file answers
    // are left out.
    template <class Run>
    void forEachRun(std::int64_t first, std::int64_t last, Run run) const;

private:
    TPeriodGrid reference_;
    std::vector<TLevFileSpan> spans_;
    std::vector<Segment> timeSegments_;
    std::vector<Segment> periodSegments_;
};

template <class Run>
void TLevFileTimeline::forEachRun(std::int64_t first, std::int64_t last, Run run) const
{
    for (const Segment& s : periodSegments_) {
        if (s.last < first)
            continue;
        if (s.first > last)
            break;
        const std::int64_t a = std::max(s.first, first);
        const std::int64_t b = std::min(s.last, last);
        const TLevFileSpan& sp = spans_[static_cast<std::size_t>(s.file)];
        if (sp.onReference) {
            run(static_cast<int>(s.file), a - sp.first, a, b - a + 1);
            continue;
        }
        // On its own grid a file's periods follow the reference's one by one
        // unless the two periods differ; a run ends where they part.
        std::int64_t i0 = a;
        std::int64_t k0 = sp.periodAt(reference_.startOf(a));
        for (std::int64_t i = a + 1; i <= b + 1; ++i) {
            const std::int64_t k = i <= b ? sp.periodAt(reference_.startOf(i)) : k0 + (i - i0) + 1;
            if (k != k0 + (i - i0)) {
                run(static_cast<int>(s.file), k0, i0, i - i0);
                i0 = i;
                k0 = k;
            }
        }
    }
}

} // namespace snv
