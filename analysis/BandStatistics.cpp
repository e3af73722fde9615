#include "analysis/BandStatistics.h"

#include "analysis/PeriodBlocks.h"
#include "core/NotANumber.h"
#include "core/Parallel.h"
#include "core/ThreadCount.h"
#include "recordings/LevelEnergy.h"

#include <algorithm>
#include <cstdint>

namespace snv {

namespace {

// Levels are counted into buckets of 1/8 dB from -500 dB to 500 dB, with
// one bucket below and one above for anything outside.  The bucket of a level
// never decreases as the level grows, so the value at a rank lies in the
// bucket where the running count passes the rank, and only that bucket's
// values need ordering.  Eight buckets make one density bin.
constexpr int windowFloor = -500;
constexpr int windowDecibels = 1000;
constexpr int subdivisions = 8;
constexpr int bucketCount = windowDecibels * subdivisions + 2;

// Fewer levels than this are not worth a second thread.
constexpr std::size_t levelsPerWorker = 1 << 20;


// floor(8 v) is exact (8 v is), and floor(floor(8 v) / 8) = floor(v), so
// bucket k - 1 of the window lies in the density bin of level
// windowFloor + (k - 1) / 8.  The floor is taken by truncation, which the
// processor does without a library call.
int bucketOf(double v)
{
    constexpr double lowest = windowFloor * subdivisions;
    constexpr double highest = (windowFloor + windowDecibels) * subdivisions;
    const double eighths = v * subdivisions;
    if (!(eighths >= lowest))
        return 0;
    if (eighths >= highest)
        return bucketCount - 1;
    auto whole = static_cast<int>(eighths);
    whole -= eighths < static_cast<double>(whole) ? 1 : 0;
    return 1 + whole - windowFloor * subdivisions;
}

double& entry(TPercentileResult& r, TPercentile p) { return r[static_cast<std::size_t>(ord(p))]; }

struct TPeriodRange {
    std::size_t first = 0;
    std::size_t last = 0; // one past
};

// Visits v = level + weight for every band level that is a finite number,
// band by band within blocks of periods.
template <class Visit>
void forEachLevel(const TPeriodLevels& periods, TPeriodRange range, std::span<const double> weights,
                  const TWrappedBool* cancel, Visit visit)
{
    const std::size_t bands = std::min(periods.bandCount(), weights.size());
    forEachBandBlock(periods, range.first, range.last, bands, cancel,
                     [&](std::size_t, std::size_t b, auto values, double calibration) {
                         const double w = weights[b];
                         for (const auto stored : values) {
                             const double level = stored + calibration;
                             const double v = level + w;
                             if (std::isfinite(level) && std::isfinite(v))
                                 visit(b, v);
                         }
                     });
}

// The same with the energy 10^(v/10) of each level, taken as
// 10^(level/10) 10^(weight/10).
template <class Visit>
void forEachLevelWithEnergy(const TPeriodLevels& periods, TPeriodRange range, std::span<const double> weights,
                            std::span<const double> weightGains, const TWrappedBool* cancel, Visit visit)
{
    const std::size_t bands = std::min(periods.bandCount(), weights.size());
    std::vector<double> energies(periodBlock);
    forEachBandBlock(periods, range.first, range.last, bands, cancel,
                     [&](std::size_t, std::size_t b, auto values, double calibration) {
                         energiesOfLevels(values, calibration, energies);
                         const double w = weights[b];
                         const double gain = weightGains[b];
                         for (std::size_t m = 0; m < values.size(); ++m) {
                             const double level = values[m] + calibration;
                             const double v = level + w;
                             if (std::isfinite(level) && std::isfinite(v))
                                 visit(b, v, energies[m] * gain);
                         }
                     });
}

// One worker's counts over its periods.
struct TCounts {
    std::vector<std::uint32_t> buckets; // [band * bucketCount + bucket]
    std::vector<std::size_t> count;
    std::vector<double> energy, lo, hi;

