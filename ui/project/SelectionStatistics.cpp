/*
 * Keeps one vector of per-recorder level statistics for the project's time selection and
 * recomputes it only when the inputs it was built from differ from the state's current ones. A
 * state change whose flags meet the statistics inputs calls refresh, which compares a snapshot of
 * the state (selection plus revision counters and event settings) with the stored one. If the
 * snapshot differs, refresh computes inside a long step and emits changed. current() runs the same
 * check on demand, and overviewInputs pairs the statistics' own selection with state values for
 * the overview table.
 */
#include "ui/project/SelectionStatistics.h"

#include "core/FormatSettings.h"
#include "core/Settings.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/project/LongStep.h"

#include <utility>

namespace snv {

namespace {

// Only these change kinds reach refresh; any other change leaves the statistics alone.
constexpr TStateChanges statisticsInputs = TStateChange::SelectionMade | TStateChange::Weighting |
                                           TStateChange::Tags | TStateChange::Recorders | TStateChange::Options;

} // namespace

bool TSelectionStatistics::TInputs::operator==(const TInputs& other) const
{
    // Because valid is compared too, a snapshot left invalid (the initial one or a cancelled run)
    // never matches inputsNow, whose valid is true. The next refresh therefore always computes.
    return sameTimeRange(selection, other.selection) && weighting == other.weighting &&
           tags == other.tags && recorders == other.recorders && eventSettings == other.eventSettings &&
           valid == other.valid;
}

TSelectionStatistics::TSelectionStatistics(TProjectState& state, ILongSteps& steps, QObject* parent)
    : QObject(parent), state_(state), steps_(steps)
{
    connect(&state_, &TProjectState::changed, this,
            [this](TStateChanges what) { guarded([&] { onStateChanged(what); }); });
}

TSelectionStatistics::TInputs TSelectionStatistics::inputsNow() const
{
    TInputs inputs;
    inputs.selection = state_.selection();
    // Revision counters stand in for content, so a change is detected by number rather than by
    // comparing weightings, tags or recorders.
    inputs.weighting = state_.revision(TStateChange::Weighting);
    inputs.tags = state_.revision(TStateChange::Tags);
    inputs.recorders = state_.revision(TStateChange::Recorders);
    inputs.eventSettings = state_.eventSettings();
    inputs.valid = true;
    return inputs;
}

void TSelectionStatistics::onStateChanged(TStateChanges what)
{
    // Passes true when the change includes weighting or recorders, so the work runs under the
    // recalculation's step names.
    if (what & statisticsInputs)
        refresh(what & (TStateChange::Weighting | TStateChange::Recorders));
}

const std::vector<TLevelsStatistics>& TSelectionStatistics::current()
{
    // Returns at once when nothing differs from the stored inputs.
    refresh(false);
    return stats_;
}

void TSelectionStatistics::refresh(bool recalculating)
{
    const TInputs now = inputsNow();
    if (now == inputs_)
        return;
    // With no selection or no recorders, the result is cleared and the inputs are recorded as
    // valid. Repeated calls then return early, and computations is not counted.
    if (!now.selection.exists() || state_.hydrophones().empty()) {
        stats_.clear();
        inputs_ = now;
        emit changed();
        return;
    }
    {
        TLongStep step(steps_, recalculating ? "Processing levels." : "Processing data.");
        std::vector<TLevelsStatistics> stats = state_.hydrophones().levelsWithTimeRange(
            now.selection, state_.weighting(), now.eventSettings, state_.programSettings().dayNightDefinition, &step.progress(),
            &step.cancel());
        // Counted even when the step was cancelled.
        ++computations_;
        stats_ = std::move(stats);
        inputs_ = now;
        // A cancelled computation leaves nothing to keep.
        inputs_.valid = !step.cancelled();
        // When recalculating, changed is emitted while the step is still open under its renamed
        // step; otherwise it is emitted only after the step has closed.
        if (recalculating) {
            step.setStepName("Processing statistics.");
            emit changed();
            return;
        }
    }
    emit changed();
}

// The selection comes from the statistics rather than the state, so it matches what was computed.
// Weighting and tags are pointers into state, which must outlive the result.
TOverviewInputs overviewInputs(const TProjectState& state, const TSelectionStatistics& statistics)
{
    TOverviewInputs inputs;
    inputs.selection = statistics.selection();
    inputs.weighting = &state.weighting();
    inputs.eventSettings = state.eventSettings();
    inputs.tags = &state.tags();
    inputs.dayNight = state.programSettings().dayNightDefinition.showDayNightLevel;
    inputs.medium = state.medium();
    inputs.format = state.localFormat();
    return inputs;
}

} // namespace snv
