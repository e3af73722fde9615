#include "ui/main/ProjectState.h"

#include "core/Settings.h"

namespace snv {

TProjectState::TProjectState(QObject* parent)
    : QObject(parent),
      hydrophones_(std::make_unique<THydrophones>()),
      colourMaps_(std::make_unique<TColourMaps>(TColourMap::defaultColourMaps()))
{
    analysisOptions = defaultAnalysisOptions;
    eventSettings = defaultEventSettings;
}

TProjectState::~TProjectState() = default;

void TProjectState::notifyRecordersChanged()
{
    emit recordersChanged();
}

void TProjectState::notifyTagsChanged()
{
    emit tagsChanged();
}

void TProjectState::setSelection(const TTimeRange& selection)
{
    selection_ = selection;
    emit selectionChanged();
}

void TProjectState::setSelectionStart(TDateTime t)
{
    selection_.startTime = t;
    emit selectionChanged();
}

void TProjectState::setSelectionEnd(TDateTime t)
{
    selection_.endTime = t;
    emit selectionChanged();
}

void TProjectState::clearSelection()
{
    selection_.clear();
    emit selectionChanged();
}

void TProjectState::setDisplayTimeRange(const TTimeRange& range)
{
    const bool same = (range.startTime == displayTimeRange_.startTime && range.endTime == displayTimeRange_.endTime);
    displayTimeRange_ = range;
    if (!same)
        emit displayRangeChanged();
}

void TProjectState::loadWeightings(TMedium medium, const std::string& folder)
{
    // The old list stays whole while the folder is read: a message about a
    // bad file lets windows repaint with the current weighting.
    auto list = std::make_unique<TWeightingList>();
    list->loadDefault(medium);
    list->loadFromFolder(medium, folder);
    weightingList_ = std::move(list);
    weighting_ = &(*weightingList_)[0];
    emit weightingChanged();
}

void TProjectState::selectWeighting(std::size_t index)
{
    if (index >= weightingList_->size())
        return;
    weighting_ = &(*weightingList_)[index];
    emit weightingChanged();
}

} // namespace snv
