// Statistics of a time selection for every recorder of a project.
//
// The selection is walked on the project's period grid.  A period belongs
// to the selection when its time lies within it; the selection's duration
// counts all of them.  The levels are read from the periods that are not
// excluded by a tag and where the recorder has a value: the overall levels
// (Leq, weighted Leq, band levels, Ldn) are energy means over those periods
// alone, so that an overall level always lies between the lowest and the
// highest level it averages, and the exposure levels (SEL, band SEL) are
// their total energy.  Excluded time and time without data are not silence:
// nothing was heard there, or it was removed.
//
// Each recorder is worked out on its own, from the runs of consecutive
// periods that one level file answers for: the level files' arrays are
// read in place, band by band, and never copied into per-band lists.  The
// selection is cut into segments of a fixed number of periods; the segments
// of every recorder are worked out on worker threads, then joined in
// segment order, and the percentiles of every band and list are again
// tasks of their own.  The segments do not depend on the number of threads,
// so the results are the same, bit for bit, with any number of threads.

#include "recordings/Hydrophones.h"

#include "core/DoubleList.h"
#include "core/Helper.h"
#include "core/NotANumber.h"
#include "core/ThreadCount.h"
#include "recordings/LevelEnergy.h"
#include "recordings/LevelPercentiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

namespace snv {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Periods between two looks at the stop flag and the progress count.
constexpr std::int64_t workChunk = 4096;
// Below this many recorder periods the work runs on the calling thread.
constexpr std::int64_t inlineWork = 100000;
constexpr auto progressInterval = std::chrono::milliseconds(40);
// Periods whose band energies are worked out together, small enough for
// the rows read to stay in the cache.
constexpr std::size_t energyBlock = 2048;
// Project periods of a segment: the unit of work on the worker threads.
constexpr std::int64_t segmentPeriods = 65536;

// ---- Excluded spans ------------------------------------------------------------------

struct TMillisSpan {
    std::int64_t first;
    std::int64_t last;
};

// The spans of the excluding tags, in whole milliseconds, sorted and merged.
std::vector<TMillisSpan> excludedSpans(const TTagList& tags)
{
    std::vector<TMillisSpan> spans;
    for (const TTag& tag : tags)
        if (tag.exclude && !std::isnan(tag.startTime) && !std::isnan(tag.endTime)) {
            const TMillisSpan s{dateTimeToMillis(tag.startTime), dateTimeToMillis(tag.endTime)};
            if (s.first <= s.last)
                spans.push_back(s);
        }
    std::sort(spans.begin(), spans.end(), [](const TMillisSpan& a, const TMillisSpan& b) { return a.first < b.first; });
    std::vector<TMillisSpan> merged;
    for (const TMillisSpan& s : spans) {
        if (!merged.empty() && s.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, s.last);
        else
            merged.push_back(s);
    }
    return merged;
}

// Exclusion of times that never decrease.
class TExclusionCursor {
public:
    explicit TExclusionCursor(const std::vector<TMillisSpan>& spans) : spans_(spans) {}
    bool excluded(std::int64_t t)
    {
        while (next_ < spans_.size() && spans_[next_].last < t)
            ++next_;
        return next_ < spans_.size() && spans_[next_].first <= t;
    }

private:
    const std::vector<TMillisSpan>& spans_;
    std::size_t next_ = 0;
};

// ---- What every recorder shares -----------------------------------------------------

struct TSelection {
    explicit TSelection(const TPeriodGrid& grid) : grid(grid) {}

