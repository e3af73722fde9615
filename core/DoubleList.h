#pragma once

#include "core/EventSettings.h"
#include "core/Percentile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace snv {

// A list of levels in dB with their statistics.  NaN values are kept and
// counted.  Sorting is ascending with every NaN first (below -inf), so the
// maximum and the high percentiles read real levels while any are present.
// The statistics that sort do so in place.
class TDoubleList {
public:
    TDoubleList() = default;
    explicit TDoubleList(std::vector<double> values) : values_(std::move(values)) {}

    void add(double value) { values_.push_back(value); }
    std::size_t count() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    void clear() { values_.clear(); }
    void reserve(std::size_t n) { values_.reserve(n); }
    double& operator[](std::size_t i) { return values_[i]; }
    double operator[](std::size_t i) const { return values_[i]; }
    std::span<const double> items() const { return values_; }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

    void sort();
    bool isSorted() const;

    // The value at index Round((100 - p)/100 * count) (halves to even) of the
    // list in its present order; NaN when empty or the index lies outside the
    // list.  Sort first for a true percentile.
    double percentile(double p) const;
    // Leq: LeqAverage; MaxLeq: max; MinLeq: min; L1 ... L99: percentile by
    // number, in the present order.
    double percentile(TPercentile p);
    // Sorts, then every statistic in TPercentile order.
    TPercentileResult percentiles();
    // NaN when empty; otherwise sort and take the last / first value.
    double max();
    double min();
    // 10*log10 of the mean of 10^(x/10); NaN when empty or a value is NaN.
    double LeqAverage() const;
    // Indices 1 ... count-1, ascending, where the list (in time order) crosses
    // the trigger: Rising when value[i-1] < threshold and value[i] > threshold
    // + slopeThreshold, Falling when value[i-1] > threshold and value[i] <
    // threshold - slopeThreshold.
    std::vector<std::int32_t> eventIndices(const TEventSettings& triggerSet) const;

private:
    std::vector<double> values_;
};

} // namespace snv