    explicit TCounts(std::size_t bands)
        : buckets(bands * bucketCount, 0), count(bands, 0), energy(bands, 0),
          lo(bands, std::numeric_limits<double>::infinity()), hi(bands, -std::numeric_limits<double>::infinity())
    {
    }
    TCounts() = default;
};

// A rank wanted from a band, and where it is found.
struct TRequest {
    std::size_t band;
    TPercentile statistic;
    int bucket = 0;
    std::size_t rankInBucket = 0;
};

std::vector<TPeriodRange> shareOut(std::size_t periods, std::size_t levels, unsigned maxWorkers)
{
    const std::size_t wanted = std::max<std::size_t>(1, levels / levelsPerWorker);
    const std::size_t workers = std::clamp<std::size_t>(wanted, 1, threadsFor(maxWorkers));
    std::vector<TPeriodRange> ranges;
    for (std::size_t w = 0; w < workers; ++w)
        ranges.push_back({periods * w / workers, periods * (w + 1) / workers});
    return ranges;
}

TCounts mergeCounts(const std::vector<TCounts>& parts, std::size_t bands)
{
    TCounts total = parts[0];
    for (std::size_t p = 1; p < parts.size(); ++p) {
        const TCounts& part = parts[p];
        for (std::size_t k = 0; k < total.buckets.size(); ++k)
            total.buckets[k] += part.buckets[k];
        for (std::size_t b = 0; b < bands; ++b) {
            total.count[b] += part.count[b];
            total.energy[b] += part.energy[b];
            total.lo[b] = std::min(total.lo[b], part.lo[b]);
            total.hi[b] = std::max(total.hi[b], part.hi[b]);
        }
    }
    return total;
}

// Leq, MaxLeq and MinLeq of each band, and the ranks of L1 ... L99 with the
// bucket each lies in.
std::vector<TRequest> bandSummaries(const TCounts& counts, TBandStatistics& out)
{
    std::vector<TRequest> requests;
    for (std::size_t b = 0; b < out.bands.size(); ++b) {
        TPercentileResult& r = out.bands[b];
        r.fill(nan);
        const std::size_t n = counts.count[b];
        out.counts[b] = n;
        if (n == 0)
            continue;
        entry(r, TPercentile::Leq) = 10 * std::log10(counts.energy[b] / static_cast<double>(n));
        entry(r, TPercentile::MaxLeq) = counts.hi[b];
        entry(r, TPercentile::MinLeq) = counts.lo[b];
        out.minLev = std::isnan(out.minLev) ? counts.lo[b] : std::min(out.minLev, counts.lo[b]);
        out.maxLev = std::isnan(out.maxLev) ? counts.hi[b] : std::max(out.maxLev, counts.hi[b]);
        const std::uint32_t* buckets = counts.buckets.data() + b * bucketCount;
        for (TPercentile p : allPercentiles) {
            const int number = percentileNumber(p);
            if (number < 0)
                continue;
            const double index = std::nearbyint((100 - static_cast<double>(number)) / 100 * static_cast<double>(n));
            if (!(index < static_cast<double>(n)))
                continue;
            auto rank = static_cast<std::size_t>(index);
            int k = 0;
            while (rank >= buckets[k])
                rank -= buckets[k++];
            requests.push_back({b, p, k, rank});
        }
    }
    return requests;
}

// The kept values of the wanted buckets, one list per distinct (band, bucket).
struct TKept {
    std::vector<std::vector<double>> lists;
};

void selectRanks(const TPeriodLevels& periods, std::span<const double> weights,
                 const std::vector<TPeriodRange>& ranges, std::span<const TCounts> workerCounts,
                 std::vector<TRequest>& requests, TBandStatistics& out, const TWrappedBool* cancel)
{
    if (requests.empty())
        return;
    // Slot of each wanted (band, bucket), at most seven per band, and one bit
    // per bucket and band for a quick refusal of the others.
    const std::size_t bands = weights.size();
    constexpr std::size_t wordsPerBand = (bucketCount + 63) / 64;
    std::vector<std::uint64_t> wantedBits(bands * wordsPerBand, 0);
    std::vector<std::vector<std::pair<int, std::size_t>>> wanted(bands);
    std::vector<std::size_t> slotOfRequest;
    std::vector<std::pair<std::size_t, int>> slotBuckets; // band and bucket of each slot
    for (const TRequest& r : requests) {
        auto& list = wanted[r.band];
        auto found = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == r.bucket; });
        if (found == list.end()) {
            list.emplace_back(r.bucket, slotBuckets.size());
            slotBuckets.emplace_back(r.band, r.bucket);
            const auto k = static_cast<std::size_t>(r.bucket);
            wantedBits[r.band * wordsPerBand + k / 64] |= std::uint64_t(1) << (k % 64);
            found = list.end() - 1;
        }
        slotOfRequest.push_back(found->second);
    }
    const std::size_t slots = slotBuckets.size();
    auto parts = parallelMap<TKept>(ranges.size(), static_cast<unsigned>(ranges.size()), [&](std::size_t w) {
        TKept kept;
        kept.lists.resize(slots);
        for (std::size_t s = 0; s < slots; ++s)
            kept.lists[s].reserve(workerCounts[w].buckets[slotBuckets[s].first * bucketCount +
                                                          static_cast<std::size_t>(slotBuckets[s].second)]);
        forEachLevel(periods, ranges[w], weights, cancel, [&](std::size_t b, double v) {
            const auto k = static_cast<std::size_t>(bucketOf(v));
            if (!((wantedBits[b * wordsPerBand + k / 64] >> (k % 64)) & 1))
                return;
            for (const auto& [bucket, slot] : wanted[b])
                if (bucket == static_cast<int>(k)) {
                    kept.lists[slot].push_back(v);
                    break;
                }
        });
        return kept;
    });
    if (isCancelled(cancel))
        return;
    std::vector<std::vector<double>> merged(slots);
    for (std::size_t s = 0; s < slots; ++s) {
        if (parts.size() == 1) {
            merged[s] = std::move(parts[0].lists[s]);
            continue;
        }
        std::size_t total = 0;
        for (const TKept& part : parts)
            total += part.lists[s].size();
        merged[s].reserve(total);
        for (const TKept& part : parts)
            merged[s].insert(merged[s].end(), part.lists[s].begin(), part.lists[s].end());
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        std::vector<double>& values = merged[slotOfRequest[i]];
        const auto nth = values.begin() + static_cast<std::ptrdiff_t>(requests[i].rankInBucket);
        std::nth_element(values.begin(), nth, values.end());
        entry(out.bands[requests[i].band], requests[i].statistic) = *nth;
    }
}