    TPeriodGrid grid;       // the project's: index ind is its period ind - 1
    std::int64_t first = 1; // project indices of the periods within the selection
    std::int64_t last = 0;
    std::vector<TMillisSpan> excluded;
    TDayNightDefinition dayNight;
    TEventSettings events;
    bool linearWeighting = true;
};

class TSharedProgress {
public:
    void addPeriods(std::int64_t n) { periods_.fetch_add(n, std::memory_order_relaxed); }
    std::int64_t periods() const { return periods_.load(std::memory_order_relaxed); }
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> periods_{0};
    std::atomic<bool> stop_{false};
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
TBandRow bandLevels(const THydrophone& phone, const TRun& run, std::size_t b)
{
    const TLevFile& file = phone.levFile(static_cast<std::size_t>(run.file));
    if (static_cast<int>(b) > file.bands.maxBandInd() || b >= file.bandRowCount())
        return {};
    return file.bandRow(b).subrow(static_cast<std::size_t>(run.k0), run.length);
}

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

// The periods [first, last] of the selection for one recorder.
class TSegmentStatistics {
public:
    TSegmentStatistics(const THydrophone& phone, const TLevFileTimeline& timeline, const TSelection& selection,
                       const std::vector<double>& gains, TSharedProgress& progress, std::int64_t first,
                       std::int64_t last, std::vector<double>& weightedSums)
        : phone_(phone), timeline_(timeline), selection_(selection), gains_(gains), progress_(progress),
          f_(phone.calibration.calibrationFactor()), first_(first), last_(last), weightedSums_(weightedSums)
    {
    }

    // False when stopped before the end.
    bool compute(TSegmentTotals& out)
    {
        const std::size_t bandCount = gains_.size();
        out.bandEnergy.assign(bandCount, 0.0);
        out.ranges.assign(bandCount, TBandRange{});
        if (!phone_.calibration.isOK()) {
            // An uncalibrated recorder has no values at all.
            progress_.addPeriods(last_ - first_ + 1);
            return true;
        }
        if (!findRuns(out))
            return false;
        levelPass(out);
        if (!bandPass(out))
            return false;
        weightedPass(out);
        if (selection_.dayNight.showDayNightLevel)
            dayNightPass(out);
        return true;
    }

private:
    bool findRuns(TSegmentTotals& out)
    {
        TLevFileTimeline::Cursor files = timeline_.periodCursor();
        TExclusionCursor exclusion(selection_.excluded);
        std::vector<TRun>& runs = out.runs;
        std::size_t withData = 0;
        for (std::int64_t ind = first_; ind <= last_; ++ind) {
            if ((ind - first_) % workChunk == workChunk - 1) {
                progress_.addPeriods(workChunk);
                if (progress_.stopRequested())
                    return false;
            }
            const std::int64_t period = ind - 1;
            const std::int64_t t = selection_.grid.startOf(period);
            if (t == TPeriodGrid::noTime || exclusion.excluded(t))
                continue;
            const int file = files.fileAt(period);
            if (file < 0)
                continue;
            const std::int64_t k = timeline_.span(file).periodOf(period, t);
            if (!runs.empty()) {
                TRun& run = runs.back();
                const auto length = static_cast<std::int64_t>(run.length);
                if (run.file == file && run.k0 + length == k && run.ind0 + length == ind) {
                    ++run.length;
                    ++withData;
                    continue;
                }
            }
            runs.push_back({file, k, ind, withData, 1});
            ++withData;
        }
        progress_.addPeriods((last_ - first_ + 1) % workChunk);
        out.periodsWithData = withData;
        return true;
    }

    const TLevFile& fileOf(const TRun& run) const { return phone_.levFile(static_cast<std::size_t>(run.file)); }

    // The series events are looked for in; none when detection is off.
    std::optional<TEventType> eventList() const
    {
        if (!selection_.events.enabled)
            return std::nullopt;
        return selection_.events.eventType;
    }

    void levelPass(TSegmentTotals& out)
    {
        const bool leqEvents = eventList() == TEventType::LeqThreshold && selection_.linearWeighting;
        const bool keepPeaks = eventList() == TEventType::LpkThreshold;
        if (leqEvents)
            out.leqList.reserve(out.periodsWithData);
        for (const TRun& run : out.runs) {
            const TLevFile& file = fileOf(run);
            for (std::size_t m = 0; m < run.length; ++m) {
                const TLeqLpk s = file.data[static_cast<std::size_t>(run.k0) + m].calibrated(f_);
                const std::int64_t ind = run.ind0 + static_cast<std::int64_t>(m);
                if (!std::isnan(s.Leq)) {
                    out.LeqEnergy += energyOfLevel(s.Leq);
                    ++out.leqCount;
                    if (leqEvents) {
                        out.leqList.push_back(s.Leq);
                        out.listedPeriods.push_back(ind);
                    }
                    if (s.Leq > out.LeqLinMax)
                        out.LeqLinMax = s.Leq;
                    if (out.LeqLinMin > s.Leq)
                        out.LeqLinMin = s.Leq;
                }
                if (!std::isnan(s.Lpk)) {
                    if (keepPeaks) {
                        out.lpkList.push_back(s.Lpk);
                        out.listedPeriods.push_back(ind);
                    }
                    if (s.Lpk > out.Lpk)
                        out.Lpk = s.Lpk;
                }
            }
        }
    }

