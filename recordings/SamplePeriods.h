#pragma once

#include "core/PeriodGrid.h"

#include <cstdint>

namespace snv {

// Which samples of a recording at fs Hz each period of dt seconds holds,
// period 0 starting with sample 0.  When a period is a whole number of
// samples M, period p holds samples p M to p M + M - 1.  Otherwise a
// sample's time is taken to its whole millisecond, the period grid's
// resolution, so a period starts at the first sample at or after its start
// on the grid; a quotient of times is never floored (0.3 / 0.1 is a hair
// below 3).
class TSamplePeriods {
public:
    TSamplePeriods() = default;
    TSamplePeriods(double fs, double dt);

    // Samples a period holds when that is a whole number, else 0.
    static std::int64_t wholeSamplesPerPeriod(double fs, double dt);

    // The period holding sample s (s >= 0).
    std::int64_t periodOf(std::int64_t s) const;
    // The first sample of period p (p >= 0).
    std::int64_t firstSample(std::int64_t p) const;
    // Samples of period p.
    std::int64_t samplesOf(std::int64_t p) const { return firstSample(p + 1) - firstSample(p); }
    // The periods whose every sample lies among the first `samples`.
    std::int64_t wholePeriodsIn(std::int64_t samples) const { return samples > 0 ? periodOf(samples) : 0; }

private:
    double fs_ = 0;
    std::int64_t samplesPerPeriod_ = 0;
    TPeriodGrid grid_;
};

} // namespace snv
