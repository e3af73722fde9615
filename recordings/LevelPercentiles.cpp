/*
 * Computes Leq, the minimum, the maximum and the L1 ... L99 percentile levels of decibel values,
 * with NaN counted as below every number. TRankSelection finds the requested ranks without sorting
 * all values. For large inputs it counts values into buckets over [lo, hi], keeps only the buckets
 * that hold a requested rank, then runs nth_element inside each one. The calls go in order:
 * construct, request, counting, collecting, finish. Answers are written through the pointers given
 * to request.
 */
#include "recordings/LevelPercentiles.h"

#include "core/NotANumber.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace snv {

namespace {

// Below this many values they are simply all kept.
constexpr std::size_t keepAllBelow = 256;
// Few enough for the counts to stay in the first-level cache.
constexpr std::size_t maxBuckets = 4096;

double& entry(TPercentileResult& r, TPercentile p) { return r[static_cast<std::size_t>(ord(p))]; }

// The L1 ... L99 ranks of a list of count values whose first nanCount
// (in the sorted order) are NaN; ranks that fall outside the list or on a
// NaN stay NaN.
void requestPercentiles(TPercentileResult& result, std::size_t count, std::size_t nanCount, TRankSelection& selection)
{
    const double n = static_cast<double>(count);
    for (TPercentile p : allPercentiles) {
        const int number = percentileNumber(p);
        if (number < 0)
            continue;
        // The rank counts from the bottom of the ascending order: number 90 with count 1000 gives
        // index 100, and with 5 NaN values that is rank 95 among the numbers. Number 0 gives index
        // count, which has no value.
        const double index = std::nearbyint((100 - static_cast<double>(number)) / 100 * n);
        if (index >= static_cast<double>(nanCount) && index < n)
            selection.request(static_cast<std::size_t>(index) - nanCount, &entry(result, p));
    }
}

} // namespace

TRankSelection::TRankSelection(std::size_t count, double lo, double hi) : count_(count), lo_(lo), hi_(hi)
{
    // With fewer than 256 values, or with lo and hi unordered (including NaN), the selection is
    // left unbucketed and every value is kept.
    if (count < keepAllBelow || !(hi > lo))
        return;
    // About one bucket per eight values, rounded up to a power of two: count 1000 gives 125, so
    // 128 buckets; count 300 gives 37, raised to 64.
    bucketCount_ = std::clamp<std::size_t>(std::bit_ceil(count / 8), 64, maxBuckets);
    scale_ = static_cast<double>(bucketCount_ - 1) / (hi - lo);
    bucketed_ = std::isfinite(scale_) && scale_ > 0 && std::isfinite(lo) && std::isfinite(hi);
    if (bucketed_)
        counts_.assign(bucketCount_, 0);
}

void TRankSelection::request(std::size_t rank, double* out) { requests_.push_back({rank, out}); }

bool TRankSelection::needsCollecting()
{
    if (requests_.empty() || hi_ == lo_)
        return false;
    if (!bucketed_) {
        kept_.assign(1, {});
        kept_[0].reserve(count_);
        for (Request& r : requests_)
            r.rankInSlot = r.rank;
        return true;
    }
    wanted_.assign((bucketCount_ + 63) / 64, 0);
    for (Request& r : requests_) {
        std::size_t below = 0;
        std::size_t b = 0;
        // Walks the running total to the bucket holding rank, with below counting the values in
        // earlier buckets: counts 3, 5 and rank 6 end at bucket 1 with rankInSlot 3.
        while (below + counts_[b] <= r.rank)
            below += counts_[b++];
        // Several requests that fall in one bucket share one kept slot, reserved to that bucket's
        // counted size.
        if (!((wanted_[b >> 6] >> (b & 63)) & 1)) {
            wanted_[b >> 6] |= std::uint64_t(1) << (b & 63);
            keptBuckets_.push_back(b);
            kept_.emplace_back().reserve(counts_[b]);
        }
        r.slot = slotOfBucket(b);
        r.rankInSlot = r.rank - below;
    }
    return true;
}

void TRankSelection::finish()
{
    for (Request& r : requests_) {
        if (hi_ == lo_) {
            *r.out = lo_;
            continue;
        }
        std::vector<double>& values = kept_[r.slot];
        const auto nth = values.begin() + static_cast<std::ptrdiff_t>(r.rankInSlot);
        // nth_element only rearranges the slot, so later requests that share it still find their
        // rank.
        std::nth_element(values.begin(), nth, values.end());
        *r.out = *nth;
    }
}

TPercentileResult levelStatistics(std::size_t count, double lo, double hi, double energy, TRankSelection& selection)
{
    TPercentileResult result;
    result.fill(nan);
    if (count == 0)
        return result;
    // Mean energy in dB: count 4 and energy 40 give 10 * log10(10) = 10.
    entry(result, TPercentile::Leq) = 10 * std::log10(energy / static_cast<double>(count));
    entry(result, TPercentile::MaxLeq) = hi;
    entry(result, TPercentile::MinLeq) = lo;
    requestPercentiles(result, count, 0, selection);
    return result;
}

namespace {

// levelPercentiles over the values that forEach visits, in any number of passes.
template <class ForEach>
TPercentileResult percentilesOfVisited(std::size_t count, ForEach&& forEach, double energy)
{
    std::size_t nanCount = 0;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    forEach([&](double v) {
        if (std::isnan(v)) {
            ++nanCount;
            return;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    });
    if (nanCount == 0)
        return levelPercentilesOf(count, lo, hi, energy, forEach);

    // NaN sorts first: it takes the lowest ranks, the minimum and the Leq.
    TPercentileResult result;
    result.fill(nan);
    // With NaN present, Leq and MinLeq stay NaN, and MaxLeq is set only if some number remains.
    const std::size_t numbers = count - nanCount;
    if (numbers > 0)
        entry(result, TPercentile::MaxLeq) = hi;
    TRankSelection selection(numbers, lo, hi);
    requestPercentiles(result, count, nanCount, selection);
    // Each pass calls forEach again, so forEach must visit the same values every time.
    const auto eachNumber = [&](auto&& f) {
        forEach([&](double v) {
            if (!std::isnan(v))
                f(v);
        });
    };
    // Counting comes first, since needsCollecting places requests in buckets by those counts.
    if (selection.needsCounting())
        eachNumber([&](double v) { selection.count(v); });
    if (selection.needsCollecting())
        eachNumber([&](double v) { selection.collect(v); });
    selection.finish();
    return result;
}

} // namespace

TPercentileResult levelPercentiles(std::span<const double> values, double energy)
{
    return percentilesOfVisited(values.size(), [&](auto&& f) {
        for (double v : values)
            f(v);
    }, energy);
}

TPercentileResult levelPercentiles(std::span<const std::span<const double>> parts, double energy)
{
    std::size_t count = 0;
    for (const auto& part : parts)
        count += part.size();
    return percentilesOfVisited(count, [&](auto&& f) {
        for (const auto& part : parts)
            for (double v : part)
                f(v);
    }, energy);
}

} // namespace snv