    // Band energies and, bands in rising order within each period, the
    // weighted energy of every period, file by file so that a file's rows
    // are read while they are in the cache.
    bool bandPass(TSegmentTotals& out)
    {
        const std::size_t bandCount = gains_.size();
        std::vector<double> energies(energyBlock);
        // Scratch kept by the worker from segment to segment: fresh pages
        // cost more here than the sums themselves.
        weightedSums_.assign(out.periodsWithData, 0.0);
        for (const TRun& run : out.runs) {
            if (progress_.stopRequested())
                return false;
            for (std::size_t first = 0; first < run.length; first += energyBlock) {
                double* sums = weightedSums_.data() + run.j0 + first;
                for (std::size_t b = 0; b < bandCount; ++b) {
                    const TBandRow row = bandLevels(phone_, run, b);
                    if (first >= row.size())
                        continue;
                    const double gain = gains_[b];
                    row.subrow(first, energyBlock).visit([&](auto levels) {
                        energiesOfLevels(levels, f_, energies);
                        // Kept in registers: the stores to sums could otherwise alias them.
                        double energy = out.bandEnergy[b];
                        TBandRange range = out.ranges[b];
                        for (std::size_t m = 0; m < levels.size(); ++m) {
                            const double level = levels[m] + f_;
                            if (std::isnan(level))
                                continue;
                            const double e = energies[m];
                            energy += e;
                            sums[m] += e * gain;
                            range.add(level);
                        }
                        out.bandEnergy[b] = energy;
                        out.ranges[b] = range;
                    });
                }
            }
        }
        return true;
    }

    void weightedPass(TSegmentTotals& out)
    {
        const bool weightedEvents = eventList() == TEventType::LeqThreshold && !selection_.linearWeighting;
        out.weightedList.reserve(out.periodsWithData);
        for (const TRun& run : out.runs)
            for (std::size_t m = 0; m < run.length; ++m) {
                const double sum = weightedSums_[run.j0 + m];
                if (sum != 0) { // a NaN sum counts as a value
                    out.weightedList.push_back(10 * std::log10(sum));
                    out.weightedEnergy += sum;
                    if (weightedEvents)
                        out.listedPeriods.push_back(run.ind0 + static_cast<std::int64_t>(m));
                }
            }
    }

    void dayNightPass(TSegmentTotals& out)
    {
        const TDayNightDefinition& dn = selection_.dayNight;
        const double nightFactor = std::pow(10.0, 0.1 * dn.nightPenaltydB);
        for (const TRun& run : out.runs)
            for (std::size_t m = 0; m < run.length; ++m) {
                const double sum = weightedSums_[run.j0 + m];
                const bool day = startsInDaytime(dn, selection_.grid.startOf(run.ind0 + static_cast<std::int64_t>(m) - 1));
                out.dayNightEnergy += day ? sum : sum * nightFactor;
            }
    }

    const THydrophone& phone_;
    const TLevFileTimeline& timeline_;
    const TSelection& selection_;
    const std::vector<double>& gains_;
    TSharedProgress& progress_;
    const double f_;
    const std::int64_t first_;
    const std::int64_t last_;
    std::vector<double>& weightedSums_;
};

// The segments of one recorder joined in order, and what is worked out from
// the whole selection: percentiles and events.
class TRecorderStatistics {
public:
    TRecorderStatistics(const THydrophone& phone, const TSelection& selection, std::vector<double> gains)
        : phone_(phone), timeline_(phone.timeline(selection.grid)), selection_(selection), gains_(std::move(gains)),
          f_(phone.calibration.calibrationFactor())
    {
    }

