// Statistics of a time selection for every recorder of a project.
//
// The selection is walked on the project's period grid.  A period counts
// (n) when its time lies within the selection; excluded periods and periods
// without data count too, so the overall Leq is the exposure over the whole
// selection.  Only periods with values enter the value lists behind the
// percentiles.
//
// Each recorder is worked out on its own, from the runs of consecutive
// periods that one level file answers for: the level files' arrays are
// read in place, band by band, and never copied into per-band lists.  The
// recorders run on worker threads; each result depends only on its
// recorder, so it is the same with any number of threads.

#include "recordings/Hydrophones.h"

#include "core/DoubleList.h"
#include "core/Helper.h"
#include "core/Settings.h"
#include "recordings/LevelEnergy.h"
#include "recordings/LevelPercentiles.h"
#include "recordings/ProjectGrid.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

namespace snv {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Periods between two looks at the stop flag and the progress count.
constexpr std::int64_t workChunk = 4096;
// Below this many recorder periods the work runs on the calling thread.
constexpr std::int64_t inlineWork = 100000;
constexpr auto progressInterval = std::chrono::milliseconds(40);
// Periods whose band energies are worked out together, small enough for
// the rows read to stay in the cache.
constexpr std::size_t energyBlock = 2048;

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
    explicit TSelection(const TProjectGrid& grid) : grid(grid) {}

    TProjectGrid grid;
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

struct TRecorderTotals {
    double LeqEnergy = 0;
    double dayNightEnergy = 0;
    double Lpk = 0; // the largest peak, starting from 0 dB
    double LeqLinMax = -infinity;
    double LeqLinMin = infinity;
    std::vector<double> bandEnergy;
    TPercentileResult percentiles{};
    TPercentileResult percentilesWeighted{};
    std::vector<TPercentileResult> bandPercentiles;
    std::vector<std::int64_t> eventPeriods; // project indices of the periods where events start
};

class TRecorderStatistics {
public:
    TRecorderStatistics(const THydrophone& phone, const TSelection& selection, std::vector<double> gains,
                        TSharedProgress& progress)
        : phone_(phone), selection_(selection), gains_(std::move(gains)), progress_(progress),
          f_(phone.calibration.calibrationFactor())
    {
    }

