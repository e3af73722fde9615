// The project frame's steps around the time selection and the charts: the
// selection refresh, loading the level chart, the view layout, zoom and the
// band chart.

#include "ui/main/MainFrame.h"

#include "core/EventLog.h"
#include "core/Helper.h"
#include "core/ThreadCount.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ChartHelper.h"
#include "ui/main/ChartZoom.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/LongStep.h"
#include "ui/main/TagsPanel.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

#include <algorithm>
#include <chrono>
#include <future>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace snv {

namespace {

// Height in pixels the level chart keeps above the spectrogram when only the spectrogram shows;
// updateViewType hides both of its axes in that view, so the strip carries no scale.
constexpr int spectrogramOnlyLevelHeight = 20;
// Minimum gap between spectrogram redraws while the level chart scrolls: scroll events 40, 90 and
// 130 ms after the last redraw give a single redraw, at 130 ms.
constexpr double scrollRedrawMillis = 100;

} // namespace

// ---- Selection ----------------------------------------------------------------------

std::vector<TLevelsStatistics> TMainFrame::selectionRefresh(bool withEvents)
{
    // The step lives until the function returns, so drawing the events still falls inside it.
    TLongStep step(*this, "Processing data.");
    // Statistics for the current selection under the current weighting, reported through the
    // frame's progress and stopped by its cancel flag.
    std::vector<TLevelsStatistics> stats =
        hydrophones->levelsWithTimeRange(state_->selection(), weighting(), eventSettings, &progress(), cancel.get());
    // refreshSelectionViews passes no argument here, so it takes the declaration's default.
    if (withEvents)
        drawEvents();
    return stats;
}

// The statistics are computed once and given to both the level tables and the band chart, so the
// two always show the same numbers.
void TMainFrame::refreshSelectionViews()
{
    const std::vector<TLevelsStatistics> stats = selectionRefresh();
    updateLevelTables(stats);
    updateBandChart(stats);
}

void TMainFrame::selectTimeRange(const TTimeRange& range)
{
    // A copy is needed because range is const and checkReverse changes the range it is called on.
    TTimeRange selection = range;
    selection.checkReverse();
    state_->setSelection(selection);
    // Clears the level chart's mbDown before the refresh, which may run for a long time.
    levelChart->mbDown = false;
    refreshSelectionViews();
}

void TMainFrame::chartsSelectAll()
{
    // Whatever the bottom axis shows now becomes both the display range and the selection.
    const TTimeRange shown = levelChart->bottomAxisRange();
    state_->setDisplayTimeRange(shown);
    selectTimeRange(shown);
    if (spectrogramShown())
        drawSpectrogram(nowMillis());
}

void TMainFrame::btClearTimeSelectionClick()
{
    state_->clearSelection();
    // Redrawn with noPlayTime, so no play position is drawn.
    drawTimeSelection(noPlayTime);
    refreshSelectionViews();
}

void TMainFrame::chLevScroll()
{
    if (!spectrogramShown())
        return;
    const TDateTime now = localNow();
    // The stamp moves only when a redraw happens, so a steady scroll redraws roughly every 100 ms
    // instead of at each event.
    if (THelper::millisBetween(now, state_->spectrogramParams.scrollUpdateTime) > scrollRedrawMillis) {
        drawSpectrogram(nowMillis());
        state_->spectrogramParams.scrollUpdateTime = now;
    }
}

void TMainFrame::drawTimeSelection(double playTime)
{
    // The selection and the play time are drawn only in views with levels; the selection also
    // needs at least one calibrated recorder.
    const bool levels = viewType == TViewType::kLevels || viewType == TViewType::kLevelsSpectrogram;
    levelChart->drawTimeSelection(levels && hydrophones->anyCalibrated(), levels ? playTime : noPlayTime);
}

// ---- Level chart --------------------------------------------------------------------

void TMainFrame::loadLevelChart(std::int64_t drawMillis)
{
    rebuildLevelChart(drawMillis, TChartRebuild::kNewProject);
}