    const THydrophone& phone() const { return phone_; }
    const TLevFileTimeline& timeline() const { return *timeline_; }
    const std::vector<double>& gains() const { return gains_; }
    std::size_t bandCount() const { return gains_.size(); }

    // Joins the segments, in order, into the totals; their lists are kept
    // as they are, in segment order.
    void join(std::vector<TSegmentTotals>& segments)
    {
        const std::size_t bandCount = gains_.size();
        totals.bandEnergy.assign(bandCount, 0.0);
        totals.bandCount.assign(bandCount, 0);
        totals.bandPercentiles.assign(bandCount, levelPercentiles(std::span<const double>{}, 0));
        totals.percentiles = levelPercentiles(std::span<const double>{}, 0);
        totals.percentilesWeighted = totals.percentiles;
        ranges_.assign(bandCount, TBandRange{});
        std::size_t withData = 0;
        for (TSegmentTotals& s : segments) {
            for (TRun run : s.runs) {
                run.j0 += withData;
                runs_.push_back(run);
            }
            withData += s.periodsWithData;
            totals.LeqEnergy += s.LeqEnergy;
            totals.leqCount += s.leqCount;
            totals.weightedCount += s.weightedList.size();
            totals.dayNightEnergy += s.dayNightEnergy;
            totals.Lpk = std::max(totals.Lpk, s.Lpk);
            totals.LeqLinMax = std::max(totals.LeqLinMax, s.LeqLinMax);
            totals.LeqLinMin = std::min(totals.LeqLinMin, s.LeqLinMin);
            for (std::size_t b = 0; b < bandCount && b < s.bandEnergy.size(); ++b) {
                totals.bandEnergy[b] += s.bandEnergy[b];
                totals.bandCount[b] += s.ranges[b].count;
                TBandRange& r = ranges_[b];
                r.count += s.ranges[b].count;
                r.lo = std::min(r.lo, s.ranges[b].lo);
                r.hi = std::max(r.hi, s.ranges[b].hi);
            }
            totals.weightedEnergy += s.weightedEnergy;
        }
        segments_ = std::move(segments);
    }

    bool calibrated() const { return phone_.calibration.isOK(); }

    // The percentiles of band b, read from the level files in place.
    void bandPercentiles(std::size_t b)
    {
        const TBandRange& range = ranges_[b];
        totals.bandPercentiles[b] =
            levelPercentilesOf(range.count, range.lo, range.hi, totals.bandEnergy[b], [&](auto&& visit) {
                for (const TRun& run : runs_)
                    bandLevels(phone_, run, b).visit([&](auto levels) {
                        for (const auto stored : levels) {
                            const double level = stored + f_;
                            if (!std::isnan(level))
                                visit(level);
                        }
                    });
            });
    }

    void listPercentilesAndEvents()
    {
        // The Leq values read in place from the level files, as the bands'.
        totals.percentiles = levelPercentilesOf(totals.leqCount, totals.LeqLinMin, totals.LeqLinMax, totals.LeqEnergy,
                                                [&](auto&& visit) {
                                                    for (const TRun& run : runs_) {
                                                        const TLevFile& file = phone_.levFile(static_cast<std::size_t>(run.file));
                                                        for (std::size_t m = 0; m < run.length; ++m) {
                                                            const double leq =
                                                                file.data[static_cast<std::size_t>(run.k0) + m].Leq + f_;
                                                            if (!std::isnan(leq))
                                                                visit(leq);
                                                        }
                                                    }
                                                });
        totals.percentilesWeighted = levelPercentiles(parts(&TSegmentTotals::weightedList), totals.weightedEnergy);
        detectEvents();
    }

    TRecorderTotals totals;

private:
    std::vector<std::span<const double>> parts(std::vector<double> TSegmentTotals::*list) const
    {
        std::vector<std::span<const double>> p;
        for (const TSegmentTotals& s : segments_)
            p.emplace_back(s.*list);
        return p;
    }

