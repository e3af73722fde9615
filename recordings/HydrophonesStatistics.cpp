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
// Each recorder is worked out on its own, its selection cut into segments
// of a fixed number of periods (StatisticsSegments.h); the segments of
// every recorder are worked out on worker threads, then joined in segment
// order, and the percentiles of every band and list are again tasks of their
// own.  The segments do not depend on the number of threads, so the results
// are the same, bit for bit, with any number of threads.

#include "recordings/Hydrophones.h"

#include "core/DoubleList.h"
#include "core/NotANumber.h"
#include "core/Parallel.h"
#include "recordings/LevelPercentiles.h"
#include "recordings/StatisticsSegments.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <span>

namespace snv {

namespace statistics {
namespace {

// Below this many recorder periods the work runs on the calling thread.
constexpr std::int64_t inlineWork = 100000;
constexpr auto progressInterval = std::chrono::milliseconds(40);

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
        totals.bandPercentiles.assign(bandCount(), levelPercentiles(std::span<const double>{}, 0));
        totals.percentiles = levelPercentiles(std::span<const double>{}, 0);
        totals.percentilesWeighted = totals.percentiles;
        joinSegments(segments, bandCount(), totals, runs_, ranges_);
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

// How the statistics run their tasks.
struct TTaskSettings {
    bool small = false;        // the work runs on the calling thread
    double perPosition = 1000; // periods per step of the progress bar
    IProgress* progressBar = nullptr;
    const TWrappedBool* cancel = nullptr;
};

// Runs task(0, scratch) .. task(n - 1, scratch) on up to one thread per
// processor (or here, when the work is small), the calling thread stepping
// the progress bar and reading the cancel flag meanwhile.  scratch is the
// worker's own buffer, kept from task to task.  A task returns false when it
// stopped early.  False when cancelled or stopped.
template <class Task>
bool runTasks(std::size_t n, Task task, const TTaskSettings& settings, TSharedProgress& progress)
{
    const bool here = settings.small || n <= 1;
    const unsigned workers = here ? 1 : 0;
    TParallelOptions options;
    options.cancel = settings.cancel;
    options.stop = &progress.stopFlag();
    options.progressInterval = progressInterval;
    if (!here)
        options.progress = [&] {
            if (settings.progressBar) {
                settings.progressBar->setPosition(
                    std::floor(static_cast<double>(progress.periods()) / settings.perPosition));
                settings.progressBar->processMessages();
            }
        };
    std::vector<std::vector<double>> scratch(parallelWorkers(n, workers));
    const bool complete =
        parallelFor(n, workers, [&](std::size_t i, unsigned worker) { return task(i, scratch[worker]); }, options);
    // A cancel seen after the last task still cancels.
    return complete && !isCancelled(settings.cancel);
}

// Every recorder over every segment of the selection, then every band's
// percentiles; false when cancelled.
bool computeRecorders(std::vector<TRecorderStatistics>& recorders, const TSelection& selection,
                      IProgress* progressBar, TWrappedBool* cancelPointer)
{
    const std::int64_t n = selection.last - selection.first + 1;
    TTaskSettings settings;
    settings.small = n * static_cast<std::int64_t>(recorders.size()) <= inlineWork;
    settings.perPosition = static_cast<double>(recorders.size()) * 1000.0;
    settings.progressBar = progressBar;
    settings.cancel = cancelPointer;
    TSharedProgress progress;

    // The periods between a recorder's recordings, passed over by its
    // segments, count for the progress all the same.
    struct TSegmentTask {
        std::size_t recorder;
        std::size_t index;
        TSegment segment;
    };
    std::vector<TSegmentTask> segmentTasks;
    std::vector<std::vector<TSegmentTotals>> segments(recorders.size());
    for (std::size_t r = 0; r < recorders.size(); ++r) {
        std::int64_t withData = 0;
        if (recorders[r].calibrated())
            for (const TSegment& segment : recorderSegments(recorders[r].phone(), selection)) {
                segmentTasks.push_back({r, segments[r].size(), segment});
                segments[r].emplace_back();
                withData += segment.last - segment.first + 1;
            }
        if (withData < n)
            progress.addPeriods(n - withData);
    }
    const auto segmentTask = [&](std::size_t task, std::vector<double>& scratch) {
        const TSegmentTask& t = segmentTasks[task];
        const TRecorderStatistics& recorder = recorders[t.recorder];
        return computeSegment(recorder.phone(), recorder.timeline(), selection, recorder.gains(), progress, t.segment,
                              scratch, segments[t.recorder][t.index]);
    };
    if (!runTasks(segmentTasks.size(), segmentTask, settings, progress))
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
    return runTasks(tasks.size(), percentileTask, settings, progress);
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
} // namespace statistics

std::vector<TLevelsStatistics> THydrophones::levelsWithTimeRange(const TTimeRange& tr, const TWeighting& weighting,
                                                                 const TEventSettings& eventSettings,
                                                                 const TDayNightDefinition& dayNight,
                                                                 IProgress* progressBar, TWrappedBool* cancelPointer)
{
    using namespace statistics;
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
                    s.eventTimes.push_back(selection.grid.timeOf(ind));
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
