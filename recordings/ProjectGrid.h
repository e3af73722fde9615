#pragma once

#include "core/DateTime.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace snv {

// The whole periods in a span of `periods` periods, a span of whole
// milliseconds divided by the period: a count such as 1.9 s / 0.1 s, which
// comes out a hair below 19, counts as 19.
inline double wholePeriods(double periods)
{
    return std::floor(periods + 1e-9 + 1e-12 * std::fabs(periods));
}

// The times of a project's periods in whole milliseconds: period index i
// (counted from 1) starts at startTime + (i - 1) dt, the whole seconds and
// the rest rounded separately (halves to even), exactly as
// THelper::indexToOverallTime places it, without a date conversion per
// period.
struct TProjectGrid {
    static constexpr std::int64_t noTime = std::numeric_limits<std::int64_t>::min();

    TProjectGrid(TDateTime startTime, double dt)
        : startMs(dateTimeToMillis(startTime)), dt(dt), usable(std::isfinite(startTime) && dt > 0 && std::isfinite(dt))
    {
    }

    // noTime where indexToOverallTime gives no time.
    std::int64_t millisAt(std::int64_t ind) const
    {
        constexpr double largestOffsetSeconds = 1e13;
        const double v = static_cast<double>(ind - 1) * dt;
        if (!usable || !(std::fabs(v) <= largestOffsetSeconds))
            return noTime;
        const double w = std::nearbyint(v);
        return startMs + static_cast<std::int64_t>(w) * 1000 + static_cast<std::int64_t>(std::nearbyint((v - w) * 1000.0));
    }

    std::int64_t startMs;
    double dt;
    bool usable;
};

} // namespace snv