// The density bins from the buckets: bin j of a band gathers the eight
// buckets of level lo + j.
TBandDensity densityOf(const TCounts& counts, const TBandStatistics& stats)
{
    TBandDensity d;
    if (!stats.hasLevels())
        return d;
    const double lo = std::floor(stats.minLev);
    const double hi = std::floor(stats.maxLev);
    if (lo < windowFloor || hi >= windowFloor + windowDecibels)
        return d;
    d.lo = static_cast<int>(lo);
    d.binCount = static_cast<int>(hi) - d.lo + 1;
    d.bandCount = static_cast<int>(stats.bands.size());
    d.density.assign(static_cast<std::size_t>(d.bandCount) * d.binCount, 0);
    double total = 0;
    for (std::size_t b = 0; b < stats.counts.size(); ++b)
        total += static_cast<double>(stats.counts[b]);
    for (int b = 0; b < d.bandCount; ++b) {
        const std::uint32_t* buckets = counts.buckets.data() + static_cast<std::size_t>(b) * bucketCount;
        for (int j = 0; j < d.binCount; ++j) {
            const int first = 1 + (d.lo + j - windowFloor) * subdivisions;
            std::uint64_t n = 0;
            for (int s = 0; s < subdivisions; ++s)
                n += buckets[first + s];
            const double share = static_cast<double>(n) / total;
            d.density[static_cast<std::size_t>(b) * d.binCount + j] = share;
            d.maxDensity = std::max(d.maxDensity, share);
        }
    }
    return d;
}

} // namespace

std::vector<double> bandWeights(const TThirdOctaveBands& bands, const TWeighting& weighting)
{
    std::vector<double> w(static_cast<std::size_t>(std::max(0, bands.bandsLength())));
    for (std::size_t b = 0; b < w.size(); ++b)
        w[b] = weighting.weighting(bands.centreFreq(static_cast<int>(b)));
    return w;
}

TBandStatistics computeBandStatistics(const TPeriodLevels& periods, std::span<const double> weights,
                                      unsigned maxWorkers, const TWrappedBool* cancel)
{
    const std::size_t bands = weights.size();
    TBandStatistics out;
    out.bands.resize(bands);
    out.counts.resize(bands);
    const auto ranges = shareOut(periods.size(), periods.size() * bands, maxWorkers);
    std::vector<double> weightGains(bands);
    for (std::size_t b = 0; b < bands; ++b)
        weightGains[b] = energyOfLevel(weights[b]);
    auto parts = parallelMap<TCounts>(ranges.size(), static_cast<unsigned>(ranges.size()), [&](std::size_t w) {
        TCounts c(bands);
        const auto count = [&](std::size_t b, double v, double e) {
            ++c.buckets[b * bucketCount + static_cast<std::size_t>(bucketOf(v))];
            ++c.count[b];
            c.energy[b] += e;
            c.lo[b] = std::min(c.lo[b], v);
            c.hi[b] = std::max(c.hi[b], v);
        };
        forEachLevelWithEnergy(periods, ranges[w], weights, weightGains, cancel, count);
        return c;
    });
    if (isCancelled(cancel))
        return {};
    const TCounts counts = parts.size() == 1 ? std::move(parts[0]) : mergeCounts(parts, bands);
    std::vector<TRequest> requests = bandSummaries(counts, out);
    out.density = densityOf(counts, out);
    const std::span<const TCounts> workerCounts =
        parts.size() == 1 ? std::span<const TCounts>(&counts, 1) : std::span<const TCounts>(parts);
    selectRanks(periods, weights, ranges, workerCounts, requests, out, cancel);
    if (isCancelled(cancel))
        return {};
    return out;
}

} // namespace snv
