#pragma once

#include "core/EventSettings.h"
#include "core/FormatSettings.h"
#include "core/Medium.h"
#include "core/Tag.h"
#include "core/TimeRange.h"
#include "dsp/LevelsStatistics.h"

#include <string>
#include <vector>

namespace snv {

class THydrophone;
class THydrophones;
class TWeighting;

// The texts of the frame's recorder tables, made without widgets: the
// panels copy them into their grids and size the columns.

struct TTableColumn {
    std::string header;
    int width = 60;
};

struct TTextTable {
    std::vector<TTableColumn> columns;
    std::vector<std::vector<std::string>> rows; // each as long as columns
};

// A level rounded to one decimal in the general format ("NAN" for NaN).
std::string levelText(double level, char decimalSeparator);
// A band level plus a gain, or "-" when the level is missing.
std::string bandLevelText(double level, double gain, char decimalSeparator);
// A date-time in the user's date and time patterns.
std::string localDateTimeText(TDateTime t, const TFormatSettings& format);

// The eight cells of a recorder's legend row.
std::vector<std::string> legendRow(const THydrophone& phone, bool linearWeighting, char decimalSeparator);
// The legend: RMS, Peak, Spectrogram, Name, Sample Size, Calibration, Info
// and the export column (no header), one row per recorder.
TTextTable legendTable(const THydrophones& phones, bool linearWeighting, char decimalSeparator);

// The band table: Source, Parameter, Weighting, then one column per band of
// the recorder with the most bands (none when no recorder has bands); per
// recorder 10 percentile rows and an SEL row.
TTextTable bandTable(const std::vector<TLevelsStatistics>& stats, const THydrophones& phones,
                     const TWeighting& weighting, TMedium medium, char decimalSeparator);

// Duration warning of a recorder whose period exceeds a second.
extern const char* const longPeriodWarning;

struct TOverviewInputs {
    TTimeRange selection;
    const TWeighting* weighting = nullptr;
    TEventSettings eventSettings;
    const TTagList* tags = nullptr;
    bool dayNight = false;
    TMedium medium = TMedium::Water;
    TFormatSettings format;
};

// The overview table, the grid's four fixed columns included.  The weighting,
// comments and warning columns are the last three.
TTextTable overviewTable(const std::vector<TLevelsStatistics>& stats, const THydrophones& phones,
                         const TOverviewInputs& inputs);

// Consecutive whole periods from start on; a last partial period is dropped.
std::vector<TTimeRange> timePeriods(TDateTime start, TDateTime end, double periodSeconds);

struct TPeriodStatistics {
    TTimeRange range;
    std::vector<TLevelsStatistics> stats; // one per recorder
};

// The time-period table: rows grouped by recorder and ordered by period,
// only for periods a recorder's data covers whole.
TTextTable timePeriodTable(const std::vector<TPeriodStatistics>& periods, const THydrophones& phones,
                           const TWeighting& weighting, TMedium medium, const TFormatSettings& format);

} // namespace snv
