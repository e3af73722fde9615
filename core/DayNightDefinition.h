#pragma once

#include "core/DateTime.h"

#include <cstdint>

namespace snv {

// The night of the day-night level: its hours and the penalty its levels
// take.
struct TDayNightDefinition {
    bool showDayNightLevel = false; // not stored in the settings file
    double nightPenaltydB = 10;
    TDateTime nightStartTime = 22.0 / 24.0; // time of day
    TDateTime nightEndTime = 7.0 / 24.0;

    bool operator==(const TDayNightDefinition&) const = default;
};

// Whether a period starting at startMs (milliseconds as dateTimeToMillis
// counts them) is a day period: its time of day lies before the night's
// start and at or after the night's end.  Compared in whole milliseconds of
// the day: as day fractions 06:00 is exact and 07:00 is not, and a rounded
// fraction put the period starting at 07:00 in the day but the one starting
// at 06:00 in the night.
inline bool startsInDaytime(const TDayNightDefinition& dn, std::int64_t startMs)
{
    const std::int64_t ofDay = ((startMs % millisPerDayInt) + millisPerDayInt) % millisPerDayInt;
    return ofDay < dateTimeToMillis(dn.nightStartTime) && ofDay >= dateTimeToMillis(dn.nightEndTime);
}

} // namespace snv