    template <class T>
    std::vector<T> joined(std::vector<T> TSegmentTotals::*list) const
    {
        std::vector<T> all;
        for (const TSegmentTotals& s : segments_)
            all.insert(all.end(), (s.*list).begin(), (s.*list).end());
        return all;
    }

    void detectEvents()
    {
        const TEventSettings& events = selection_.events;
        if (!events.enabled)
            return;
        std::vector<double> TSegmentTotals::*list = nullptr;
        if (events.eventType == TEventType::LeqThreshold)
            list = selection_.linearWeighting ? &TSegmentTotals::leqList : &TSegmentTotals::weightedList;
        else if (events.eventType == TEventType::LpkThreshold)
            list = &TSegmentTotals::lpkList;
        if (!list)
            return;
        const std::vector<std::int64_t> listedPeriods = joined(&TSegmentTotals::listedPeriods);
        // Each crossing is placed at the period whose level crossed.
        for (const std::int32_t i : TDoubleList(joined(list)).eventIndices(events))
            totals.eventPeriods.push_back(listedPeriods[static_cast<std::size_t>(i)]);
    }

    const THydrophone& phone_;
    const std::shared_ptr<const TLevFileTimeline> timeline_;
    const TSelection& selection_;
    const std::vector<double> gains_;
    const double f_;
    std::vector<TRun> runs_;
    std::vector<TBandRange> ranges_;
    std::vector<TSegmentTotals> segments_;
};

// ---- Running the tasks ----------------------------------------------------------------

class TTaskRunner {
public:
    explicit TTaskRunner(TSharedProgress& progress) : progress_(progress) {}

    // Runs task(0, scratch) .. task(n - 1, scratch) on up to one thread per
    // processor (or here, when the work is small), stepping the progress
    // (periods / perPosition) and reading the cancel flag on the calling
    // thread.  scratch is the running thread's own buffer, kept from task to
    // task.  A task returns false when it stopped early.  False when
    // cancelled or stopped.
    template <class Task>
    bool run(std::size_t n, Task task, bool small, double perPosition, IProgress* progressBar,
             TWrappedBool* cancelPointer)
    {
        next_ = 0;
        finishedThreads_ = 0;
        const auto work = [&] {
            std::vector<double> scratch;
            for (;;) {
                const std::size_t i = next_.fetch_add(1);
                if (i >= n || progress_.stopRequested())
                    return;
                try {
                    if (!task(i, scratch)) {
                        stopped_ = true;
                        return;
                    }
                } catch (...) {
                    std::lock_guard lock(mutex_);
                    if (!error_)
                        error_ = std::current_exception();
                    stopped_ = true;
                    progress_.requestStop();
                    return;
                }
            }
        };
        if (small || n <= 1) {
            work();
            rethrow();
            return !stopped_;
        }
        const std::size_t threadCount = std::min<std::size_t>(n, processorCount());
        std::vector<std::thread> threads;
        threads.reserve(threadCount);
        for (std::size_t i = 0; i < threadCount; ++i)
            threads.emplace_back([&, threadCount] {
                work();
                std::lock_guard lock(mutex_);
                if (++finishedThreads_ == threadCount)
                    finished_.notify_all();
            });
        bool userCancelled = false;
        {
            std::unique_lock lock(mutex_);
            while (finishedThreads_ < threadCount) {
                if (finished_.wait_for(lock, progressInterval, [&] { return finishedThreads_ == threadCount; }))
                    break;
                lock.unlock();
                if (progressBar) {
                    progressBar->setPosition(std::floor(static_cast<double>(progress_.periods()) / perPosition));
                    progressBar->processMessages();
                }
                if (cancelPointer && cancelPointer->isSet()) {
                    userCancelled = true;
                    progress_.requestStop();
                }
                lock.lock();
            }
        }
        for (std::thread& t : threads)
            t.join();
        rethrow();
        return !userCancelled && !stopped_;
    }

private:
    void rethrow() const
    {
        if (error_)
            std::rethrow_exception(error_);
    }

