/*
 * Turns the stored levels of a selection's periods into a broadband level series and a cumulative
 * sound exposure, then into the 5 % and 95 % marks and the thinned chart lines.
 * computeSoundExposure first lays out one run per stretch of periods with levels and cuts each run
 * into tasks. Worker threads take those tasks from a shared counter and fill in per-period
 * energies. Only after all threads finish are the energies summed in period order, turning each
 * run's exposure into a running total. findShare, exposureAt and the line builders read that
 * cumulative form. Gaps between runs are never stored; lookups and chart pieces treat them as NaN
 * levels and flat exposure.
 */
#include "analysis/SoundExposure.h"

#include "analysis/BandEnergies.h"
#include "analysis/PeriodBlocks.h"
#include "core/Helper.h"
#include "core/NotANumber.h"
#include "core/Parallel.h"
#include "core/ThreadCount.h"
#include "recordings/LevelEnergy.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace snv {

namespace {

// Each task covers at most 65536 periods of one run; a run of 150000 periods becomes tasks [0,
// 65536), [65536, 131072) and [131072, 150000).
constexpr std::size_t periodsPerWorker = 1 << 16;
// How many periods a worker goes through between looks at the cancel flag.
constexpr std::size_t periodsBetweenExposureCancelChecks = 4096;

// The energy gains 10^(gain/10) of the weighting at the bands of the
// periods, kept while the band layout stays the same, and room for the
// energies of one period's levels.
class TGainCache {
public:
    // Holds a reference, so the weighting must outlive the cache.
    explicit TGainCache(const TWeighting& weighting) : weighting_(weighting) {}