void TMainFrame::rebuildLevelChart(std::int64_t drawMillis, TChartRebuild rebuild)
{
    levelChart->show();
    levelChart->clearSeries();
    // With no recorders the chart and zoom buttons are hidden, and the replot clears the series
    // removed above.
    if (hydrophones->empty()) {
        levelChart->hide();
        chartButtons->lyChartZoom->hide();
        levelChart->chLev->replot();
        return;
    }
    chartButtons->lyChartZoom->show();

    TLevelExtent extent;
    // Recorders whose calibration is not OK lose activeSpectrogram before any levels are read.
    for (std::size_t i = 0; i < hydrophones->count(); ++i) {
        THydrophone& phone = (*hydrophones)[i];
        if (!phone.calibration.isOK())
            phone.activeSpectrogram = false;
    }
    std::vector<TRecorderLevels> levels = readLevels();
    for (TRecorderLevels& recorder : levels) {
        // The level axis spans the union of every recorder's extent, for example 40..90 and
        // 55..120 give 40..120.
        extent.lo = std::min(extent.lo, recorder.extent.lo);
        extent.hi = std::max(extent.hi, recorder.extent.hi);
        levelChart->addRecorderSeries((*hydrophones)[recorder.index], std::move(recorder));
    }

    drawTimeSelection(noPlayTime);
    TChartHelper::setTimeAxisFormat(*levelChart->chLev);
    levelChart->setLevelAxis(extent);
    updateLevelChartMargins();
    levelChart->chLev->replot();

    // On a rebuild that is not a new project the existing display range stays, so the user's zoom
    // survives; only a new project, or a missing range, resets it to the full recording span.
    const bool newProject = rebuild == TChartRebuild::kNewProject;
    if (hydrophones->anyCalibrated()) {
        if (newProject || !state_->displayTimeRange().exists())
            state_->setDisplayTimeRange(TTimeRange(hydrophones->startTime(), hydrophones->endTime()));
        levelChart->showDisplayRange();
        // The spectrogram is loaded only for a new project; other rebuilds just copy the display
        // range into its parameters below.
        if (newProject)
            loadSpectrogram(drawMillis, hydrophones->activeSpectrogram());
        state_->spectrogramParams.displayStartTime = state_->displayTimeRange().startTime;
        state_->spectrogramParams.displayEndTime = state_->displayTimeRange().endTime;
    } else {
        // Nothing is shown: the first calibration shows the whole span.
        state_->setDisplayTimeRange(TTimeRange());
        // With no calibrated recorder the spectrogram place is hidden.
        pnSpectrogram->hide();
    }
}

std::vector<TRecorderLevels> TMainFrame::readLevels()
{
    // Each calibrated recorder's traces are made on workers of their own,
    // filling the traces of the previous load again; the window stays live
    // meanwhile.  A cancel stops the reading (the traces keep what they
    // have).
    std::vector<std::future<TRecorderLevels>> jobs;
    std::vector<std::string> ids;
    // Trace buffers from the previous load, handed one per job so their memory is filled again.
    std::vector<TRecorderLevels> spare = levelChart->takeSpareLevels();
    const TPeriodGrid project = hydrophones->periodGrid();
    const TWeighting weighting = state_->weighting();
    TWrappedBool* cancelFlag = cancel.get();
    std::optional<TLongStep> step;
    // Worked example for the worker count below: 8 processors and 3 calibrated recorders give 8 /
    // 3 = 2 workers each; with none calibrated the divisor becomes 1.
    std::size_t calibrated = 0;
    for (std::size_t i = 0; i < hydrophones->count(); ++i)
        calibrated += (*hydrophones)[i].calibration.isOK() ? 1 : 0;
    // The recorders side by side, each on its share of the cores.
    const unsigned workers =
        std::max(1u, processorCount() / static_cast<unsigned>(std::max<std::size_t>(calibrated, 1)));
    for (std::size_t i = 0; i < hydrophones->count(); ++i) {
        const THydrophone& phone = (*hydrophones)[i];
        if (!phone.calibration.isOK())
            continue;
        // The step is created only at the first calibrated recorder, so with none calibrated no
        // step appears and no job starts.
        if (!step)
            step.emplace(*this, "Reading " + phone.id() + " levels.");
        const std::int64_t firstPeriod = hydrophones->startSampleForPhone(phone);
        ids.push_back(phone.id());
        TRecorderLevels reuse;
        if (!spare.empty()) {
            reuse = std::move(spare.back());
            spare.pop_back();
        }
        // phone and the local weighting are captured by reference; this holds because every future
        // is waited on below before the function returns.
        jobs.push_back(std::async(std::launch::async, [&phone, i, firstPeriod, project, &weighting, cancelFlag,
                                                       workers, reuse = std::move(reuse)]() mutable {
            return recorderLevels(phone, i, firstPeriod, project, weighting, *cancelFlag, workers,
                                  std::move(reuse));
        }));
    }
    std::vector<TRecorderLevels> levels;
    // The loop runs only when there is at least one job, and so only when step has been created.
    // Results are taken in launch order, so levels lines up with ids.
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        step->setStepName("Reading " + ids[j] + " levels.");
        progress().setMaximum(static_cast<double>(jobs.size()));
        progress().setPosition(static_cast<double>(j));
        // Polls every 20 ms and processes messages in between, which keeps the window responsive
        // while the workers run.
        while (jobs[j].wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            progress().processMessages();
        levels.push_back(jobs[j].get());
    }
    return levels;
}

