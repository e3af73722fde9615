#include "core/Helper.h"

#include <cmath>

namespace snv {

double THelper::millisBetween(TDateTime t1, TDateTime t2)
{
    if (std::isnan(t1) || std::isnan(t2))
        return std::nan("");
    const std::int64_t d = dateTimeToMillis(t1) - dateTimeToMillis(t2);
    return static_cast<double>(d < 0 ? -d : d);
}

double THelper::secsBetween(TDateTime t1, TDateTime t2) { return millisBetween(t1, t2) / 1000.0; }
double THelper::minutesBetween(TDateTime t1, TDateTime t2) { return secsBetween(t1, t2) / 60.0; }
double THelper::hoursBetween(TDateTime t1, TDateTime t2) { return secsBetween(t1, t2) / 3600.0; }
double THelper::daysBetween(TDateTime t1, TDateTime t2) { return secsBetween(t1, t2) / 86400.0; }

TDateTime THelper::indexToOverallTime(std::int64_t ind, double dt, TDateTime startTime)
{
    // Beyond this offset (some 300,000 years) the millisecond count would
    // overflow; only a corrupt period gets there.
    constexpr double largestOffsetSeconds = 1e13;
    const double v = static_cast<double>(ind) * dt;
    if (!(std::fabs(v) <= largestOffsetSeconds) || !std::isfinite(startTime))
        return std::nan("");
    const double w = roundHalfEven(v);
    const auto wholeSecondsMillis = static_cast<std::int64_t>(w) * 1000;
    const auto restMillis = static_cast<std::int64_t>(roundHalfEven((v - w) * 1000.0));
    return incMilliSecond(startTime, wholeSecondsMillis + restMillis);
}

TDateTimeDynArray THelper::indicesToOverallTimes(std::span<const std::int32_t> indices, double dt,
                                                 TDateTime startTime)
{
    TDateTimeDynArray times;
    times.reserve(indices.size());
    for (auto ind : indices)
        times.push_back(indexToOverallTime(ind, dt, startTime));
    return times;
}

TDateTime THelper::secsRoundToNearest(TDateTime t, double step)
{
    if (step == 0)
        return t;
    return roundHalfEven(t * secsPerDay / step) * step / secsPerDay;
}

TDateTime THelper::secsRoundUpToNearest(TDateTime t, double step)
{
    return secsRoundToNearest(t + step * 0.5 / secsPerDay, step);
}

bool THelper::dateIsNull(TDateTime date)
{
    return std::fabs(date - nullDate) < 1.0 / millisPerDay;
}

} // namespace snv
