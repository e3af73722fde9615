#include "core/DateTime.h"

#include "core/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace snv {

namespace {

// Days from 0001-01-01 to 1899-12-30 in the proleptic Gregorian calendar, so
// 0001-01-01 is -693593 (nullDate, one day earlier, is 0000-12-31).
constexpr std::int64_t dateDelta = 693593;
constexpr double maxDays = 1e9;

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 0001-01-01 to the date (0 for 0001-01-01).
std::int64_t daysFromCivilStart(int year, int month, int day)
{
    const std::int64_t y = year - 1;
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += daysInMonth(year, m);
    return days + day - 1;
}

void civilFromDays(std::int64_t daysSinceYearOne, int& year, int& month, int& day)
{
    // Howard Hinnant's algorithm, shifted to the 0000-03-01 era origin.
    std::int64_t z = daysSinceYearOne + 365 - 60 + 1; // days since 0000-03-01
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

void appendPadded(std::string& out, long value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*ld", width, value);
    out += buf;
}

} // namespace

// A date-time's integral part is its day and the magnitude of its fraction
// the time of day, also before 1899-12-30: -1.25 is 1899-12-29 06:00.  The
// millisecond count is linear in real time.
std::int64_t dateTimeToMillis(TDateTime t)
{
    // Out-of-range values would make the conversions below undefined.
    if (!std::isfinite(t))
        return 0;
    t = std::clamp(t, -maxDays, maxDays);
    const double days = std::trunc(t);
    const double timeMillis = std::nearbyint(std::fabs(t - days) * millisPerDay);
    return static_cast<std::int64_t>(days) * millisPerDayInt + static_cast<std::int64_t>(timeMillis);
}

TDateTime millisToDateTime(std::int64_t millis)
{
    std::int64_t days = millis / millisPerDayInt;
    std::int64_t ofDay = millis % millisPerDayInt;
    if (ofDay < 0) {
        --days;
        ofDay += millisPerDayInt;
    }
    const double dayFraction = static_cast<double>(ofDay) / millisPerDay;
    return days < 0 ? static_cast<double>(days) - dayFraction : static_cast<double>(days) + dayFraction;
}

TDateTime incMilliSecond(TDateTime t, std::int64_t n)
{
    if (!std::isfinite(t))
        return t;
    // A move beyond the range of dates stops at its edge instead of
    // overflowing the count.
    constexpr auto limit = static_cast<std::int64_t>(maxDays) * millisPerDayInt;
    std::int64_t moved = 0;
    if (__builtin_add_overflow(dateTimeToMillis(t), n, &moved))
        moved = n > 0 ? limit : -limit;
    return millisToDateTime(std::clamp(moved, -limit, limit));
}

bool isValidDateTime(const TDateTimeParts& p)
{
    return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1
        && p.day <= daysInMonth(p.year, p.month) && p.hour >= 0 && p.hour < 24 && p.minute >= 0
        && p.minute < 60 && p.second >= 0 && p.second < 60 && p.millisecond >= 0
        && p.millisecond < 1000;
}

TDateTime encodeDateTime(const TDateTimeParts& p)
{
    if (!isValidDateTime(p))
        throw EConvertError("Invalid argument to date encode");
    const std::int64_t days = daysFromCivilStart(p.year, p.month, p.day) - dateDelta;
    const std::int64_t millisOfDay =
        ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond;
    return millisToDateTime(days * millisPerDayInt + millisOfDay);
}

TDateTimeParts decodeDateTime(TDateTime t)
{
    const std::int64_t millis = dateTimeToMillis(t);
    std::int64_t days = millis / millisPerDayInt;
    std::int64_t ofDay = millis % millisPerDayInt;
    if (ofDay < 0) {
        --days;
        ofDay += millisPerDayInt;
    }
    TDateTimeParts p;
    civilFromDays(days + dateDelta, p.year, p.month, p.day);
    p.hour = static_cast<int>(ofDay / 3600000);
    p.minute = static_cast<int>(ofDay / 60000 % 60);
    p.second = static_cast<int>(ofDay / 1000 % 60);
    p.millisecond = static_cast<int>(ofDay % 1000);
    return p;
}

std::string formatDateTime(const std::string& pattern, TDateTime t, const TFormatSettings& format)
{
    const TDateTimeParts p = decodeDateTime(t);
    std::string out;
    std::size_t i = 0;
    auto startsWith = [&](const char* token) { return pattern.compare(i, std::char_traits<char>::length(token), token) == 0; };
    while (i < pattern.size()) {
        if (startsWith("yyyy")) { appendPadded(out, p.year, 4); i += 4; }
        else if (startsWith("zzz")) { appendPadded(out, p.millisecond, 3); i += 3; }
        else if (startsWith("mm")) { appendPadded(out, p.month, 2); i += 2; }
        else if (startsWith("dd")) { appendPadded(out, p.day, 2); i += 2; }
        else if (startsWith("hh")) { appendPadded(out, p.hour, 2); i += 2; }
        else if (startsWith("nn")) { appendPadded(out, p.minute, 2); i += 2; }
        else if (startsWith("ss")) { appendPadded(out, p.second, 2); i += 2; }
        else if (pattern[i] == '/') { out += format.dateSeparator; ++i; }
        else if (pattern[i] == ':') { out += format.timeSeparator; ++i; }
        else { out += pattern[i]; ++i; }
    }
    return out;
}

} // namespace snv
