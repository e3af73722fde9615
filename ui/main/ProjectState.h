#pragma once

#include "core/AnalysisOptions.h"
#include "core/ColourMap.h"
#include "core/EventSettings.h"
#include "core/Medium.h"
#include "core/TimeRange.h"
#include "dsp/WeightingList.h"
#include "recordings/Hydrophones.h"
#include "ui/main/SpectrogramParams.h"

#include <QObject>

#include <memory>
#include <string>

namespace snv {

// What one project frame works on: the recorders with their tags, the time
// selection, the span the charts show, the weighting, the analysis options
// and the spectrogram's state.  Setters tell the listeners what changed;
// the frame decides what each change recomputes.
class TProjectState : public QObject {
    Q_OBJECT
public:
    explicit TProjectState(QObject* parent = nullptr);
    ~TProjectState() override;

    THydrophones& hydrophones() { return *hydrophones_; }
    const THydrophones& hydrophones() const { return *hydrophones_; }
    TTagList& tags() { return hydrophones_->tags; }
    const TTagList& tags() const { return hydrophones_->tags; }
    // Tells the listeners that tags were added, changed or removed.
    void notifyTagsChanged();
    // Tells the listeners that recorders, their files or their flags changed.
    void notifyRecordersChanged();

    // The time selection; it exists when both times are set and differ.
    const TTimeRange& selection() const { return selection_; }
    void setSelection(const TTimeRange& selection);
    void setSelectionStart(TDateTime t);
    void setSelectionEnd(TDateTime t);
    void clearSelection();

    // The span the charts' time axes show.
    const TTimeRange& displayTimeRange() const { return displayTimeRange_; }
    void setDisplayTimeRange(const TTimeRange& range);

    // The weightings of the medium (built-in, then the user's folder); the
    // first becomes current.
    void loadWeightings(TMedium medium, const std::string& folder);
    const TWeightingList& weightingList() const { return *weightingList_; }
    const TWeighting& weighting() const { return *weighting_; }
    void selectWeighting(std::size_t index);

    const TColourMaps& colourMaps() const { return *colourMaps_; }

    TAnalysisOptions analysisOptions;
    TEventSettings eventSettings;
    TSpectrogramParams spectrogramParams;

signals:
    void recordersChanged();
    void tagsChanged();
    void selectionChanged();
    void displayRangeChanged();
    void weightingChanged();

private:
    std::unique_ptr<THydrophones> hydrophones_;
    TTimeRange selection_;
    TTimeRange displayTimeRange_;
    std::unique_ptr<TWeightingList> weightingList_;
    const TWeighting* weighting_ = nullptr;
    std::unique_ptr<TColourMaps> colourMaps_;
};

} // namespace snv
