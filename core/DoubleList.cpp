#include "core/DoubleList.h"

#include "core/NotANumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

namespace snv {

namespace {

// Parts shorter than this are left to std::sort.
constexpr std::size_t radixSortMinLength = 512;

// An unsigned key with the order of the double: negative values have every
// bit flipped, the others only the sign bit.
std::uint64_t orderedKey(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

unsigned digitAt(double x, int shift) { return static_cast<unsigned>(orderedKey(x) >> shift) & 0xFF; }

// In-place radix sort by the bytes of orderedKey, most significant first
// (American flag sort), of values that hold no NaN.  It moves values and
// allocates nothing; a byte that every value of a part shares costs one
// counting pass.
void radixSort(std::span<double> values, int shift = 56)
{
    while (values.size() >= radixSortMinLength) {
        std::array<std::size_t, 256> count{};
        for (double x : values)
            ++count[digitAt(x, shift)];
        if (count[digitAt(values[0], shift)] == values.size()) {
            if (shift == 0)
                return;
            shift -= 8;
            continue;
        }
        std::array<std::size_t, 256> next;
        std::array<std::size_t, 256> end;
        std::size_t offset = 0;
        for (unsigned b = 0; b < 256; ++b) {
            next[b] = offset;
            offset += count[b];
            end[b] = offset;
        }
        // Each value is swapped straight into the next free place of its bucket.
        for (unsigned b = 0; b < 256; ++b) {
            while (next[b] < end[b]) {
                const unsigned d = digitAt(values[next[b]], shift);
                if (d == b)
                    ++next[b];
                else
                    std::swap(values[next[b]], values[next[d]++]);
            }
        }
        if (shift == 0)
            return;
        std::size_t first = 0;
        for (unsigned b = 0; b < 256; ++b) {
            if (count[b] > 1)
                radixSort(values.subspan(first, count[b]), shift - 8);
            first += count[b];
        }
        return;
    }
    std::sort(values.begin(), values.end());
}

} // namespace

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
    radixSort(std::span<double>(firstNumber, values_.end()));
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
