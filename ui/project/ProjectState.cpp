/*
 * Keeps what one project frame works on and turns every change into one changed() signal carrying
 * TStateChange bits. Each setter stores its value, in most cases skips a value equal to the old
 * one, and calls notify. notify bumps one revision counter per bit and either emits at once or,
 * while a batch is open, ORs the bits into pending_. The outermost endBatch then emits them all
 * together. TStateBatch opens and closes such a batch over its own lifetime.
 */
#include "ui/project/ProjectState.h"

#include "core/MessageBox.h"
#include "ui/kit/FailureReports.h"

#include <bit>
#include <cmath>
#include <limits>

namespace snv {

// This ties the highest bit to stateChangeKinds, so revisions_ has one slot per kind: ViewToggles
// is 1 << 10 and the count is 11. A new kind added without raising the count fails to compile.
static_assert(static_cast<unsigned>(TStateChange::ViewToggles) == 1u << (stateChangeKinds - 1),
              "one revision per kind of change");

bool sameTimeRange(const TTimeRange& a, const TTimeRange& b)
{
    // NaN is unequal to itself, so two missing times must be matched by hand; without this,
    // setting an empty span over an empty one would notify every time.
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.startTime, b.startTime) && same(a.endTime, b.endTime);
}

TProjectState::TProjectState(TProgramSettings& settings, TEventLog& log, IMessageBox& messages, QObject* parent)
    : QObject(parent),
      programSettings_(settings),
      log_(log),
      messages_(messages),
      hydrophones_(std::make_unique<THydrophones>()),
      playPosition_(std::numeric_limits<double>::quiet_NaN()),
      colourMaps_(std::make_unique<TColourMaps>(TColourMap::defaultColourMaps())),
      analysisOptions_(settings.defaultAnalysisOptions),
      eventSettings_(settings.defaultEventSettings)
{
}

TProjectState::~TProjectState() = default;

void TProjectState::notify(TStateChanges what)
{
    // bits &= bits - 1 clears the lowest set bit on each pass, and countr_zero gives its index:
    // Recorders|RecorderLooks (0xC0) bumps revisions_[6], then revisions_[7].
    for (unsigned bits = what.toInt(); bits != 0; bits &= bits - 1)
        ++revisions_[std::countr_zero(bits)];
    // Revisions count up even inside a batch, so revision() already reflects a change whose signal
    // is still held back.
    if (batchDepth_ > 0) {
        pending_ |= what;
        return;
    }
    emit changed(what);
}

std::uint64_t TProjectState::revision(TStateChange change) const
{
    // Expects a single kind: countr_zero picks the index of the lowest bit set.
    return revisions_[std::countr_zero(static_cast<unsigned>(change))];
}

void TProjectState::beginBatch()
{
    ++batchDepth_;
}

void TProjectState::endBatch()
{
    // Nested ends only count down, and a batch that changed nothing emits nothing. pending_ is
    // emptied before the emit, so changes a listener batches during changed() are kept for their
    // own signal.
    if (--batchDepth_ > 0 || !pending_)
        return;
    const TStateChanges what = pending_;
    pending_ = {};
    emit changed(what);
}

void TProjectState::notifyRecordersChanged()
{
    notify(TStateChange::Recorders);
}

void TProjectState::notifyRecorderLooksChanged()
{
    notify(TStateChange::RecorderLooks);
}

void TProjectState::notifyTagsChanged()
{
    notify(TStateChange::Tags);
}

void TProjectState::setSelection(const TTimeRange& selection)
{
    selection_ = selection;
    selection_.checkReverse();
    // A made selection ends any drag, so shownSelection falls back to it.
    draggedSelection_.reset();
    notify(TStateChange::SelectionMade);
}

void TProjectState::clearSelection()
{
    selection_.clear();
    draggedSelection_.reset();
    notify(TStateChange::SelectionMade);
}

void TProjectState::dragSelection(const TTimeRange& selection)
{
    draggedSelection_ = selection;
    notify(TStateChange::SelectionDragged);
}

void TProjectState::abandonDrag()
{
    // A release with no drag running sends nothing.
    if (!draggedSelection_)
        return;
    draggedSelection_.reset();
    notify(TStateChange::SelectionDragged);
}

void TProjectState::setDisplayTimeRange(const TTimeRange& range)
{
    // An equal span, NaN included, sends nothing, so showProject may set it freely.
    if (sameTimeRange(range, displayTimeRange_))
        return;
    displayTimeRange_ = range;
    notify(TStateChange::ShownSpan);
}

void TProjectState::setPlayPosition(double time)
{
    if (time == playPosition_ || (std::isnan(time) && std::isnan(playPosition_)))
        return;
    playPosition_ = time;
    notify(TStateChange::PlayPosition);
}

void TProjectState::loadWeightings(TMedium medium, const std::string& folder)
{
    // The old list stays whole while the folder is read: a message about a
    // bad file lets windows repaint with the current weighting.
    auto list = std::make_unique<TWeightingList>();
    // The new list is built apart and swapped in whole; weighting_ must then point into it, since
    // it pointed into the list just destroyed.
    list->loadDefault(medium);
    TFailureReports failures(messages_);
    list->loadFromFolder(medium, folder, log_, failures);
    weightingList_ = std::move(list);
    // Relies on the list holding at least one entry after loading.
    weighting_ = &(*weightingList_)[0];
    notify(TStateChange::WeightingList | TStateChange::Weighting);
}

void TProjectState::selectWeighting(std::size_t index)
{
    // An index out of range is ignored without notice.
    if (index >= weightingList_->size())
        return;
    weighting_ = &(*weightingList_)[index];
    notify(TStateChange::Weighting);
}

void TProjectState::setProgramSettings(const TProgramSettings& settings)
{
    // The three option setters share the Options bit and always notify, without comparing.
    programSettings_ = settings;
    notify(TStateChange::Options);
}

void TProjectState::setAnalysisOptions(const TAnalysisOptions& options)
{
    analysisOptions_ = options;
    notify(TStateChange::Options);
}

void TProjectState::setEventSettings(const TEventSettings& settings)
{
    eventSettings_ = settings;
    notify(TStateChange::Options);
}

void TProjectState::setLevelsShown(bool shown)
{
    // Both chart switches share ViewToggles; an unchanged value sends nothing.
    if (shown == levelsShown_)
        return;
    levelsShown_ = shown;
    notify(TStateChange::ViewToggles);
}

void TProjectState::setSpectrogramShown(bool shown)
{
    if (shown == spectrogramShown_)
        return;
    spectrogramShown_ = shown;
    notify(TStateChange::ViewToggles);
}

TStateBatch::TStateBatch(TProjectState& state) : state_(state)
{
    state_.beginBatch();
}

TStateBatch::~TStateBatch()
{
    // The batch ends on every way out of its scope, exceptions included.
    state_.endBatch();
}

} // namespace snv