    // Recomputes only when nothing is cached yet, the period's first band index differs, or the
    // period has more bands than are cached; a period with fewer bands reuses the longer vector's
    // leading entries. Gains come from each period's own centre frequencies.
    const std::vector<double>& gainsFor(const TLeqLpkSEL& period)
    {
        if (!valid_ || period.firstBandRelInd != first_ || period.spect.size() > gains_.size()) {
            first_ = period.firstBandRelInd;
            gains_.resize(period.spect.size());
            for (std::size_t b = 0; b < gains_.size(); ++b)
                gains_[b] = energyOfLevel(weighting_.weighting(period.centreFreqs(static_cast<int>(b))));
            valid_ = true;
        }
        return gains_;
    }
    std::span<const double> energies(std::span<const double> levels) { return energies_.of(levels); }

private:
    const TWeighting& weighting_;
    std::vector<double> gains_;
    TBandEnergies energies_;
    std::int32_t first_ = 0;
    bool valid_ = false;
};

// Infinities and NaN both become NaN, so later code needs only isnan.
double finiteOrNaN(double v) { return std::isfinite(v) ? v : nan; }

// 10 log10 of the sum of 10^((level + gain)/10), taken as 10^(level/10)
// 10^(gain/10).
double weightedLevel(const TLeqLpkSEL& period, TGainCache& cache)
{
    const std::vector<double>& gains = cache.gainsFor(period);
    const std::span<const double> energies = cache.energies(period.spect);
    // Example: two finite bands at 60 dB with 0 dB gain sum to 1e6 + 1e6, giving 10 log10(2e6) ≈
    // 63.0 dB; non-finite bands are skipped, and a period with none finite sums to 0 and yields
    // NaN.
    double sum = 0;
    for (std::size_t b = 0; b < period.spect.size(); ++b)
        if (std::isfinite(period.spect[b]))
            sum += energies[b] * gains[b];
    return sum == 0 ? nan : finiteOrNaN(10 * std::log10(sum));
}

double levelOf(const TLeqLpkSEL& period, const TWeighting& weighting, TGainCache& cache)
{
    // The linear weighting takes the stored Leq as it is; any other weighting rebuilds the level
    // from the bands.
    return weighting.linear ? finiteOrNaN(period.Leq) : weightedLevel(period, cache);
}

// A part of a run of periods with levels: the unit of work on the threads.
struct TRunTask {
    // An index into TSoundExposure::runs rather than a pointer, because makeRuns keeps pushing
    // runs while it makes tasks and the vector may move.
    std::size_t run = 0;
    std::size_t from = 0; // within the run
    // End within the run, exclusive.
    std::size_t to = 0;
};

// Level and energy of the task's periods into the run's levels and exposure
// (the energies, summed in order afterwards).
void taskSeries(const TPeriodLevels& periods, const TWeighting& weighting, double dt, const TRunTask& task,
                const std::vector<double>& gains, TSoundExposure::TRun& run, std::vector<double>& sums,
                std::vector<double>& energies, const TWrappedBool* cancel)
{
    // first is the absolute period index of the task's start. levels points into this task's own
    // slice of the run, so tasks of one run write disjoint ranges and need no lock.
    const std::size_t first = run.first + task.from;
    const std::size_t count = task.to - task.from;
    double* levels = run.levels.data() + task.from;
    if (weighting.linear) {
        periods.forEachPiece(first, first + count, [&](const TPeriodLevels::TPiece& piece) {
            for (std::size_t m = 0; m < piece.length; ++m)
                levels[piece.first - first + m] = finiteOrNaN(piece.leq(m));
        });
    } else {
        // Bands in rising order within each period, as a period's record sums them.
        sums.assign(count, 0.0);
        // Each block's energies are scaled by the band's gain and added into sums at the block's
        // offset from the task start; energies holds periodBlock values, which no block exceeds. A
        // value that is not finite after calibration adds nothing. On cancel the walk stops early
        // and sums are partial, which computeSoundExposure then discards.
        forEachBandBlock(periods, first, first + count, std::min(periods.bandCount(), gains.size()), cancel,
                         [&](std::size_t blockFirst, std::size_t b, auto values, double calibration) {
                             energiesOfLevels(values, calibration, energies);
                             const double gain = gains[b];
                             double* blockSums = sums.data() + (blockFirst - first);
                             for (std::size_t m = 0; m < values.size(); ++m)
                                 if (std::isfinite(values[m] + calibration))
                                     blockSums[m] += energies[m] * gain;
                         });
        // A period with no finite band keeps sum 0 and so gets a NaN level, as in weightedLevel.
        for (std::size_t m = 0; m < count; ++m)
            levels[m] = sums[m] == 0 ? nan : finiteOrNaN(10 * std::log10(sums[m]));
    }
    // Exposure here is the period's own energy times dt, not yet cumulative, and a NaN level
    // contributes 0: 70 dB over dt = 1 s gives 1e7.
    double* exposure = run.exposure.data() + task.from;
    for (std::size_t m = 0; m < count; ++m)
        exposure[m] = std::isnan(levels[m]) ? 0 : energyOfLevel(levels[m]) * dt;
}

// The runs of periods with levels, and the tasks that share them out.
void makeRuns(const TPeriodLevels& periods, TSoundExposure& e, std::vector<TRunTask>& tasks)
{
    // Pieces without levels make no run, which is what leaves gaps out; runHolding's binary search
    // relies on the runs being in rising periods.
    periods.forEachPiece(0, periods.size(), [&](const TPeriodLevels::TPiece& piece) {
        if (!piece.hasLevels())
            return;
        TSoundExposure::TRun run;
        run.first = piece.first;
        run.levels.resize(piece.length);
        run.exposure.resize(piece.length);
        e.runs.push_back(std::move(run));
        for (std::size_t from = 0; from < piece.length; from += periodsPerWorker)
            tasks.push_back({e.runs.size() - 1, from, std::min(piece.length, from + periodsPerWorker)});
    });
}

// Level and energy of every period, shared out between threads; the
// energies go into the runs' exposure, to be summed in order afterwards.
void periodSeries(const TPeriodLevels& periods, const TWeighting& weighting, double dt, unsigned maxWorkers,
                  const TWrappedBool* cancel, TSoundExposure& e)
{
    std::vector<TRunTask> tasks;
    makeRuns(periods, e, tasks);
    // Gains are worked out once per band from the levels' centre frequencies and only read by the
    // workers.
    std::vector<double> gains(periods.bandCount());
    for (std::size_t b = 0; b < gains.size(); ++b)
        gains[b] = energyOfLevel(weighting.weighting(periods.centreFreq(b)));
    // At least one worker even with no tasks, and never more workers than tasks: with 3 tasks and
    // 8 threads allowed, 3 workers run.
    const std::size_t workers = std::clamp<std::size_t>(tasks.size(), 1, threadsFor(maxWorkers));
    // Each worker claims the next task index atomically, so the tasks are spread as the workers
    // free up and each is done once.
    std::atomic<std::size_t> next{0};
    parallelMap<char>(workers, static_cast<unsigned>(workers), [&](std::size_t) {
        // Per-worker buffers, reused across tasks; the char each worker returns is ignored.
        std::vector<double> sums;
        std::vector<double> energies(periodBlock);
        for (std::size_t t = next++; t < tasks.size(); t = next++) {
            // Cancel is seen between tasks as well as between blocks inside forEachBandBlock.
            if (isCancelled(cancel))
                break;
            taskSeries(periods, weighting, dt, tasks[t], gains, e.runs[tasks[t].run], sums, energies, cancel);
        }
        return char{};
    });
}

// The first fraction of the selection at which the share of the total
// exposure reaches target, interpolated between periods.
void findShare(const TSoundExposure& e, double target, double& fraction, TDateTime& time)
{
    const std::size_t n = e.periodCount;
    double before = 0; // the share of the period before, flat across gaps
    for (const TSoundExposure::TRun& run : e.runs) {
        for (std::size_t m = 0; m < run.exposure.size(); ++m) {
            const double share = run.exposure[m] / e.totalExposure;
            // Runs hold cumulative exposure here, and the first period whose share reaches target
            // is interpolated from the one before: with before = 0.04 at period 9 and share 0.06
            // at period 10, target 0.05 gives position 9.5, and n = 101 gives fraction 0.095.
            // share - before is positive because before < target <= share. If no period reaches
            // target, fraction and time keep their NaN.
            if (share >= target) {
                const std::size_t i = run.first + m;
                const double position =
                    i == 0 ? 0 : static_cast<double>(i - 1) + (target - before) / (share - before);
                // A selection of one period puts the mark at 0.
                fraction = n > 1 ? position / static_cast<double>(n - 1) : 0;
                time = e.timeRange.timeAtPortion(fraction);
                return;
            }
            before = share;
        }
    }
}

// The run holding period i; nullptr when none.
const TSoundExposure::TRun* runHolding(const TSoundExposure& e, std::size_t i)
{
    // upper_bound finds the first run starting after i, so only the run before it can hold i. With
    // runs at 0 (10 periods) and 50, i = 20 lands on the first run but past its end, giving
    // nullptr.
    auto run = std::upper_bound(e.runs.begin(), e.runs.end(), i,
                                [](std::size_t p, const TSoundExposure::TRun& r) { return p < r.first; });
    if (run == e.runs.begin())
        return nullptr;
    --run;
    return i < run->first + run->levels.size() ? &*run : nullptr;
}

// A series given by pieces: values read from an array, or one value over a
// gap.
struct TSeriesPiece {
    std::size_t first = 0;
    std::size_t length = 0;
    const double* values = nullptr; // nullptr: constant
    // The value over the whole gap, read only when values is nullptr.
    double constant = nan;
};

// The series of the periods with the runs' values (shown through show)
// and, between runs, the gaps' value.
template <class Show>
std::vector<TSeriesPiece> seriesPieces(const TSoundExposure& e, const std::vector<double> TSoundExposure::TRun::*array,
                                       double gapValueBefore, Show gapValue)
{
    std::vector<TSeriesPiece> pieces;
    std::size_t at = 0;
    // Every gap, before a run or after the last one, gets gapValue of the previous run's last
    // cumulative exposure (gapValueBefore before the first run), so a cumulative line stays flat
    // across it. The level line's gapValue ignores that value and gives NaN. array picks which
    // vector of each run the run pieces read.
    double gap = gapValueBefore;
    for (const TSoundExposure::TRun& run : e.runs) {
        if (run.first > at)
            pieces.push_back({at, run.first - at, nullptr, gapValue(gap)});
        const std::vector<double>& values = run.*array;
        pieces.push_back({run.first, values.size(), values.data(), 0});
        at = run.first + values.size();
        gap = run.exposure.empty() ? gap : run.exposure.back();
    }
    if (at < e.periodCount)
        pieces.push_back({at, e.periodCount - at, nullptr, gapValue(gap)});
    return pieces;
}

// The points of a series of n values, shown through show, as the chart draws
// them (see exposureLevelLine).
template <class Show>
std::vector<TLinePoint> thinnedSeries(const TSoundExposure& e, const std::vector<TSeriesPiece>& pieces,
                                      std::size_t buckets, Show show)
{
    const std::size_t n = e.periodCount;
    std::vector<TLinePoint> points;
    const auto valueAt = [&](const TSeriesPiece& p, std::size_t i) {
        return p.values ? show(p.values[i - p.first]) : p.constant;
    };
    // Few enough periods: one point per period, with no thinning.
    if (n <= 2 * buckets) {
        points.reserve(n);
        for (const TSeriesPiece& p : pieces)
            for (std::size_t i = p.first; i < p.first + p.length; ++i)
                points.push_back({e.time(i), valueAt(p, i)});
        return points;
    }
    points.reserve(2 * buckets);
    std::size_t piece = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        // Bucket b covers periods [n b / buckets, n (b + 1) / buckets); n = 10000 with 1000
        // buckets gives ten periods each, bucket 3 holding 30 to 39.
        const std::size_t first = n * b / buckets;
        const std::size_t last = n * (b + 1) / buckets;
        // The lowest and highest value and where each first comes.
        std::size_t lo = last;
        std::size_t hi = last;
        double loValue = nan;
        double hiValue = nan;
        // piece only moves forward because buckets come in rising periods, so the walk over the
        // pieces is linear overall.
        while (piece < pieces.size() && pieces[piece].first + pieces[piece].length <= first)
            ++piece;
        for (std::size_t k = piece; k < pieces.size() && pieces[k].first < last; ++k) {
            const TSeriesPiece& p = pieces[k];
            const std::size_t from = std::max(first, p.first);
            const std::size_t to = std::min(last, p.first + p.length);
            const std::size_t step = p.values ? 1 : to - from; // a gap's value once, at its first period
            for (std::size_t i = from; i < to; i += step) {
                const double v = valueAt(p, i);
                if (std::isnan(v))
                    continue;
                // lo == last means no value seen yet, since last lies outside the bucket; the
                // strict comparisons keep the first index of a tied extreme.
                if (lo == last || v < loValue) {
                    lo = i;
                    loValue = v;
                }
                if (hi == last || v > hiValue) {
                    hi = i;
                    hiValue = v;
                }
            }
        }
        // A bucket holding only NaN gives one NaN point, which breaks the line there.
        if (lo == last) {
            points.push_back({e.time(first), nan});
            continue;
        }
        // The two extremes go out in time order, as one point when the same period holds both.
        const std::size_t early = std::min(lo, hi);
        const std::size_t late = std::max(lo, hi);
        points.push_back({e.time(early), early == lo ? loValue : hiValue});
        if (late != early)
            points.push_back({e.time(late), late == lo ? loValue : hiValue});
    }
    return points;
}

} // namespace

