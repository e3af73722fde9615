#pragma once

#include "analysis/SoundExposure.h"
#include "core/FormatSettings.h"
#include "core/TimeRange.h"
#include "dsp/Weighting.h"

#include <array>
#include <optional>
#include <string>

namespace snv {

// One row of the exposure table: "Energy (%)", "SEL (dB)", "Date", "Time".
struct TExposureRow {
    std::string percent;
    std::string sel;
    std::string date;
    std::string time;
};

// One row of the duration table: "Energy range", "Duration".
struct TExposureDurationRow {
    std::string range;
    std::string duration;
};

// The texts of the two tables.  A row that is not set keeps what the grid
// showed before: nothing is set without exposure, and the 5 % and 95 % rows
// and the 5 % to 95 % duration only when those points were found.
struct TExposureTables {
    std::array<std::optional<TExposureRow>, 4> percentages; // 0 %, 5 %, 95 %, 100 %
    std::array<std::optional<TExposureDurationRow>, 2> durations; // 5 % to 95 %, 0 % to 100 %
};

TExposureTables exposureTables(const TSoundExposure& exposure, const TTimeRange& timeRange,
                               const TFormatSettings& format = TFormatSettings{});

// The SEL of a share of the total exposure, 10 log10(share Etot), rounded to
// four significant digits and written with one decimal (157.34 gives
// "157.3").
std::string exposureSELText(double sel, char decimalSeparator);
// "dd mmm yy", e.g. "05 Mar 24".
std::string exposureDateText(TDateTime t);
// "hh:nn:ss.zzz" with the locale's time separator.
std::string exposureTimeText(TDateTime t, const TFormatSettings& format = TFormatSettings{});
// Between the 5 % and 95 % points: whole milliseconds below 10 000 ("9999
// ms"), else whole seconds, truncated ("12 s").
std::string exposurePartDurationText(double millis);
// The whole selection: Round(ms) + " ms" below 10 000 ms, else Round(s) + " s"
// (halves to even).  "-" for a duration that is not a number.
std::string exposureSelectionDurationText(double totalMillis, double totalSeconds);

// "Sound Exposure - " full name " Weighting", shown until a recorder is drawn.
std::string exposureWindowTitle(const TWeighting& weighting);
// "Sound Exposure (" id ") - " weighting label.
std::string exposureChartTitle(const std::string& recorderId, const TWeighting& weighting);
// "Sound Pressure Level (" unit ")".
std::string exposureLevelAxisTitle(const TWeighting& weighting);

} // namespace snv
