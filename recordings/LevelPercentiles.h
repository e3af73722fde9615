#pragma once

#include "core/Percentile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace snv {

// The ten statistics that TDoubleList::percentiles gives for a list of
// levels (NaN ordered first, percentile ranks rounded half to even and not
// clamped), found by selection instead of a full sort, so a list of
// millions of levels costs a few passes.  energy is the sum of 10^(x/10) over the values, which the caller has
// already accumulated; the Leq entry is 10 log10(energy / count) (NaN when a
// value is NaN).
TPercentileResult levelPercentiles(std::span<const double> values, double energy);
// The same of the values of several parts one after the other, as if joined.
TPercentileResult levelPercentiles(std::span<const std::span<const double>> parts, double energy);

// Picks the values at given ranks of the ascending order of a set of
// values that is visited more than once (the set itself is not stored):
// values are counted into buckets of equal width between the smallest and
// largest value, then only the values of the buckets holding a wanted rank
// are kept and ordered.
class TRankSelection {
public:
    // count values, none NaN, between lo and hi.
    TRankSelection(std::size_t count, double lo, double hi);

    // The value at rank (0 = smallest) is written to out by finish().
    void request(std::size_t rank, double* out);
    bool empty() const { return requests_.empty(); }

    // First visit, when asked for: every value through count().
    bool needsCounting() const { return bucketed_ && !requests_.empty(); }
    void count(double v) { ++counts_[bucketOf(v)]; }
    // Second visit, when asked for: every value through collect().
    bool needsCollecting();
    void collect(double v)
    {
        if (!bucketed_) {
            kept_[0].push_back(v);
        } else if (const std::size_t b = bucketOf(v); (wanted_[b >> 6] >> (b & 63)) & 1) {
            kept_[slotOfBucket(b)].push_back(v);
        }
    }
    void finish();

private:
    std::size_t bucketOf(double v) const
    {
        const auto b = static_cast<std::size_t>((v - lo_) * scale_);
        return b < bucketCount_ ? b : bucketCount_ - 1;
    }

    std::size_t slotOfBucket(std::size_t b) const
    {
        std::size_t slot = 0;
        while (keptBuckets_[slot] != b)
            ++slot;
        return slot;
    }

    struct Request {
        std::size_t rank;
        double* out;
        std::size_t slot = 0;
        std::size_t rankInSlot = 0;
    };

    std::size_t count_;
    double lo_;
    double hi_;
    double scale_ = 0;
    std::size_t bucketCount_ = 1;
    bool bucketed_ = false;
    std::vector<Request> requests_;
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint64_t> wanted_;     // one bit per bucket holding a wanted rank
    std::vector<std::size_t> keptBuckets_; // the bucket of each kept list
    std::vector<std::vector<double>> kept_;
};

// Leq, max and min of count values (none NaN) between lo and hi with the
// given energy sum, and rank requests for L1 ... L99 added to selection.
TPercentileResult levelStatistics(std::size_t count, double lo, double hi, double energy, TRankSelection& selection);

// levelPercentiles for values that forEach(f) visits (calling f(value) for
// each; it is called up to twice): count values, none NaN, between lo and hi.
template <class ForEach>
TPercentileResult levelPercentilesOf(std::size_t count, double lo, double hi, double energy, ForEach&& forEach)
{
    TRankSelection selection(count, lo, hi);
    TPercentileResult result = levelStatistics(count, lo, hi, energy, selection);
    if (selection.needsCounting())
        forEach([&](double v) { selection.count(v); });
    if (selection.needsCollecting())
        forEach([&](double v) { selection.collect(v); });
    selection.finish();
    return result;
}

} // namespace snv