void TMainFrame::updateLevelSeriesVisibility()
{
    // Series visibility and margins are set only in views with levels; the spectrogram is redrawn
    // separately with the current display range.
    if (viewType == TViewType::kLevels || viewType == TViewType::kLevelsSpectrogram) {
        levelChart->applySeriesVisibility(chartButtons->btShowLevels->isChecked(), weighting().linear);
        updateLevelChartMargins();
        levelChart->showDisplayRange();
    }
    if (spectrogramShown()) {
        state_->spectrogramParams.displayStartTime = state_->displayTimeRange().startTime;
        state_->spectrogramParams.displayEndTime = state_->displayTimeRange().endTime;
        drawSpectrogram(nowMillis());
    }
}

// ---- View layout ----------------------------------------------------------------------

void TMainFrame::updateViewType()
{
    const bool levels = hydrophones->anyVisibleSeries() && chartButtons->btShowLevels->isChecked();
    const bool spectrogram = hydrophones->activeSpectrogram() &&
                             chartButtons->btShowSpectrogram->isChecked();
    // Read before any visibility changes below, so the splitter reset can tell that the
    // spectrogram is newly shown.
    const bool spectrogramWasHidden = pnSpectrogram->isHidden() || levelChart->isHidden();
    if (levels && spectrogram)
        viewType = TViewType::kLevelsSpectrogram;
    else if (levels)
        viewType = TViewType::kLevels;
    else if (spectrogram)
        viewType = TViewType::kSpectrogram;
    else
        viewType = TViewType::kNoCharts;

    pnMainChart->show();
    QCustomPlot& chLev = *levelChart->chLev;
    const bool anyChart = viewType != TViewType::kNoCharts;
    levelChart->setVisible(anyChart);
    Splitter3->setVisible(anyChart);
    lbNoCharts->setVisible(!anyChart);
    pnSpectrogram->setVisible(spectrogram);
    chLev.yAxis->setVisible(viewType != TViewType::kSpectrogram);
    chLev.xAxis->setVisible(viewType == TViewType::kLevels);
    levelChart->hintsAllowed = viewType != TViewType::kSpectrogram;

    const int height = pnMainChart->height();
    const int buttons = chartButtons->height();
    switch (viewType) {
    case TViewType::kSpectrogram:
        levelChart->hideAllSeries();
        // Worked example: a 500-pixel chart panel with 40-pixel buttons gives sizes 20 and 500 -
        // 20 - 40 = 440.
        Splitter3->setSizes({spectrogramOnlyLevelHeight, std::max(0, height - 20 - buttons)});
        break;
    case TViewType::kLevelsSpectrogram: {
        const int handle = Splitter3->handleWidth();
        QList<int> sizes = Splitter3->sizes();
        const int lower = sizes.size() > 1 ? sizes[1] : 0;
        // The halves are reset when the spectrogram was hidden, when its pane is taller than
        // height - 60, or when it is shorter than 20% of height. For example, with height 500,
        // handle 5 and buttons 40, a 30-pixel lower pane gives two halves of 227.
        if (spectrogramWasHidden || lower > height - 60 || lower < static_cast<int>(std::lround(0.2 * height))) {
            const int half = std::max(0, (height - handle - buttons) / 2);
            Splitter3->setSizes({half, half});
        }
        break;
    }
    case TViewType::kLevels:
        break;
    case TViewType::kNoCharts:
        // With no chart shown, the tags panel is closed if it exists.
        if (tagsPanel)
            tagsPanel->setOpen(false);
        break;
    }
    updateLevelSeriesVisibility();
}

