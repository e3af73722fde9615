#include "ui/kit/DateTimeAxisTicker.h"

#include "core/DateTime.h"
#include "ui/kit/QtDateTime.h"

#include <array>
#include <cmath>

namespace snv {

namespace {

// Steps in milliseconds that read well on a time axis.
constexpr std::array<double, 29> niceStepsMillis = {
    1, 2, 5, 10, 20, 50, 100, 200, 500,                  // milliseconds
    1e3, 2e3, 5e3, 10e3, 15e3, 30e3,                     // seconds
    60e3, 120e3, 300e3, 600e3, 900e3, 1800e3,            // minutes
    3600e3, 7200e3, 10800e3, 21600e3, 43200e3,           // hours
    86400e3, 2 * 86400e3, 7 * 86400e3};                  // days

} // namespace

double TDateTimeAxisTicker::niceStep(double rangeDays, int tickCount)
{
    if (!(rangeDays > 0) || tickCount < 1)
        return 1.0 / millisPerDay;
    const double wanted = rangeDays * millisPerDay / tickCount;
    for (double step : niceStepsMillis)
        if (step >= wanted)
            return step / millisPerDay;
    // Beyond two weeks a step: whole multiples of 7 days.
    return std::ceil(wanted / (7 * 86400e3)) * 7;
}

double TDateTimeAxisTicker::getTickStep(const QCPRange& range)
{
    return niceStep(range.size(), tickCount());
}

QString TDateTimeAxisTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    if (!std::isfinite(tick))
        return {};
    // A tick a rounding error before a whole millisecond shows that millisecond.
    return qstr(formatDateTime(pattern_, millisToDateTime(dateTimeToMillis(tick)), format_));
}

int TDateTimeAxisTicker::getSubTickCount(double)
{
    return 1; // one minor tick half-way
}

} // namespace snv
