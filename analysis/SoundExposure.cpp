#include "analysis/SoundExposure.h"

#include "analysis/BandEnergies.h"
#include "core/Helper.h"
#include "core/NotANumber.h"
#include "core/ThreadCount.h"
#include "recordings/LevelEnergy.h"
#include "recordings/ParallelMap.h"

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

constexpr std::size_t periodsPerWorker = 1 << 16;
// How many periods a worker goes through between looks at the cancel flag.
constexpr std::size_t periodsBetweenExposureCancelChecks = 4096;

// The energy gains 10^(gain/10) of the weighting at the bands of the
// periods, kept while the band layout stays the same, and room for the
// energies of one period's levels.
class TGainCache {
public:
    explicit TGainCache(const TWeighting& weighting) : weighting_(weighting) {}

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

double finiteOrNaN(double v) { return std::isfinite(v) ? v : nan; }

// 10 log10 of the sum of 10^((level + gain)/10), taken as 10^(level/10)
// 10^(gain/10).
double weightedLevel(const TLeqLpkSEL& period, TGainCache& cache)
{
    const std::vector<double>& gains = cache.gainsFor(period);
    const std::span<const double> energies = cache.energies(period.spect);
    double sum = 0;
    for (std::size_t b = 0; b < period.spect.size(); ++b)
        if (std::isfinite(period.spect[b]))
            sum += energies[b] * gains[b];
    return sum == 0 ? nan : finiteOrNaN(10 * std::log10(sum));
}

double levelOf(const TLeqLpkSEL& period, const TWeighting& weighting, TGainCache& cache)
{
    return weighting.linear ? finiteOrNaN(period.Leq) : weightedLevel(period, cache);
}

// Level, time and energy of every period, shared out between threads; the
// energies go into e.exposure, to be summed in order afterwards.
void periodSeries(std::span<const TLeqLpkSEL> periods, const TWeighting& weighting, double dt,
                  const TTimeRange& timeRange, unsigned maxWorkers, const TWrappedBool* cancel, TSoundExposure& e)
{
    const std::size_t n = periods.size();
    e.levels.resize(n);
    e.times.resize(n);
    e.exposure.resize(n);
    const std::size_t workers = std::clamp<std::size_t>(n / periodsPerWorker, 1, threadsFor(maxWorkers));
    parallelMap<char>(workers, static_cast<unsigned>(workers), [&](std::size_t w) {
        TGainCache cache(weighting);
        for (std::size_t i = n * w / workers; i < n * (w + 1) / workers; ++i) {
            if (i % periodsBetweenExposureCancelChecks == 0 && isCancelled(cancel))
                break;
            const double level = levelOf(periods[i], weighting, cache);
            e.levels[i] = level;
            e.exposure[i] = std::isnan(level) ? 0 : energyOfLevel(level) * dt;
            e.times[i] = timeRange.timeAtPortion(n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0);
        }
        return char{};
    });
}

// The first fraction of the selection at which the share of the total
// exposure reaches target, interpolated between periods.
void findShare(const TSoundExposure& e, double target, double& fraction, TDateTime& time, const TTimeRange& range)
{
    const std::size_t n = e.exposure.size();
    double before = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double share = e.exposure[i] / e.totalExposure;
        if (share >= target) {
            const double position =
                i == 0 ? 0 : static_cast<double>(i - 1) + (target - before) / (share - before);
            fraction = n > 1 ? position / static_cast<double>(n - 1) : 0;
            time = range.timeAtPortion(fraction);
            return;
        }
        before = share;
    }
}

} // namespace

double periodExposureLevel(const TLeqLpkSEL& period, const TWeighting& weighting)
{
    TGainCache cache(weighting);
    return levelOf(period, weighting, cache);
}

TSoundExposure computeSoundExposure(std::span<const TLeqLpkSEL> periods, const TWeighting& weighting, double dt,
                                    const TTimeRange& timeRange, unsigned maxWorkers, const TWrappedBool* cancel)
{
    TSoundExposure e;
    const std::size_t n = periods.size();
    periodSeries(periods, weighting, dt, timeRange, maxWorkers, cancel, e);
    if (isCancelled(cancel))
        return {};
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double level = e.levels[i];
        if (!std::isnan(level)) {
            sum += e.exposure[i];
            e.lowest = std::isnan(e.lowest) ? level : std::min(e.lowest, level);
            e.highest = std::isnan(e.highest) ? level : std::max(e.highest, level);
        }
        e.exposure[i] = sum;
    }
    if (!(sum > 0) || !std::isfinite(sum))
        return e;
    e.totalExposure = sum;
    e.cumulativePercent.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        e.cumulativePercent[i] = e.exposure[i] * 100 / sum;
    findShare(e, 0.05, e.fraction5, e.time5, timeRange);
    findShare(e, 0.95, e.fraction95, e.time95, timeRange);
    return e;
}

std::optional<TExposureLevelAxis> exposureLevelAxis(const TSoundExposure& exposure)
{
    if (std::isnan(exposure.lowest) || std::isnan(exposure.highest))
        return std::nullopt;
    return TExposureLevelAxis{roundToTens(std::floor(exposure.lowest)) - 10,
                              roundToTens(std::ceil(exposure.highest)) + 10};
}

std::optional<TExposureOverlay> exposureOverlay(const TSoundExposure& exposure, double xs, double xw, double yt,
                                                double yh)
{
    if (std::isnan(exposure.fraction5) || std::isnan(exposure.fraction95))
        return std::nullopt;
    return TExposureOverlay{xs + xw * exposure.fraction5, xs + xw * exposure.fraction95, yt + 0.05 * yh,
                            yt + 0.95 * yh};
}

double exposureTableHeight(int rowCount, double rowHeight, double chartHeight)
{
    const double rows = (rowCount + 1) * rowHeight;
    return rows > chartHeight / 2 - 10 ? chartHeight / 2 - 9 : rows;
}

} // namespace snv