    TSharedProgress& progress_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable finished_;
    std::size_t finishedThreads_ = 0;
    std::exception_ptr error_;
};

// Every recorder over every segment of the selection, then every band's
// percentiles; false when cancelled.
bool computeRecorders(std::vector<TRecorderStatistics>& recorders, const TSelection& selection,
                      IProgress* progressBar, TWrappedBool* cancelPointer)
{
    const std::int64_t n = selection.last - selection.first + 1;
    const bool small = n * static_cast<std::int64_t>(recorders.size()) <= inlineWork;
    const double perPosition = static_cast<double>(recorders.size()) * 1000.0;
    TSharedProgress progress;
    TTaskRunner runner(progress);

    // Each recorder's segments lie within the spans of periods its files
    // answer: the periods between its recordings, however many, are passed
    // over at once (they count for the progress all the same).
    struct TSegmentTask {
        std::size_t recorder;
        std::size_t segment;
        std::int64_t first; // project indices
        std::int64_t last;
    };
    std::vector<TSegmentTask> segmentTasks;
    std::vector<std::vector<TSegmentTotals>> segments(recorders.size());
    for (std::size_t r = 0; r < recorders.size(); ++r) {
        std::int64_t withData = 0;
        if (recorders[r].calibrated()) {
            // Project index ind is the grid's period ind - 1.
            for (const TPeriodSpan& span : recorders[r].phone().periodSpans(selection.grid, segmentPeriods)) {
                const std::int64_t from = std::max(selection.first, span.first + 1);
                const std::int64_t to = std::min(selection.last, span.last + 1);
                for (std::int64_t first = from; first <= to; first += segmentPeriods) {
                    const std::int64_t last = std::min(to, first + segmentPeriods - 1);
                    segmentTasks.push_back({r, segments[r].size(), first, last});
                    segments[r].emplace_back();
                    withData += last - first + 1;
                }
            }
        }
        if (withData < n)
            progress.addPeriods(n - withData);
    }
    const auto segmentTask = [&](std::size_t task, std::vector<double>& scratch) {
        const TSegmentTask& t = segmentTasks[task];
        TSegmentStatistics stats(recorders[t.recorder].phone(), recorders[t.recorder].timeline(), selection,
                                 recorders[t.recorder].gains(), progress, t.first, t.last, scratch);
        return stats.compute(segments[t.recorder][t.segment]);
    };
    if (!runner.run(segmentTasks.size(), segmentTask, small, perPosition, progressBar, cancelPointer))
        return false;
    for (std::size_t r = 0; r < recorders.size(); ++r)
        recorders[r].join(segments[r]);

    // Per recorder: its bands' percentiles, then its lists' percentiles and events.
    std::vector<std::pair<std::size_t, std::size_t>> tasks;
    for (std::size_t r = 0; r < recorders.size(); ++r) {
        if (!recorders[r].calibrated())
            continue;
        for (std::size_t b = 0; b <= recorders[r].bandCount(); ++b)
            tasks.emplace_back(r, b);
    }
    const auto percentileTask = [&](std::size_t task, std::vector<double>&) {
        const auto [r, b] = tasks[task];
        if (b < recorders[r].bandCount())
            recorders[r].bandPercentiles(b);
        else
            recorders[r].listPercentilesAndEvents();
        return true;
    };
    return runner.run(tasks.size(), percentileTask, small, perPosition, progressBar, cancelPointer);
}

// The record every statistic starts from.
TLevelsStatistics setUpStatistics(const THydrophone& phone)
{
    TLevelsStatistics s;
    const auto bands = static_cast<std::size_t>(std::max(phone.bands.bandsLength(), 0));
    s.average.LeqLinMax = -infinity;
    s.average.LeqLinMin = infinity;
    s.average.spect.assign(bands, 0.0);
    s.average.spectSEL.assign(bands, 0.0);
    s.bandPercentiles.assign(bands, TPercentileResult{});
    return s;
}

// The level of the mean energy of count periods; NaN when no period gave one.
double levelOfMeanEnergy(double energy, std::size_t count)
{
    return count == 0 || energy == 0 ? nan : 10 * std::log10(energy / static_cast<double>(count));
}

// The exposure level of a total energy of periods of d seconds; NaN when
// no period gave one.
double exposureOfEnergy(double energy, double d)
{
    return energy == 0 ? nan : 10 * std::log10(d * energy);
}

std::vector<double> weightingGains(const THydrophone& phone, const TWeighting& weighting)
{
    std::vector<double> gains = phone.weightArray(weighting);
    for (double& g : gains)
        g = std::pow(10.0, 0.1 * g);
    return gains;
}

} // namespace

std::vector<TLevelsStatistics> THydrophones::levelsWithTimeRange(const TTimeRange& tr, const TWeighting& weighting,
                                                                 const TEventSettings& eventSettings,
                                                                 const TDayNightDefinition& dayNight,
                                                                 IProgress* progressBar, TWrappedBool* cancelPointer)
{
    if (phones_.empty() || !tr.exists())
        return {};
    std::vector<TLevelsStatistics> result;
    result.reserve(phones_.size());
    for (const auto& phone : phones_)
        result.push_back(setUpStatistics(*phone));

    std::int64_t startInd = 0;
    std::int64_t endInd = 0;
    startEndIndexWithTimeRange(tr, startInd, endInd);
    TSelection selection(periodGrid());
    selectedPeriodRange(tr, selection.first, selection.last);
    const std::int64_t n = std::max<std::int64_t>(0, selection.last - selection.first + 1);
    selection.excluded = excludedSpans(tags);
    selection.dayNight = dayNight;
    selection.events = eventSettings;
    selection.linearWeighting = weighting.linear;

    if (progressBar) {
        progressBar->setPosition(0);
        progressBar->setMaximum(static_cast<double>(std::max<std::int64_t>(0, endInd - startInd) / 1000));
        progressBar->processMessages();
    }
    if (cancelPointer && cancelPointer->isSet())
        return {};

    std::vector<TRecorderStatistics> recorders;
    recorders.reserve(phones_.size());
    for (const auto& phone : phones_)
        recorders.emplace_back(*phone, selection, weightingGains(*phone, weighting));
    if (n > 0 && !computeRecorders(recorders, selection, progressBar, cancelPointer))
        return {};

    const double d = dt();
    for (std::size_t p = 0; p < phones_.size(); ++p) {
        THydrophone& phone = *phones_[p];
        TLevelsStatistics& s = result[p];
        const TRecorderTotals& totals = recorders[p].totals;
        // No peak read is a missing peak, not a peak of -infinity.
        s.average.Lpk = totals.Lpk == -infinity ? nan : totals.Lpk;
        s.average.LeqLinMax = totals.LeqLinMax;
        s.average.LeqLinMin = totals.LeqLinMin;
        if (n > 0) {
            s.average.duration = d * static_cast<double>(n);
            s.average.Leq = levelOfMeanEnergy(totals.LeqEnergy, totals.leqCount);
            s.average.LeqWeighted = levelOfMeanEnergy(totals.weightedEnergy, totals.weightedCount);
            s.weightedSEL = exposureOfEnergy(totals.weightedEnergy, d);
            // Every period with a weighted level has its day-night weight.
            s.average.Ldn = levelOfMeanEnergy(totals.dayNightEnergy, totals.weightedCount);
            s.average.firstBandRelInd = phone.bands.firstBandRelInd;
            for (std::size_t b = 0; b < s.average.spect.size() && b < totals.bandEnergy.size(); ++b) {
                s.average.spect[b] = levelOfMeanEnergy(totals.bandEnergy[b], totals.bandCount[b]);
                s.average.spectSEL[b] = exposureOfEnergy(totals.bandEnergy[b], d);
                s.bandPercentiles[b] = totals.bandPercentiles[b];
            }
            if (eventSettings.enabled) {
                s.eventTimes.clear();
                for (const std::int64_t ind : totals.eventPeriods)
                    s.eventTimes.push_back(selection.grid.timeOf(ind - 1));
                phone.eventTimes = s.eventTimes;
            }
            s.percentiles = totals.percentiles;
            s.percentilesWeighted = totals.percentilesWeighted;
        }
        s.average.SEL = exposureOfEnergy(totals.LeqEnergy, d);
    }
    return result;
}

} // namespace snv
