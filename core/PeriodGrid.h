#pragma once

#include "core/DateTime.h"

#include <cstdint>
#include <limits>

namespace snv {

// The periods of a level series on the time line, in whole milliseconds (the
// resolution of every time of the program).  Period k (0 the first, negative
// before it) starts at startMs + the offset of k dt seconds, its whole
// seconds and its rest rounded separately, halves to even: exactly where
// THelper::indexToOverallTime(k, dt, start) puts it.
//
// The grid answers both ways and the two answers agree: startOf(k) is where
// period k starts, periodAt(t) the period holding t (the last one that
// starts at or before t), so periodAt(startOf(k)) == k for periods of a
// millisecond or more, and the last millisecond of period k maps to k.  A
// quotient of a time by the period is never floored directly: 0.3 s / 0.1 s
// comes out a hair below 3.  periodAt costs an estimate and at most a few
// exact corrections.
class TPeriodGrid {
public:
    static constexpr std::int64_t noTime = std::numeric_limits<std::int64_t>::min();

    TPeriodGrid() = default; // not usable
    // The start is taken to the whole millisecond.
    TPeriodGrid(TDateTime start, double dt);
    static TPeriodGrid fromMillis(std::int64_t startMs, double dt);

    // A finite start and a finite period above 0; the answers of an unusable
    // grid are noTime, NaN and 0.
    bool usable() const { return usable_; }
    std::int64_t startMs() const { return startMs_; }
    double dt() const { return dt_; }

    // The milliseconds from the start to period k; noTime where k dt lies
    // beyond reason (more than 10^13 s either way).
    std::int64_t offsetOf(std::int64_t k) const;
    // The start of period k in milliseconds; noTime as offsetOf.
    std::int64_t startOf(std::int64_t k) const;
    // The start of period k as a date-time; NaN where startOf is noTime.
    TDateTime timeOf(std::int64_t k) const;

    // The period holding t: the last one starting at or before t.
    std::int64_t periodAt(std::int64_t t) const;
    std::int64_t periodAtTime(TDateTime t) const { return periodAt(dateTimeToMillis(t)); }
    // The first period starting at or after t.
    std::int64_t firstPeriodFrom(std::int64_t t) const { return periodAt(t - 1) + 1; }
    // The whole periods from the start to t (those ending at or before t);
    // 0 for a t before the start.
    std::int64_t periodsUntil(std::int64_t t) const;
    // The period whose start lies nearest t (milliseconds from the epoch of
    // dateTimeToMillis, any fraction), the even one of two equally near.
    std::int64_t nearestPeriodStart(double tMs) const;

    bool operator==(const TPeriodGrid&) const = default;

private:
    TPeriodGrid(std::int64_t startMs, double dt, bool usable);

    std::int64_t startMs_ = 0;
    double dt_ = 0;
    bool usable_ = false;
    std::int64_t last_ = 0; // the largest |k| with an offset
};

} // namespace snv