double TSoundExposure::level(std::size_t i) const
{
    const TRun* run = runHolding(*this, i);
    return run ? run->levels[i - run->first] : nan;
}

double TSoundExposure::exposureAt(std::size_t i) const
{
    // A linear scan: flat carries the last cumulative value of each earlier run, so a period in a
    // gap returns the total reached before it, and one before the first run returns 0.
    double flat = 0;
    for (const TRun& run : runs) {
        if (i < run.first)
            break;
        if (i < run.first + run.exposure.size())
            return run.exposure[i - run.first];
        if (!run.exposure.empty())
            flat = run.exposure.back();
    }
    return flat;
}

double TSoundExposure::cumulativePercent(std::size_t i) const
{
    return hasExposure() ? exposureAt(i) * 100 / totalExposure : nan;
}

TDateTime TSoundExposure::time(std::size_t i) const
{
    const std::size_t n = periodCount;
    // With n = 101, period 50 sits at portion 0.5; a single period sits at 0.
    return timeRange.timeAtPortion(n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0);
}

double periodExposureLevel(const TLeqLpkSEL& period, const TWeighting& weighting)
{
    // A fresh cache on each call, so the gains are recomputed every time.
    TGainCache cache(weighting);
    return levelOf(period, weighting, cache);
}

TSoundExposure computeSoundExposure(const TPeriodLevels& periods, const TWeighting& weighting, double dt,
                                    const TTimeRange& timeRange, unsigned maxWorkers, const TWrappedBool* cancel)
{
    TSoundExposure e;
    e.periodCount = periods.size();
    e.timeRange = timeRange;
    periodSeries(periods, weighting, dt, maxWorkers, cancel, e);
    // A cancelled computation returns an empty result, with no runs and NaN marks, rather than
    // partial levels.
    if (isCancelled(cancel))
        return {};
    // The energies are summed here on one thread in period order, so the total does not depend on
    // the thread count. Each exposure entry becomes the running sum, and a NaN level leaves it
    // equal to the one before.
    double sum = 0;
    for (TSoundExposure::TRun& run : e.runs)
        for (std::size_t m = 0; m < run.levels.size(); ++m) {
            const double level = run.levels[m];
            if (!std::isnan(level)) {
                sum += run.exposure[m];
                e.lowest = std::isnan(e.lowest) ? level : std::min(e.lowest, level);
                e.highest = std::isnan(e.highest) ? level : std::max(e.highest, level);
            }
            run.exposure[m] = sum;
        }
    // A zero, negative or non-finite total leaves totalExposure 0, so hasExposure is false and the
    // marks stay NaN.
    if (!(sum > 0) || !std::isfinite(sum))
        return e;
    e.totalExposure = sum;
    findShare(e, 0.05, e.fraction5, e.time5);
    findShare(e, 0.95, e.fraction95, e.time95);
    return e;
}

