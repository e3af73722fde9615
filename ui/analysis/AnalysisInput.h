#pragma once

#include "core/FormatSettings.h"
#include "core/Medium.h"
#include "core/ThirdOctaveBands.h"
#include "core/TimeRange.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"

#include <memory>
#include <string>
#include <vector>

namespace snv {

// What every analysis window is opened on, handed over in one call and kept
// by the window: it reads nothing of the project or the settings while open.
struct TAnalysisInput {
    // The time the window describes: the selection, or the time its periods span.
    TTimeRange timeRange;
    // Names the levels' reference pressure.
    TMedium medium = TMedium::Water;
    // The user's locale, for the numbers and times the window writes.
    TFormatSettings format;
};

// A recorder of the project as the level windows list it.
struct TAnalysisRecorder {
    std::string id;
    TThirdOctaveBands bands;
};

// The band statistics, band spectrogram and exposure windows: the levels of
// every period of the selection, per recorder, read in place from the
// project's level files (which they keep, should the project change or go).
// They are shared read-only between the windows of one showing, not copied.
struct TPeriodLevelsInput : TAnalysisInput {
    TWeighting weighting;
    std::shared_ptr<const TPeriodLevelsMap> levels;
    // Every recorder of the project in project order, whether or not it has
    // levels in the selection.
    std::vector<TAnalysisRecorder> recorders;
    // The project's period length, s.
    double dt = 0;

    // The levels of a recorder; nullptr when it has none.
    const TPeriodLevels* periodsOf(const std::string& id) const;
    // The listed recorder of that id; nullptr when none.
    const TAnalysisRecorder* recorder(const std::string& id) const;
};

// The project's recorders in project order, each with its bands.
std::vector<TAnalysisRecorder> analysisRecorders(const THydrophones& phones);

// The level windows' input over common's time range (the selection): the
// project's levels of every period in it
// (THydrophones::periodLevelsWithTimeRange), the weighting, the recorders
// and the period length.  The caller may set another time range afterwards.
TPeriodLevelsInput periodLevelsInput(const THydrophones& phones, const TAnalysisInput& common,
                                     const TWeighting& weighting);

} // namespace snv