    // False when stopped before the end.
    bool compute(TRecorderTotals& out)
    {
        const std::size_t bandCount = gains_.size();
        out.bandEnergy.assign(bandCount, 0.0);
        out.bandPercentiles.assign(bandCount, levelPercentiles({}, 0));
        out.percentiles = levelPercentiles({}, 0);
        out.percentilesWeighted = out.percentiles;
        if (!phone_.calibration.isOK()) {
            // An uncalibrated recorder has no values at all.
            progress_.addPeriods(selection_.last - selection_.first + 1);
            return true;
        }
        if (!findRuns())
            return false;
        levelPass(out);
        if (!bandPasses(out))
            return false;
        weightedPass();
        if (selection_.dayNight.showDayNightLevel)
            dayNightPass(out);
        detectEvents(out);
        out.percentiles = levelPercentiles(leqList_, out.LeqEnergy);
        out.percentilesWeighted = levelPercentiles(weightedList_, weightedEnergy_);
        return true;
    }

private:
    bool findRuns()
    {
        const TLevFileTimeline& timeline = phone_.timeline();
        TLevFileTimeline::Cursor files(timeline);
        TExclusionCursor exclusion(selection_.excluded);
        std::size_t withData = 0;
        for (std::int64_t ind = selection_.first; ind <= selection_.last; ++ind) {
            if ((ind - selection_.first) % workChunk == workChunk - 1) {
                progress_.addPeriods(workChunk);
                if (progress_.stopRequested())
                    return false;
            }
            const std::int64_t t = selection_.grid.millisAt(ind);
            if (t == TProjectGrid::noTime || exclusion.excluded(t))
                continue;
            const int file = files.fileAt(t);
            if (file < 0)
                continue;
            const std::int64_t k = timeline.span(file).periodAt(t);
            if (!runs_.empty()) {
                TRun& run = runs_.back();
                const auto length = static_cast<std::int64_t>(run.length);
                if (run.file == file && run.k0 + length == k && run.ind0 + length == ind) {
                    ++run.length;
                    ++withData;
                    continue;
                }
            }
            runs_.push_back({file, k, ind, withData, 1});
            ++withData;
        }
        progress_.addPeriods((selection_.last - selection_.first + 1) % workChunk);
        periodsWithData_ = withData;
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

    void levelPass(TRecorderTotals& out)
    {
        const bool leqEvents = eventList() == TEventType::LeqThreshold && selection_.linearWeighting;
        const bool keepPeaks = eventList() == TEventType::LpkThreshold;
        leqList_.reserve(periodsWithData_);
        for (const TRun& run : runs_) {
            const TLevFile& file = fileOf(run);
            for (std::size_t m = 0; m < run.length; ++m) {
                const TLeqLpk s = file.data[static_cast<std::size_t>(run.k0) + m].calibrated(f_);
                const std::int64_t ind = run.ind0 + static_cast<std::int64_t>(m);
                if (!std::isnan(s.Leq)) {
                    out.LeqEnergy += energyOfLevel(s.Leq);
                    leqList_.push_back(s.Leq);
                    if (leqEvents)
                        listedPeriods_.push_back(ind);
                    if (s.Leq > out.LeqLinMax)
                        out.LeqLinMax = s.Leq;
                    if (out.LeqLinMin > s.Leq)
                        out.LeqLinMin = s.Leq;
                }
                if (!std::isnan(s.Lpk)) {
                    if (keepPeaks) {
                        lpkList_.push_back(s.Lpk);
                        listedPeriods_.push_back(ind);
                    }
                    if (s.Lpk > out.Lpk)
                        out.Lpk = s.Lpk;
                }
            }
        }
    }

    // Band energies and, bands in rising order within each period, the
    // weighted energy of every period, file by file so that a file's rows
    // are read while they are in the cache; then the percentiles of each
    // band, read from the rows in place.
    bool bandPasses(TRecorderTotals& out)
    {
        const std::size_t bandCount = gains_.size();
        std::vector<TBandRange> ranges(bandCount);
        std::vector<double> energies(energyBlock);
        weightedSums_.assign(periodsWithData_, 0.0);
        for (const TRun& run : runs_) {
            if (progress_.stopRequested())
                return false;
            for (std::size_t first = 0; first < run.length; first += energyBlock) {
                double* sums = weightedSums_.data() + run.j0 + first;
                for (std::size_t b = 0; b < bandCount; ++b) {
                    const std::span<const double> row = bandLevels(run, b);
                    if (first >= row.size())
                        continue;
                    const std::span<const double> levels = row.subspan(first, std::min(energyBlock, row.size() - first));
                    energiesOfLevels(levels, f_, energies);
                    // Kept in registers: the stores to sums could otherwise alias them.
                    const double gain = gains_[b];
                    double energy = out.bandEnergy[b];
                    TBandRange range = ranges[b];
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
                    ranges[b] = range;
                }
            }
        }
        for (std::size_t b = 0; b < bandCount; ++b) {
            if (progress_.stopRequested())
                return false;
            const TBandRange& range = ranges[b];
            out.bandPercentiles[b] =
                levelPercentilesOf(range.count, range.lo, range.hi, out.bandEnergy[b], [&](auto&& visit) {
                    for (const TRun& run : runs_)
                        for (const double stored : bandLevels(run, b)) {
                            const double level = stored + f_;
                            if (!std::isnan(level))
                                visit(level);
                        }
                });
        }
        return true;
    }

    // The stored levels of band b for the run's periods (fewer, or none, where
    // the file holds fewer).
    std::span<const double> bandLevels(const TRun& run, std::size_t b) const
    {
        const TLevFile& file = fileOf(run);
        if (static_cast<int>(b) > file.bands.maxBandInd() || b >= file.spectrum.size())
            return {};
        const std::vector<double>& row = file.spectrum[b];
        const auto k0 = static_cast<std::size_t>(run.k0);
        if (k0 >= row.size())
            return {};
        return std::span<const double>(row).subspan(k0, std::min(run.length, row.size() - k0));
    }

    void weightedPass()
    {
        const bool weightedEvents = eventList() == TEventType::LeqThreshold && !selection_.linearWeighting;
        weightedList_.reserve(periodsWithData_);
        for (const TRun& run : runs_)
            for (std::size_t m = 0; m < run.length; ++m) {
                const double sum = weightedSums_[run.j0 + m];
                if (sum != 0) { // a NaN sum counts as a value
                    weightedList_.push_back(10 * std::log10(sum));
                    weightedEnergy_ += sum;
                    if (weightedEvents)
                        listedPeriods_.push_back(run.ind0 + static_cast<std::int64_t>(m));
                }
            }
    }

    void dayNightPass(TRecorderTotals& out)
    {
        const TDayNightDefinition& dn = selection_.dayNight;
        const double nightFactor = std::pow(10.0, 0.1 * dn.nightPenaltydB);
        for (const TRun& run : runs_)
            for (std::size_t m = 0; m < run.length; ++m) {
                const double sum = weightedSums_[run.j0 + m];
                const TDateTime time = millisToDateTime(selection_.grid.millisAt(run.ind0 + static_cast<std::int64_t>(m)));
                const double rounded = std::nearbyint(time / 1e-8) * 1e-8;
                const double timeOfDay = rounded - std::trunc(rounded);
                const bool day = dn.nightStartTime > timeOfDay && timeOfDay > dn.nightEndTime;
                out.dayNightEnergy += day ? sum : sum * nightFactor;
            }
    }

    void detectEvents(TRecorderTotals& out) const
    {
        const TEventSettings& events = selection_.events;
        if (!events.enabled)
            return;
        const std::vector<double>* list = nullptr;
        if (events.eventType == TEventType::LeqThreshold)
            list = selection_.linearWeighting ? &leqList_ : &weightedList_;
        else if (events.eventType == TEventType::LpkThreshold)
            list = &lpkList_;
        if (!list)
            return;
        // Each crossing is placed at the period whose level crossed.
        for (const std::int32_t i : TDoubleList(*list).eventIndices(events))
            out.eventPeriods.push_back(listedPeriods_[static_cast<std::size_t>(i)]);
    }

    const THydrophone& phone_;
    const TSelection& selection_;
    const std::vector<double> gains_;
    TSharedProgress& progress_;
    const double f_;
    std::vector<TRun> runs_;
    std::size_t periodsWithData_ = 0;
    std::vector<double> leqList_;
    std::vector<double> lpkList_;
    std::vector<double> weightedSums_;
    std::vector<double> weightedList_;
    double weightedEnergy_ = 0;
    // The project index of each value of the list events are looked for in.
    std::vector<std::int64_t> listedPeriods_;
};

// ---- Running the recorders ----------------------------------------------------------

struct TRecorderJob {
    const THydrophone* phone;
    std::vector<double> gains;
    TRecorderTotals totals;
};

class TRecorderJobs {
public:
    TRecorderJobs(std::vector<TRecorderJob>& jobs, const TSelection& selection) : jobs_(jobs), selection_(selection) {}

