// The project frame's spectrogram view: its place under the level chart and
// its ties to the project state.

#include "ui/main/MainFrame.h"

#include "ui/main/ChartButtons.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/LongStep.h"
#include "ui/main/MyCalloutPanel.h"
#include "ui/main/SonivelApplication.h"
#include "ui/main/SpectrogramView.h"

#include <qcustomplot.h>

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
    // A tag the hint names may have changed or gone; the next move shows it again.
    connect(&state, &TProjectState::tagsChanged, view.hint, &QWidget::hide);

    connect(&view, &TSpectrogramView::timeSelected, this,
            [this](TTimeRange range) { guarded([&] { selectTimeRange(range); }); });
    connect(&view, &TSpectrogramView::selectionChanging, this, [this](TTimeRange range) {
        range.checkReverse();
        state_->setSelection(range);
    });
    connect(&view, &TSpectrogramView::displayRangeChanged, this,
            [this](TTimeRange range) { state_->setDisplayTimeRange(range); });
    connect(&view, &TSpectrogramView::selectAllRequested, this, [this] { guarded([this] { chartsSelectAll(); }); });
    connect(view.chSpectrogram, &QCustomPlot::afterReplot, this, [this] { alignLevelChartWithSpectrogram(); });
}

// With the spectrogram under the level chart, both time axes span the same
// pixels, so that a time stands at one x on both.  The level chart follows
// the spectrogram's plot area (which leaves room for its colour bar).
void TMainFrame::alignLevelChartWithSpectrogram()
{
    QCustomPlot& levels = *levelChart->chLev;
    QCPAxisRect& levelsRect = *levels.axisRect();
    if (viewType != TViewType::kLevelsSpectrogram || !spectrogram->isVisible())
        return;
    QCustomPlot& image = *spectrogram->chSpectrogram;
    const QRect imageRect = image.axisRect()->rect();
    const int left = levels.mapFromGlobal(image.mapToGlobal(imageRect.topLeft())).x();
    const int right = levels.mapFromGlobal(image.mapToGlobal(imageRect.topRight())).x();
    const QRect outer = levelsRect.outerRect();
    QMargins margins = levelsRect.margins();
    const int leftMargin = left - outer.left();
    const int rightMargin = outer.right() - right;
    if (leftMargin <= 0 || rightMargin < 0 || right <= left)
        return;
    const bool manual = !(levelsRect.autoMargins() & (QCP::msLeft | QCP::msRight));
    if (manual && margins.left() == leftMargin && margins.right() == rightMargin)
        return;
    levelsRect.setAutoMargins(QCP::msTop | QCP::msBottom);
    margins.setLeft(leftMargin);
    margins.setRight(rightMargin);
    levelsRect.setMargins(margins);
    levels.replot(QCustomPlot::rpQueuedReplot);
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
