#include "core/DoubleList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

bool TDoubleList::isSorted() const
{
    std::size_t i = 0;
    const std::size_t n = values_.size();
    while (i < n && std::isnan(values_[i]))
        ++i;
    for (++i; i < n; ++i)
        if (std::isnan(values_[i]) || values_[i] < values_[i - 1])
            return false;
    return true;
}

void TDoubleList::sort()
{
    if (isSorted())
        return;
    // NaN first, then the numbers in ascending order: plain '<' is a strict
    // weak order once no NaN takes part.
    const auto firstNumber = std::partition(values_.begin(), values_.end(),
                                            [](double x) { return std::isnan(x); });
    std::sort(firstNumber, values_.end());
}

double TDoubleList::percentile(double p) const
{
    const double n = static_cast<double>(values_.size());
    const double index = std::nearbyint((100 - p) / 100 * n);
    if (!(index >= 0 && index < n))
        return nan;
    return values_[static_cast<std::size_t>(index)];
}

double TDoubleList::percentile(TPercentile p)
{
    switch (p) {
    case TPercentile::Leq: return LeqAverage();
    case TPercentile::MaxLeq: return max();
    case TPercentile::MinLeq: return min();
    default: return percentile(static_cast<double>(percentileNumber(p)));
    }
}

TPercentileResult TDoubleList::percentiles()
{
    sort();
    TPercentileResult result;
    for (TPercentile p : allPercentiles)
        result[static_cast<std::size_t>(ord(p))] = percentile(p);
    return result;
}

double TDoubleList::max()
{
    if (values_.empty())
        return nan;
    sort();
    return values_.back();
}

double TDoubleList::min()
{
    if (values_.empty())
        return nan;
    sort();
    return values_.front();
}

double TDoubleList::LeqAverage() const
{
    if (values_.empty())
        return nan;
    double sum = 0;
    for (double x : values_)
        sum += std::pow(10.0, 0.1 * x);
    return 10 * std::log10(sum / static_cast<double>(values_.size()));
}

std::vector<std::int32_t> TDoubleList::eventIndices(const TEventSettings& triggerSet) const
{
    std::vector<std::int32_t> indices;
    const double threshold = triggerSet.threshold;
    const double slope = triggerSet.slopeThreshold;
    for (std::size_t i = 1; i < values_.size(); ++i) {
        const double before = values_[i - 1];
        const double now = values_[i];
        const bool crossed = triggerSet.triggerSlope == TTriggerSlope::Rising
                                 ? before < threshold && now > threshold + slope
                                 : triggerSet.triggerSlope == TTriggerSlope::Falling
                                       && before > threshold && now < threshold - slope;
        if (crossed)
            indices.push_back(static_cast<std::int32_t>(i));
    }
    return indices;
}

} // namespace snv
