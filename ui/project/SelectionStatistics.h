#pragma once

#include "core/EventSettings.h"
#include "core/TimeRange.h"
#include "dsp/LevelsStatistics.h"
#include "ui/project/LevelTables.h"
#include "ui/project/ProjectState.h"

#include <QObject>

#include <cstdint>
#include <vector>

namespace snv {

class ILongSteps;

// The statistics of every recorder over the time selection, one element per
// recorder in project order: computed once after each change of what they
// depend on (a selection made, the weighting, the tags, the recorders and
// their calibration, the event settings) behind the processing panel, and
// shared by the overview and band tables, the band chart and the exports.
// A selection being dragged, a change of colour or of the chosen statistic
// computes nothing.
class TSelectionStatistics : public QObject {
    Q_OBJECT
public:
    TSelectionStatistics(TProjectState& state, ILongSteps& steps, QObject* parent = nullptr);

    // As last computed (empty without a selection, or after a cancel).
    const std::vector<TLevelsStatistics>& statistics() const { return stats_; }
    // The selection they describe.
    const TTimeRange& selection() const { return inputs_.selection; }
    // The statistics of the state as it is now: computed again only when
    // something they depend on changed without being told (a drag that
    // ended outside the chart leaves a selection that was never made).
    const std::vector<TLevelsStatistics>& current();
    // How many times the recorders' levels were read for statistics.
    int computations() const { return computations_; }

signals:
    // New statistics are in.
    void changed();

private:
    // What the statistics were computed from.
    struct TInputs {
        TTimeRange selection;
        std::uint64_t weighting = 0;
        std::uint64_t tags = 0;
        std::uint64_t recorders = 0;
        TEventSettings eventSettings;
        bool valid = false;
        bool operator==(const TInputs& other) const;
    };
    TInputs inputsNow() const;
    void onStateChanged(TStateChanges what);
    // Computes behind the panel; recalculating (weighting or recorders
    // changed) runs under the recalculation's step names.
    void refresh(bool recalculating);

    TProjectState& state_;
    ILongSteps& steps_;
    std::vector<TLevelsStatistics> stats_;
    TInputs inputs_;
    int computations_ = 0;
};

// What the overview table shows beside the statistics: the selection they
// describe, the state's weighting, event settings and tags, the medium, the
// day-night switch and the user's formats.
TOverviewInputs overviewInputs(const TProjectState& state, const TSelectionStatistics& statistics);

} // namespace snv
