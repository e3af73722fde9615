#pragma once

// How the statistics of a time selection cut a recorder's selection into
// segments of periods, work each out on its own and join them.
//
// A segment is a fixed number of the project's periods, within the spans of
// periods the recorder's files answer for, so the segments do not depend on
// the number of threads.  Each segment is read from the runs of consecutive
// periods that one level file answers for: the level files' arrays are read
// in place, band by band, and never copied into per-band lists.  Joined in
// segment order, the segments give the same sums, bit for bit, whichever
// thread worked out each of them.

#include "core/WrappedBool.h"
#include "recordings/Hydrophones.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace snv::statistics {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Project periods of a segment: the unit of work on the worker threads.
constexpr std::int64_t segmentPeriods = 65536;

// ---- What every recorder shares -----------------------------------------------------

struct TMillisSpan {
    std::int64_t first;
    std::int64_t last;
};

// The spans of the excluding tags, in whole milliseconds, sorted and merged.
std::vector<TMillisSpan> excludedSpans(const TTagList& tags);

struct TSelection {
    explicit TSelection(const TPeriodGrid& grid) : grid(grid) {}

    TPeriodGrid grid;       // the project's
    std::int64_t first = 0; // project indices of the periods within the selection
    std::int64_t last = -1;
    std::vector<TMillisSpan> excluded;
    TDayNightDefinition dayNight;
    TEventSettings events;
    bool linearWeighting = true;
};

// The periods worked out so far, which the progress bar shows, and the flag
// that stops the work on the way when it ends early.
class TSharedProgress {
public:
    void addPeriods(std::int64_t n) { periods_.fetch_add(n, std::memory_order_relaxed); }
    std::int64_t periods() const { return periods_.load(std::memory_order_relaxed); }
    TWrappedBool& stopFlag() { return stop_; }
    bool stopRequested() const { return stop_.isSet(); }

private:
    std::atomic<std::int64_t> periods_{0};
    TWrappedBool stop_;
};

// ---- One recorder -----------------------------------------------------------------------

// Consecutive periods of the selection that one file answers for with
// consecutive periods of its own.
struct TRun {
    int file;
    std::int64_t k0;   // the file's first period
    std::int64_t ind0; // the project index of the first period
    std::size_t j0;    // position among the recorder's periods with data
    std::size_t length;
};

// Count and extremes of a band's values.
struct TBandRange {
    std::size_t count = 0;
    double lo = infinity;
    double hi = -infinity;

    void add(double v)
    {
        ++count;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// The stored levels of band b for the run's periods (fewer, or none, where
// the file holds fewer).
TBandRow bandLevels(const THydrophone& phone, const TRun& run, std::size_t b);

struct TRecorderTotals {
    double LeqEnergy = 0;
    double weightedEnergy = 0; // of the periods' weighted band sums
    double dayNightEnergy = 0;
    std::size_t leqCount = 0;      // periods with a Leq
    std::size_t weightedCount = 0; // periods with a weighted level
    std::vector<std::size_t> bandCount; // periods with a level in each band
    double Lpk = -infinity; // the largest peak; -infinity while there is none
    double LeqLinMax = -infinity;
    double LeqLinMin = infinity;
    std::vector<double> bandEnergy;
    TPercentileResult percentiles{};
    TPercentileResult percentilesWeighted{};
    std::vector<TPercentileResult> bandPercentiles;
    std::vector<std::int64_t> eventPeriods; // project indices of the periods where events start
};

// ---- Segments -------------------------------------------------------------------------

// Project indices of a segment's first and last periods.
struct TSegment {
    std::int64_t first;
    std::int64_t last;
};

// The segments of the selection for one recorder.  They lie within the
// spans of periods its files answer for: the periods between its
// recordings, however many, are passed over at once.
std::vector<TSegment> recorderSegments(const THydrophone& phone, const TSelection& selection);

// What one segment of the selection gives for one recorder.
struct TSegmentTotals {
    std::vector<TRun> runs;  // j0 counted from the segment's first period with data
    std::size_t periodsWithData = 0;
    double LeqEnergy = 0;
    double dayNightEnergy = 0;
    double Lpk = -infinity;
    double LeqLinMax = -infinity;
    double LeqLinMin = infinity;
    std::vector<double> bandEnergy;
    std::vector<TBandRange> ranges;
    std::size_t leqCount = 0;     // the periods' Leq values that are numbers
    std::vector<double> leqList;  // kept only for events: the percentiles read them in place
    std::vector<double> lpkList;
    std::vector<double> weightedList;
    double weightedEnergy = 0;
    std::vector<std::int64_t> listedPeriods; // the project index of each value events are looked for in
};

// Works out the segment's periods of the selection for one recorder into
// out, counting them in progress; gains are the weighting's band gains.
// weightedSums is scratch kept by the caller from segment to segment.
// False when stopped before the end.
bool computeSegment(const THydrophone& phone, const TLevFileTimeline& timeline, const TSelection& selection,
                    const std::vector<double>& gains, TSharedProgress& progress, TSegment segment,
                    std::vector<double>& weightedSums, TSegmentTotals& out);

// Adds the segments of one recorder, in order, to its totals' sums, counts
// and extremes over bandCount bands, and gives their runs (j0 counted over
// the whole selection) and every band's range.
void joinSegments(const std::vector<TSegmentTotals>& segments, std::size_t bandCount, TRecorderTotals& totals,
                  std::vector<TRun>& runs, std::vector<TBandRange>& ranges);

} // namespace snv::statistics
