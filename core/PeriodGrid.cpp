#include "core/PeriodGrid.h"

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

// Beyond this offset (some 300,000 years) the millisecond count would
// overflow; only a corrupt period gets there.
constexpr double largestOffsetSeconds = 1e13;

bool usablePeriod(double dt) { return std::isfinite(dt) && dt > 0; }

// x rounded to the nearest whole number, halves to even, as std::nearbyint
// does under the default rounding mode, without a library call: adding and
// taking away 1.5 * 2^52 leaves no fraction.  |x| < 2^51.
inline double roundedHalfEven(double x)
{
    constexpr double shift = 6755399441055744.0;
    return (x + shift) - shift;
}

// The largest k whose offset k dt stays within reason.
std::int64_t lastPeriodOf(double dt)
{
    auto k = static_cast<std::int64_t>(std::min(largestOffsetSeconds / dt, 9e18));
    while (k > 0 && !(static_cast<double>(k) * dt <= largestOffsetSeconds))
        --k;
    return k;
}

} // namespace

TPeriodGrid::TPeriodGrid(std::int64_t startMs, double dt, bool usable)
    : startMs_(startMs), dt_(dt), usable_(usable && usablePeriod(dt)), last_(usable_ ? lastPeriodOf(dt) : 0)
{
}

TPeriodGrid::TPeriodGrid(TDateTime start, double dt) : TPeriodGrid(dateTimeToMillis(start), dt, std::isfinite(start))
{
}

TPeriodGrid TPeriodGrid::fromMillis(std::int64_t startMs, double dt) { return TPeriodGrid(startMs, dt, true); }

std::int64_t TPeriodGrid::offsetOf(std::int64_t k) const
{
    const double v = static_cast<double>(k) * dt_;
    if (!usable_ || !(std::fabs(v) <= largestOffsetSeconds))
        return noTime;
    const double w = roundedHalfEven(v);
    return static_cast<std::int64_t>(w) * 1000 + static_cast<std::int64_t>(roundedHalfEven((v - w) * 1000.0));
}

std::int64_t TPeriodGrid::startOf(std::int64_t k) const
{
    const std::int64_t offset = offsetOf(k);
    return offset == noTime ? noTime : startMs_ + offset;
}

TDateTime TPeriodGrid::timeOf(std::int64_t k) const
{
    const std::int64_t t = startOf(k);
    return t == noTime ? std::numeric_limits<double>::quiet_NaN() : millisToDateTime(t);
}

std::int64_t TPeriodGrid::periodAt(std::int64_t t) const
{
    if (!usable_)
        return 0;
    const std::int64_t last = last_;
    std::int64_t fromStart = 0;
    if (__builtin_sub_overflow(t, startMs_, &fromStart))
        return t < startMs_ ? -last : last;
    // The estimate is off by a period at most where the quotient falls a
    // hair beside a whole number; the exact starts decide.
    const double estimate = std::floor(static_cast<double>(fromStart) / (dt_ * 1000.0));
    const auto bound = static_cast<double>(last);
    const auto first = static_cast<std::int64_t>(std::clamp(estimate, -bound, bound));
    const auto startsBy = [&](std::int64_t k) { return startOf(k) <= t; }; // true, then false as k rises
    std::int64_t lo = first; // startsBy(lo), unless lo is -last
    std::int64_t hi = first; // !startsBy(hi), unless hi is last
    std::int64_t step = 1;
    if (startsBy(first)) {
        for (;;) {
            if (lo == last)
                return last;
            hi = lo + std::min(step, last - lo);
            if (!startsBy(hi))
                break;
            lo = hi;
            step *= 2;
        }
    } else {
        for (;;) {
            if (hi == -last)
                return -last;
            lo = hi - std::min(step, hi + last);
            if (startsBy(lo))
                break;
            hi = lo;
            step *= 2;
        }
    }
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        (startsBy(mid) ? lo : hi) = mid;
    }
    return lo;
}

std::int64_t TPeriodGrid::periodsUntil(std::int64_t t) const { return std::max<std::int64_t>(0, periodAt(t)); }

std::int64_t TPeriodGrid::nearestPeriodStart(double tMs) const
{
    if (!usable_ || !std::isfinite(tMs))
        return 0;
    const double whole = std::floor(std::clamp(tMs, -9e18, 9e18));
    const std::int64_t k = periodAt(static_cast<std::int64_t>(whole));
    // tMs lies in [startOf(k), startOf(k + 1)).
    const double before = tMs - static_cast<double>(startOf(k));
    const double after = static_cast<double>(startOf(k + 1)) - tMs;
    if (before != after)
        return before < after ? k : k + 1;
    return k % 2 == 0 ? k : k + 1;
}

} // namespace snv
