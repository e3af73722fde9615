#pragma once

#include "core/FormatSettings.h"

#include <cstdint>
#include <string>

namespace snv {

// Days since 1899-12-30 00:00; the fraction is the time of day.  NaN marks a
// missing time.
using TDateTime = double;

// The value that marks a missing date (the day before 0001-01-01).
inline constexpr TDateTime nullDate = -693594.0;

inline constexpr double millisPerDay = 86400000.0;
inline constexpr double secsPerDay = 86400.0;
inline constexpr std::int64_t millisPerDayInt = 86400000;

// Whole milliseconds since 1899-12-30: whole days times 86400000 plus the time
// of day rounded to the nearest millisecond (halves to even).  Before
// 1899-12-30 the integral part is still the day and the magnitude of the
// fraction the time of day (-1.25 is 1899-12-29 06:00), so the count runs
// with real time.  NaN and infinities give 0.
std::int64_t dateTimeToMillis(TDateTime t);
// The date-time of a whole number of milliseconds; exact for every millisecond
// of the years the program meets.
TDateTime millisToDateTime(std::int64_t millis);
// t moved by n milliseconds, landing on a whole millisecond; never beyond
// 10^9 days either side of 1899-12-30.
TDateTime incMilliSecond(TDateTime t, std::int64_t n);

struct TDateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool isValidDateTime(const TDateTimeParts& parts);
// Throws EConvertError when the parts are not a valid date and time.
TDateTime encodeDateTime(const TDateTimeParts& parts);
TDateTimeParts decodeDateTime(TDateTime t);

// Formats with the letters yyyy, mm, dd, hh, nn (minutes), ss and zzz; '/'
// stands for the date separator and ':' for the time separator of the given
// settings; any other character is copied.
std::string formatDateTime(const std::string& pattern, TDateTime t,
                           const TFormatSettings& format = TFormatSettings::invariant());

} // namespace snv