void TMainFrame::updateLevelChartMargins()
{
    // Only under the spectrogram does the level chart take its side margins
    // from another chart (alignLevelChartWithSpectrogram).
    levelChart->chLev->axisRect()->setAutoMargins(QCP::msAll);
    switch (viewType) {
    case TViewType::kSpectrogram:
        levelChart->setSideMargins(56, 32);
        break;
    case TViewType::kLevels:
        levelChart->setSideMargins(9, 3);
        break;
    case TViewType::kLevelsSpectrogram:
        levelChart->setSideMargins(9, 64);
        break;
    case TViewType::kNoCharts:
        break;
    }
    levelChart->chLev->replot(QCustomPlot::rpQueuedReplot);
    lyChartButtonsResize();
    if (viewType == TViewType::kLevelsSpectrogram)
        alignLevelChartWithSpectrogram();
}

void TMainFrame::lyChartButtonsResize()
{
    // The second value, 64, matches the level chart's second side margin in the
    // levels-and-spectrogram view; it falls to 2 when the spectrogram is hidden.
    chartButtons->setSideMargins(55, pnSpectrogram->isVisible() ? 64 : 2);
}

bool TMainFrame::spectrogramShown() const
{
    return viewType == TViewType::kSpectrogram || viewType == TViewType::kLevelsSpectrogram;
}

void TMainFrame::setShowButton(QPushButton* button, bool pressed)
{
    // Only the checked state changes; updateViewType reads it the next time it runs.
    button->setChecked(pressed);
}

void TMainFrame::btShowLevelsMouseUp()
{
    // Both show buttons take the same path: the view is laid out again, then the selection is
    // redrawn for it.
    updateViewType();
    drawTimeSelection(noPlayTime);
}

void TMainFrame::btShowSpectrogramMouseUp()
{
    updateViewType();
    drawTimeSelection(noPlayTime);
}

// ---- Zoom -----------------------------------------------------------------------------

void TMainFrame::btZoomInClick()
{
    if (!hydrophones->anyCalibrated())
        return;
    // Zoom needs a calibrated recorder; the new range comes from the current display range and the
    // selection.
    state_->setDisplayTimeRange(zoomInRange(state_->displayTimeRange(), state_->selection()));
    updateLevelSeriesVisibility();
}

void TMainFrame::btZoomOutClick()
{
    if (!hydrophones->anyCalibrated())
        return;
    state_->setDisplayTimeRange(zoomOutRange(state_->displayTimeRange(), state_->selection()));
    updateLevelSeriesVisibility();
}

void TMainFrame::btResetZoomClick()
{
    // Without a calibrated recorder the range stays as it is, but series visibility is still
    // refreshed.
    if (hydrophones->anyCalibrated())
        state_->setDisplayTimeRange(TTimeRange(hydrophones->startTime(), hydrophones->endTime()));
    updateLevelSeriesVisibility();
}

void TMainFrame::btSelectionZoomClick()
{
    // This zoom does not call updateLevelSeriesVisibility: only the axis format is set and, when
    // shown, the spectrogram is redrawn.
    if (!hydrophones->anyCalibrated() || !state_->selection().exists())
        return;
    state_->setDisplayTimeRange(state_->selection());
    TChartHelper::setTimeAxisFormat(*levelChart->chLev);
    if (spectrogramShown())
        drawSpectrogram(nowMillis());
}

// ---- Band chart ----------------------------------------------------------------------------

void TMainFrame::updateBandChart(const std::vector<TLevelsStatistics>& stats)
{
    // Draws the band chart from the same statistics the level tables use, with the current
    // weighting and band parameter name.
    bandChart->updateBandChart(stats, *hydrophones, weighting(), bandParameterName());
}

} // namespace snv
