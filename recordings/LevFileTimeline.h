#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace snv {

class TLevFile;

// The time span in which a level file holds periods, in whole milliseconds
// (the resolution of every time comparison of the program): from its start
// to the last millisecond that both lies within the file (start to end time,
// ends included) and falls into one of its periods.
struct TLevFileSpan {
    std::int64_t startMs = 0;
    std::int64_t lastMs = -1;
    double dt = 0;
    std::int64_t periods = 0;

    // An empty span when the file has no start, no usable period length or
    // no period.
    static TLevFileSpan of(const TLevFile& file);
    bool empty() const { return lastMs < startMs; }
    bool holds(std::int64_t t) const { return startMs <= t && t <= lastMs; }
    // Floor(seconds from the start / dt), as the file's own look-ups count it.
    std::int64_t periodAt(std::int64_t t) const;
};

// Which level file of a recorder answers for a time: the first file in list
// order that holds a period at that time.  Every look-up, statistic and
// series of a recorder goes through this one rule, so overlapping files are
// resolved the same way everywhere.  Built once from the list; look-ups cost
// a binary search, or nothing for a walk through rising times (Cursor).
class TLevFileTimeline {
public:
    struct Segment {
        std::int64_t firstMs;
        std::int64_t lastMs;
        std::int32_t file; // index in list order
    };

    TLevFileTimeline() = default;
    explicit TLevFileTimeline(std::span<const TLevFile* const> files);

    // Index of the file answering at t (whole milliseconds), -1 when none.
    int fileAt(std::int64_t t) const;
    const TLevFileSpan& span(int file) const { return spans_[static_cast<std::size_t>(file)]; }
    // Time-ordered, non-overlapping segments, each answered by one file.
    const std::vector<Segment>& segments() const { return segments_; }

    // Look-ups for times that never decrease.
    class Cursor {
    public:
        explicit Cursor(const TLevFileTimeline& timeline) : segments_(&timeline.segments_) {}
        int fileAt(std::int64_t t);

    private:
        const std::vector<Segment>* segments_;
        std::size_t next_ = 0;
    };

private:
    std::vector<TLevFileSpan> spans_;
    std::vector<Segment> segments_;
};

} // namespace snv
