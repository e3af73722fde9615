// The project frame's spectrogram view: its place under the level chart and
// its ties to the project state.

#include "ui/main/MainFrame.h"

#include "ui/main/ChartButtons.h"
#include "ui/main/LongStep.h"
#include "ui/main/SonivelApplication.h"
#include "ui/main/SpectrogramView.h"

#include <QLayout>
#include <QPushButton>

namespace snv {

void TMainFrame::installSpectrogramView(TSpectrogramView* view)
{
    spectrogram = view;
    pnSpectrogram->layout()->addWidget(view);
    chartButtons->btShowSpectrogram->show();
    view->setRecorders(hydrophones);
    view->setColourMap(state_->colourMaps().find("ROYGBIV"));
    connectSpectrogram();
}

void TMainFrame::connectSpectrogram()
{
    TSpectrogramView& view = *spectrogram;
    TProjectState& state = *state_;

    connect(this, &TMainFrame::spectrogramLoadRequested, this,
            [this](std::int64_t, THydrophone* phone) { onSpectrogramLoadRequested(phone); });
    connect(this, &TMainFrame::spectrogramDrawRequested, &view, [&view](std::int64_t) { view.drawSpectrogram(); });

    connect(&state, &TProjectState::selectionChanged, &view, [&view, &state] { view.setSelection(state.selection()); });
    connect(&state, &TProjectState::displayRangeChanged, &view,
            [&view, &state] { view.setDisplayTimeRange(state.displayTimeRange()); });
    // A weighting shifts every cell by a band's weight: the cache stays.
    connect(&state, &TProjectState::weightingChanged, &view, [&view, &state] { view.setWeighting(&state.weighting()); });
    connect(&state, &TProjectState::recordersChanged, &view, [&view, &state] { view.setRecorders(&state.hydrophones()); });

    connect(&view, &TSpectrogramView::timeSelected, this,
            [this](TTimeRange range) { guarded([&] { selectTimeRange(range); }); });
    connect(&view, &TSpectrogramView::selectionChanging, this, [this](TTimeRange range) {
        range.checkReverse();
        state_->setSelection(range);
    });
    connect(&view, &TSpectrogramView::displayRangeChanged, this,
            [this](TTimeRange range) { state_->setDisplayTimeRange(range); });
    connect(&view, &TSpectrogramView::selectAllRequested, this, [this] { guarded([this] { chartsSelectAll(); }); });
}

void TMainFrame::onSpectrogramLoadRequested(THydrophone* phone)
{
    if (phone) {
        TLongStep step(*this, "Loading Spectrogram Data", false);
        spectrogram->loadSpectrogram(phone, &step.progress());
    } else {
        spectrogram->loadSpectrogram(nullptr, nullptr);
    }
    if (state_->displayTimeRange().exists())
        spectrogram->setDisplayTimeRange(state_->displayTimeRange());
    spectrogram->setSelection(state_->selection());
    spectrogram->drawSpectrogram();
}

void TMainFrame::loadSpectrogram(std::int64_t drawMillis, THydrophone* phone)
{
    state_->spectrogramParams.drawMillis = drawMillis;
    emit spectrogramLoadRequested(drawMillis, phone);
}

void TMainFrame::drawSpectrogram(std::int64_t drawMillis)
{
    emit spectrogramDrawRequested(drawMillis);
}

} // namespace snv
