#pragma once

#include "core/DateTime.h"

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

} // namespace snv