    // Runs every job on up to one thread per processor (or here, when the
    // work is small), stepping the progress and reading the cancel flag on
    // the calling thread.  False when cancelled.
    bool run(std::int64_t periodCount, IProgress* progressBar, TWrappedBool* cancelPointer)
    {
        const auto cancelled = [&] { return cancelPointer && cancelPointer->isSet(); };
        const auto totalWork = periodCount * static_cast<std::int64_t>(jobs_.size());
        if (totalWork <= inlineWork) {
            work();
            rethrow();
            return !stopped_;
        }
        const std::size_t threadCount =
            std::min<std::size_t>(jobs_.size(), std::max(1u, std::thread::hardware_concurrency()));
        std::vector<std::thread> threads;
        threads.reserve(threadCount);
        for (std::size_t i = 0; i < threadCount; ++i)
            threads.emplace_back([this, threadCount] {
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
                    const auto per = static_cast<double>(jobs_.size()) * 1000.0;
                    progressBar->setPosition(std::floor(static_cast<double>(progress_.periods()) / per));
                    progressBar->processMessages();
                }
                if (cancelled()) {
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
    void work()
    {
        for (;;) {
            const std::size_t i = nextJob_.fetch_add(1);
            if (i >= jobs_.size() || progress_.stopRequested())
                return;
            try {
                TRecorderStatistics stats(*jobs_[i].phone, selection_, jobs_[i].gains, progress_);
                if (!stats.compute(jobs_[i].totals)) {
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
    }

    void rethrow() const
    {
        if (error_)
            std::rethrow_exception(error_);
    }

    std::vector<TRecorderJob>& jobs_;
    const TSelection& selection_;
    TSharedProgress progress_;
    std::atomic<std::size_t> nextJob_{0};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable finished_;
    std::size_t finishedThreads_ = 0;
    std::exception_ptr error_;
};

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

std::vector<double> linearGains(const THydrophone& phone, const TWeighting& weighting)
{
    std::vector<double> gains = phone.weightArray(weighting);
    for (double& g : gains)
        g = std::pow(10.0, 0.1 * g);
    return gains;
}

} // namespace

std::vector<TLevelsStatistics> THydrophones::levelsWithTimeRange(const TTimeRange& tr, const TWeighting& weighting,
                                                                 const TEventSettings& eventSettings,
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
    TSelection selection(TProjectGrid(startTime(), dt()));
    selectedPeriodRange(tr, selection.first, selection.last);
    const std::int64_t n = std::max<std::int64_t>(0, selection.last - selection.first + 1);
    selection.excluded = excludedSpans(tags);
    selection.dayNight = dayNightDefinition;
    selection.events = eventSettings;
    selection.linearWeighting = weighting.linear;

    if (progressBar) {
        progressBar->setPosition(0);
        progressBar->setMaximum(static_cast<double>(std::max<std::int64_t>(0, endInd - startInd) / 1000));
        progressBar->processMessages();
    }
    if (cancelPointer && cancelPointer->isSet())
        return {};

    std::vector<TRecorderJob> jobs;
    jobs.reserve(phones_.size());
    for (const auto& phone : phones_) {
        phone->timeline(); // built here, read by the workers
        jobs.push_back({phone.get(), linearGains(*phone, weighting), {}});
    }
    if (n > 0) {
        TRecorderJobs runner(jobs, selection);
        if (!runner.run(n, progressBar, cancelPointer))
            return {};
    }

    const double d = dt();
    const TDateTime projectStart = startTime();
    for (std::size_t p = 0; p < phones_.size(); ++p) {
        THydrophone& phone = *phones_[p];
        TLevelsStatistics& s = result[p];
        const TRecorderTotals& totals = jobs[p].totals;
        s.average.Lpk = totals.Lpk;
        s.average.LeqLinMax = totals.LeqLinMax;
        s.average.LeqLinMin = totals.LeqLinMin;
        if (n > 0) {
            const double count = static_cast<double>(n);
            s.average.duration = d * count;
            s.average.Leq = totals.LeqEnergy == 0 ? nan : 10 * std::log10(totals.LeqEnergy / count);
            s.average.Ldn = totals.dayNightEnergy == 0 ? nan : 10 * std::log10(totals.dayNightEnergy / count);
            s.average.firstBandRelInd = phone.bands.firstBandRelInd;
            for (std::size_t b = 0; b < s.average.spect.size() && b < totals.bandEnergy.size(); ++b) {
                const double energy = totals.bandEnergy[b];
                s.average.spect[b] = energy == 0 ? nan : 10 * std::log10(energy / count);
                s.average.spectSEL[b] = energy == 0 ? nan : 10 * std::log10(energy / count * d * count);
                s.bandPercentiles[b] = totals.bandPercentiles[b];
            }
            if (eventSettings.enabled) {
                s.eventTimes.clear();
                for (const std::int64_t ind : totals.eventPeriods)
                    s.eventTimes.push_back(THelper::indexToOverallTime(ind, d, projectStart));
                phone.eventTimes = s.eventTimes;
            }
            s.percentiles = totals.percentiles;
            s.percentilesWeighted = totals.percentilesWeighted;
        }
        s.average.SEL = totals.LeqEnergy == 0 ? nan : 10 * std::log10(d * totals.LeqEnergy);
    }
    return result;
}

} // namespace snv