std::vector<TLinePoint> exposureLevelLine(const TSoundExposure& exposure, std::size_t buckets)
{
    // Gaps read as NaN, so the level line breaks across them.
    const auto pieces = seriesPieces(exposure, &TSoundExposure::TRun::levels, 0, [](double) { return nan; });
    return thinnedSeries(exposure, pieces, buckets, [](double v) { return v; });
}

std::vector<TLinePoint> exposureCumulativeLine(const TSoundExposure& exposure, std::size_t buckets)
{
    if (!exposure.hasExposure())
        return {};
    const double total = exposure.totalExposure;
    const auto percent = [total](double e) { return e * 100 / total; };
    // The gap before the first run shows 0 %, and later gaps repeat the previous run's last
    // percentage.
    const auto pieces = seriesPieces(exposure, &TSoundExposure::TRun::exposure, 0, percent);
    return thinnedSeries(exposure, pieces, buckets, percent);
}

std::optional<TExposureLevelAxis> exposureLevelAxis(const TSoundExposure& exposure)
{
    if (std::isnan(exposure.lowest) || std::isnan(exposure.highest))
        return std::nullopt;
    // Example: lowest 43.2 floors to 43, rounds to 40 and gives bottom 30; highest 87.1 ceils to
    // 88, rounds to 90 and gives top 100.
    return TExposureLevelAxis{roundToTens(std::floor(exposure.lowest)) - 10,
                              roundToTens(std::ceil(exposure.highest)) + 10};
}

std::optional<TExposureOverlay> exposureOverlay(const TSoundExposure& exposure, double xs, double xw, double yt,
                                                double yh)
{
    if (std::isnan(exposure.fraction5) || std::isnan(exposure.fraction95))
        return std::nullopt;
    // Example: xs = 100, xw = 800 and fraction5 = 0.1 give x5 = 180. The heights are mirrored
    // because y grows downward while the percentages grow upward: the 95 % line sits 5 % of the
    // plot height below its top.
    return TExposureOverlay{xs + xw * exposure.fraction5, xs + xw * exposure.fraction95, yt + 0.05 * yh,
                            yt + 0.95 * yh};
}

double exposureTableHeight(int rowCount, double rowHeight, double chartHeight)
{
    const double rows = (rowCount + 1) * rowHeight;
    // Example: 5 rows of 20 px need 120 px; beside a 200 px chart the limit is 90, so the height
    // is 91.
    return rows > chartHeight / 2 - 10 ? chartHeight / 2 - 9 : rows;
}

} // namespace snv
