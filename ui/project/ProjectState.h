#pragma once

#include "core/AnalysisOptions.h"
#include "core/ColourMap.h"
#include "core/EventLog.h"
#include "core/EventSettings.h"
#include "core/Medium.h"
#include "core/Settings.h"
#include "core/TimeRange.h"
#include "dsp/WeightingList.h"
#include "recordings/Hydrophones.h"

#include <QFlags>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace snv {

class IMessageBox;

// What changed in a project state.  One notification may carry several,
// after a command that changed several things at once (TStateBatch).
enum class TStateChange : unsigned {
    SelectionDragged = 1u << 0, // the selection follows a drag that is not over
    SelectionMade = 1u << 1,    // a selection was made, changed or cleared
    ShownSpan = 1u << 2,        // the span the charts' time axes show
    WeightingList = 1u << 3,    // the weightings were read again
    Weighting = 1u << 4,        // the current weighting
    Tags = 1u << 5,
    Recorders = 1u << 6,        // recorders, their level files or calibration
    RecorderLooks = 1u << 7,    // colours, shown series, the spectrogram recorder
    Options = 1u << 8,          // analysis options, event settings, program settings
    PlayPosition = 1u << 9,
    ViewToggles = 1u << 10, // "Time Trace" and "Spectrogram" on or off
};
inline constexpr int stateChangeKinds = 11;
Q_DECLARE_FLAGS(TStateChanges, TStateChange)

// Equal start and end times, a missing time equal to a missing time.
bool sameTimeRange(const TTimeRange& a, const TTimeRange& b);

// What one project frame works on: the recorders with their tags, the time
// selection, the span the charts show, the play position, the weighting,
// the analysis options and which charts are on; and the program-wide
// settings (medium, locale, day-night definition...), which the program
// owns and every frame's state refers to.  Every setter tells the
// listeners what changed through changed(); the views subscribe and redraw
// themselves, the selection statistics recompute themselves.
//
// The recorders are edited in place by the commands, which then say what
// they changed (notifyRecordersChanged and the like).
class TProjectState : public QObject {
    Q_OBJECT
public:
    // Problems met while reading a weightings folder go to log, and what the
    // user must know to messages.  The settings and both outlive the state;
    // the analysis options and event settings start as their defaults.
    TProjectState(TProgramSettings& settings, TEventLog& log, IMessageBox& messages, QObject* parent = nullptr);
    ~TProjectState() override;

    // ---- Recorders and tags ----------------------------------------------------------
    THydrophones& hydrophones() { return *hydrophones_; }
    const THydrophones& hydrophones() const { return *hydrophones_; }
    TTagList& tags() { return hydrophones_->tags; }
    const TTagList& tags() const { return hydrophones_->tags; }
    void notifyRecordersChanged();
    void notifyRecorderLooksChanged();
    void notifyTagsChanged();

    // ---- Selection, shown span, play position ------------------------------------------
    // The time selection made; it exists when both times are set and differ.
    // A drag on a chart leaves it alone until the drag ends with a selection
    // made, so a drag that never ends (its release lost) makes none.
    const TTimeRange& selection() const { return selection_; }
    // A selection made: turned round when backwards.  It ends a drag.
    void setSelection(const TTimeRange& selection);
    void clearSelection();
    // The selection while it is dragged, as dragged (it may run backwards);
    // none while no drag runs.
    const std::optional<TTimeRange>& draggedSelection() const { return draggedSelection_; }
    void dragSelection(const TTimeRange& selection);
    // The drag ended without making a selection: the dragged one is dropped.
    void abandonDrag();
    // What the charts shade: the dragged selection during a drag, else the made one.
    const TTimeRange& shownSelection() const { return draggedSelection_ ? *draggedSelection_ : selection_; }

    const TTimeRange& displayTimeRange() const { return displayTimeRange_; }
    void setDisplayTimeRange(const TTimeRange& range);

    // Where playback is, NaN when nothing plays.
    double playPosition() const { return playPosition_; }
    void setPlayPosition(double time);

    // ---- Weightings -----------------------------------------------------------------------
    // The weightings of the medium (built-in, then the folder's); the first
    // becomes current.
    void loadWeightings(TMedium medium, const std::string& folder);
    bool hasWeightings() const { return weightingList_ != nullptr; }
    const TWeightingList& weightingList() const { return *weightingList_; }
    const TWeighting& weighting() const { return *weighting_; }
    void selectWeighting(std::size_t index);

    // ---- Options ------------------------------------------------------------------------------
    const TAnalysisOptions& analysisOptions() const { return analysisOptions_; }
    void setAnalysisOptions(const TAnalysisOptions& options);
    const TEventSettings& eventSettings() const { return eventSettings_; }
    void setEventSettings(const TEventSettings& settings);
    const TColourMaps& colourMaps() const { return *colourMaps_; }

    // ---- Program settings ---------------------------------------------------------------------
    const TProgramSettings& programSettings() const { return programSettings_; }
    TMedium medium() const { return programSettings_.currentMedium; }
    const TFormatSettings& localFormat() const { return programSettings_.localFormatSettings; }
    // Changes the program-wide settings, told as an options change.
    void setProgramSettings(const TProgramSettings& settings);

    // ---- Which charts are on ----------------------------------------------------------------
    bool levelsShown() const { return levelsShown_; }
    void setLevelsShown(bool shown);
    bool spectrogramShown() const { return spectrogramShown_; }
    void setSpectrogramShown(bool shown);

    // How often a kind of change has been told so far: an input's revision
    // tells whether what was derived from it is still current.
    std::uint64_t revision(TStateChange change) const;

    // Changes are held back from the first begin to the last end and told
    // then, at once (see TStateBatch).
    void beginBatch();
    void endBatch();

signals:
    void changed(snv::TStateChanges what);

private:
    void notify(TStateChanges what);

    TProgramSettings& programSettings_;
    TEventLog& log_;
    IMessageBox& messages_;
    std::unique_ptr<THydrophones> hydrophones_;
    TTimeRange selection_;
    std::optional<TTimeRange> draggedSelection_;
    TTimeRange displayTimeRange_;
    double playPosition_;
    std::unique_ptr<TWeightingList> weightingList_;
    const TWeighting* weighting_ = nullptr;
    std::unique_ptr<TColourMaps> colourMaps_;
    TAnalysisOptions analysisOptions_;
    TEventSettings eventSettings_;
    bool levelsShown_ = false;
    bool spectrogramShown_ = false;
    std::uint64_t revisions_[stateChangeKinds] = {};
    int batchDepth_ = 0;
    TStateChanges pending_;
};

// For its lifetime the state collects what changes and tells it once at the
// end, so that a command that changes several things is followed by one
// redraw and one computation.  Batches nest.
class TStateBatch {
public:
    explicit TStateBatch(TProjectState& state);
    ~TStateBatch();
    TStateBatch(const TStateBatch&) = delete;
    TStateBatch& operator=(const TStateBatch&) = delete;

private:
    TProjectState& state_;
};

} // namespace snv

// At global scope, as Qt's own: inside the namespace they would hide the
// operators of other flags (QCustomPlot's) from its code.
Q_DECLARE_OPERATORS_FOR_FLAGS(snv::TStateChanges)
