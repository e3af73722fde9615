#include "core/TimeRange.h"

#include "core/Helper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace snv {

namespace {

constexpr std::int64_t millisPerSecond = 1000;
constexpr std::int64_t millisPerMinute = 60 * millisPerSecond;
constexpr std::int64_t millisPerHour = 60 * millisPerMinute;

// Beyond this a portion lands outside every date the program can hold.
constexpr double largestOffsetMillis = 1e17;

std::int64_t unitMillis(TTimeBase base)
{
    switch (base) {
    case TTimeBase::Days: return millisPerDayInt;
    case TTimeBase::Hours: return millisPerHour;
    case TTimeBase::Minutes: return millisPerMinute;
    case TTimeBase::Seconds: return millisPerSecond;
    case TTimeBase::Milliseconds: return 1;
    }
    return 1;
}

// The first multiple of unit at or after m.  Whole units line up with
// midnight, so this is the next whole day, hour, minute or second.
std::int64_t ceilToMultiple(std::int64_t m, std::int64_t unit)
{
    std::int64_t rest = m % unit;
    if (rest < 0)
        rest += unit;
    return rest == 0 ? m : m - rest + unit;
}

} // namespace

void TTimeRange::clear()
{
    startTime = nan();
    endTime = nan();
}

bool TTimeRange::hasBothTimes() const { return !std::isnan(startTime) && !std::isnan(endTime); }

bool TTimeRange::exists() const
{
    return hasBothTimes() && dateTimeToMillis(startTime) != dateTimeToMillis(endTime);
}

void TTimeRange::checkReverse()
{
    if (exists() && dateTimeToMillis(endTime) < dateTimeToMillis(startTime))
        std::swap(startTime, endTime);
}

bool TTimeRange::timeWithinBounds(TDateTime t) const
{
    if (!hasBothTimes() || std::isnan(t))
        return false;
    const std::int64_t m = dateTimeToMillis(t);
    return dateTimeToMillis(startTime) <= m && m < dateTimeToMillis(endTime);
}

TDateTime TTimeRange::timeAtPortion(double p) const
{
    if (!hasBothTimes())
        return nan();
    const double span = static_cast<double>(dateTimeToMillis(endTime) - dateTimeToMillis(startTime));
    const double offset = roundHalfEven(p * span);
    if (!(std::fabs(offset) <= largestOffsetMillis))
        return nan();
    return incMilliSecond(startTime, static_cast<std::int64_t>(offset));
}

double TTimeRange::totalMillis() const { return THelper::millisBetween(startTime, endTime); }
double TTimeRange::totalSeconds() const { return THelper::secsBetween(startTime, endTime); }
double TTimeRange::totalMinutes() const { return THelper::minutesBetween(startTime, endTime); }
double TTimeRange::totalHours() const { return THelper::hoursBetween(startTime, endTime); }
double TTimeRange::totalDays() const { return THelper::daysBetween(startTime, endTime); }

TTimeBase TTimeRange::timeBase() const
{
    const double s = totalSeconds();
    if (s > 172800)
        return TTimeBase::Days;
    if (s > 7200)
        return TTimeBase::Hours;
    if (s > 120)
        return TTimeBase::Minutes;
    if (s > 2)
        return TTimeBase::Seconds;
    return TTimeBase::Milliseconds;
}

std::string TTimeRange::timeBaseFormat() const
{
    switch (timeBase()) {
    case TTimeBase::Days: return "mm/dd hh";
    case TTimeBase::Hours: return "mm/dd hh:nn";
    case TTimeBase::Minutes: return "hh:nn";
    case TTimeBase::Seconds: return "hh:nn:ss";
    case TTimeBase::Milliseconds: return "nn:ss.zzz";
    }
    return "nn:ss.zzz";
}

std::string TTimeRange::timeBaseString() const
{
    switch (timeBase()) {
    case TTimeBase::Days: return "mm/dd hh";
    case TTimeBase::Hours: return "mm/dd hh:mm";
    case TTimeBase::Minutes: return "hh:mm";
    case TTimeBase::Seconds: return "hh:mm:ss";
    case TTimeBase::Milliseconds: return "nn:ss.zzz";
    }
    return "nn:ss.zzz";
}

TTimeLabels TTimeRange::getTimeLabels(double w, const TFormatSettings& format) const
{
    TTimeLabels labels;
    if (!hasBothTimes() || !(w > 0))
        return labels;
    const std::string pattern = timeBaseFormat();
    const std::int64_t start = dateTimeToMillis(startTime);
    const std::int64_t end = dateTimeToMillis(endTime);
    if (start == end) {
        labels.emplace_back(formatDateTime(pattern, startTime, format), startTime, 0.0);
        return labels;
    }
    if (end < start)
        return labels;

    // About one label per 100 pixels, at whole units; a step longer than the
    // range gives one label.
    const std::int64_t unit = unitMillis(timeBase());
    const std::int64_t span = end - start;
    const double unitsInRange = static_cast<double>(span) / static_cast<double>(unit);
    double c = std::floor(unitsInRange / (w / 100));
    if (!(c >= 1))
        c = 1;
    c = std::min(c, std::floor(unitsInRange) + 1);
    const std::int64_t step = static_cast<std::int64_t>(c) * unit;

    for (std::int64_t a = ceilToMultiple(start, unit); a < end; a += step) {
        const TDateTime date = millisToDateTime(a);
        labels.emplace_back(formatDateTime(pattern, date, format), date,
                            static_cast<double>(a - start) / static_cast<double>(span));
    }
    return labels;
}

} // namespace snv
