#include "recordings/LevelPercentiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace snv {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Below this many values a plain sort is as quick as the histogram.
constexpr std::size_t sortBelow = 4096;
constexpr std::size_t bucketCount = 8192;

struct RankRequest {
    std::size_t rank;  // position among the sorted numbers
    double* value;
};

void selectBySorting(std::span<double> x, std::span<RankRequest> requests)
{
    std::sort(x.begin(), x.end());
    for (RankRequest& r : requests)
        *r.value = x[r.rank];
}

void selectOneByOne(std::span<double> x, std::span<RankRequest> requests)
{
    for (RankRequest& r : requests) {
        std::nth_element(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(r.rank), x.end());
        *r.value = x[r.rank];
    }
}

// Buckets of equal width between lo and hi: the bucket of a value never
// decreases as the value grows, so each requested rank lies in a known
// bucket and only that bucket's values need ordering.
void selectByHistogram(std::span<const double> x, double lo, double hi, std::span<RankRequest> requests)
{
    const double scale = static_cast<double>(bucketCount - 1) / (hi - lo);
    const auto bucketOf = [&](double v) {
        return std::min(static_cast<std::size_t>((v - lo) * scale), bucketCount - 1);
    };
    std::vector<std::uint32_t> counts(bucketCount, 0);
    for (double v : x)
        ++counts[bucketOf(v)];

    struct Wanted {
        std::size_t bucket;
        std::size_t rankInBucket;
    };
    std::vector<Wanted> wanted;
    std::vector<int> slotOf(bucketCount, -1);
    std::vector<std::vector<double>> slots;
    for (const RankRequest& r : requests) {
        std::size_t below = 0;
        std::size_t b = 0;
        while (below + counts[b] <= r.rank)
            below += counts[b++];
        if (slotOf[b] < 0) {
            slotOf[b] = static_cast<int>(slots.size());
            slots.emplace_back().reserve(counts[b]);
        }
        wanted.push_back({b, r.rank - below});
    }
    for (double v : x)
        if (const int s = slotOf[bucketOf(v)]; s >= 0)
            slots[static_cast<std::size_t>(s)].push_back(v);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        std::vector<double>& values = slots[static_cast<std::size_t>(slotOf[wanted[i].bucket])];
        const auto nth = values.begin() + static_cast<std::ptrdiff_t>(wanted[i].rankInBucket);
        std::nth_element(values.begin(), nth, values.end());
        *requests[i].value = *nth;
    }
}

} // namespace

TPercentileResult levelPercentiles(std::span<double> values, double energy)
{
    TPercentileResult result;
    result.fill(nan);
    const std::size_t count = values.size();
    if (count == 0)
        return result;

    const auto firstNumber = std::partition(values.begin(), values.end(), [](double v) { return std::isnan(v); });
    const auto nanCount = static_cast<std::size_t>(firstNumber - values.begin());
    const std::span<double> numbers(firstNumber, values.end());

    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (double v : numbers) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const auto at = [&](TPercentile p) -> double& { return result[static_cast<std::size_t>(ord(p))]; };
    if (nanCount == 0) {
        at(TPercentile::Leq) = 10 * std::log10(energy / static_cast<double>(count));
        at(TPercentile::MinLeq) = lo;
    }
    if (!numbers.empty())
        at(TPercentile::MaxLeq) = hi;

    std::array<RankRequest, percentileCount> requests{};
    std::size_t requestCount = 0;
    const double n = static_cast<double>(count);
    for (TPercentile p : allPercentiles) {
        const int number = percentileNumber(p);
        if (number < 0)
            continue;
        const double index = std::nearbyint((100 - static_cast<double>(number)) / 100 * n);
        // Ranks outside the list, and ranks that fall on a NaN, stay NaN.
        if (!(index >= static_cast<double>(nanCount) && index < n))
            continue;
        requests[requestCount++] = {static_cast<std::size_t>(index) - nanCount, &at(p)};
    }
    const std::span<RankRequest> wanted(requests.data(), requestCount);
    if (wanted.empty())
        return result;
    if (lo == hi) {
        for (RankRequest& r : wanted)
            *r.value = lo;
    } else if (numbers.size() < sortBelow) {
        selectBySorting(numbers, wanted);
    } else if (const double scale = static_cast<double>(bucketCount - 1) / (hi - lo); !std::isfinite(scale) ||
                                                                                      scale <= 0) {
        selectOneByOne(numbers, wanted);
    } else {
        selectByHistogram(numbers, lo, hi, wanted);
    }
    return result;
}

} // namespace snv
