// The project frame's legend and level tables: what a legend click does and
// how the overview, band and time-period tables are refilled.

#include "ui/main/MainFrame.h"

#include "core/FormatSettings.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/dialogs/ColorPickerForm.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ExportsPanel.h"
#include "ui/main/Forms.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/TimePeriodPanel.h"
#include "ui/main/UserDialogs.h"

#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {


std::uint32_t argb(const TAlphaColorF& c)
{
    // Each component is clamped to 0..1, scaled to 255 and rounded; for example, 0.5 gives
    // lround(127.5) = 128.
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    // Alpha goes in the top byte, then red, green and blue.
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

TAlphaColorF alphaColour(std::uint32_t argb)
{
    // The inverse of argb: each byte divided by 255, so byte values come back exactly as they were
    // packed.
    const auto part = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
    return {part(16), part(8), part(0), part(24)};
}

} // namespace

// ---- Legend -----------------------------------------------------------------------------

void TMainFrame::updateLegend(const THydrophones&)
{
    // The argument is not read; the legend is rebuilt from the overview, given whether the
    // weighting is linear.
    overview->updateLegend(weighting().linear);
    updateSelectionControls();
}

void TMainFrame::sgLegendMouseDown(int row, int column)
{
    // Rows outside the project are ignored. Columns 4 and above 7 do nothing here, but
    // updateViewType still runs.
    if (row < 0 || static_cast<std::size_t>(row) >= hydrophones->count())
        return;
    switch (column) {
    case 0:
        toggleLevelSeries(row, true);
        break;
    case 1:
        toggleLevelSeries(row, false);
        break;
    case 2:
        toggleSpectrogram(row);
        break;
    case 3:
        choosePhoneColour(row);
        break;
    case 5:
        chooseCalFile(row);
        break;
    case 6:
        showPhoneSummary(row);
        break;
    case 7:
        exportPhoneWAV(row);
        break;
    default:
        break;
    }
    updateViewType();
}

void TMainFrame::toggleLevelSeries(int row, bool leq)
{
    THydrophone& phone = (*hydrophones)[static_cast<std::size_t>(row)];
    if (leq)
        phone.visibleLeq = !phone.visibleLeq;
    else
        phone.visibleLpk = !phone.visibleLpk;
    // Under a non-linear weighting the Lpk series is always hidden, even right after it is toggled
    // on.
    if (!weighting().linear)
        phone.visibleLpk = false;
    updateLegend(*hydrophones);
    // The levels button is shown and enabled only while some series is visible.
    const bool anyVisible = hydrophones->anyVisibleSeries();
    setShowButton(chartButtons->btShowLevels, anyVisible);
    chartButtons->btShowLevels->setEnabled(anyVisible);
    updateViewType();
    updateLevelSeriesVisibility();
    drawTimeSelection(noPlayTime);
}

void TMainFrame::toggleSpectrogram(int row)
{
    // At most one recorder drives the spectrogram. Clicking a row toggles that recorder and turns
    // all others off, so clicking the active row turns the spectrogram off. Only turning one on
    // loads data.
    for (std::size_t i = 0; i < hydrophones->count(); ++i) {
        THydrophone& phone = (*hydrophones)[i];
        if (static_cast<int>(i) != row) {
            phone.activeSpectrogram = false;
            continue;
        }
        phone.activeSpectrogram = !phone.activeSpectrogram;
        if (phone.activeSpectrogram)
            loadSpectrogram(nowMillis(), &phone);
    }
    const bool any = hydrophones->activeSpectrogram() != nullptr;
    setShowButton(chartButtons->btShowSpectrogram, any);
    chartButtons->btShowSpectrogram->setEnabled(any);
    updateViewType();
    drawSpectrogram(nowMillis());
    updateLegend(*hydrophones);
}

void TMainFrame::choosePhoneColour(int row)
{
    TColorPickerForm* form = forms().ColorPickerForm;
    if (!form)
        return;
    THydrophone& phone = (*hydrophones)[static_cast<std::size_t>(row)];
    // The dialog works with a packed ARGB value; the colour is stored back only when the dialog is
    // accepted.
    form->setColor(argb(phone.color));
    if (userDialogs().execModal(*form) != QDialog::Accepted)
        return;
    phone.color = alphaColour(form->color());
    updateLegend(*hydrophones);
    loadLevelChart(nowMillis());
    updateBandChart(selectionRefresh(false));
}

void TMainFrame::exportPhoneWAV(int index)
{
    exports->exportPhoneWAV(index);
}

// ---- Level tables -------------------------------------------------------------------------

void TMainFrame::updateLevelTables(const std::vector<TLevelsStatistics>& stats)
{
    // The band table and the overview are filled from the same statistics.
    bandTable->updateBandTable(stats, currentMedium);
    TOverviewInputs inputs;
    inputs.selection = state_->selection();
    inputs.weighting = &weighting();
    inputs.eventSettings = eventSettings;
    inputs.tags = &state_->tags();
    inputs.dayNight = dayNightDefinition.showDayNightLevel;
    inputs.medium = currentMedium;
    inputs.format = userFormatSettings();
    overview->updateOverview(stats, inputs);
    updateSelectionControls();
}

void TMainFrame::cbShowWeightedChange()
{
    refreshSelectionViews();
}

// ---- Time periods --------------------------------------------------------------------------

void TMainFrame::updateSetTimePeriod()
{
    // Runs only with recorders loaded and the time-period tab both visible and current.
    if (hydrophones->empty() || !tcAnalysis->isTabVisible(tcAnalysis->indexOf(timePeriods)) ||
        tcAnalysis->currentWidget() != timePeriods)
        return;
    TDateTime start = timePeriods->editedStart();
    const TDateTime end = timePeriods->editedEnd();
    timePeriods->clearTable();
    // A start before the data is moved to the data's start, and the edits show the new value.
    if (start < hydrophones->startTime()) {
        start = hydrophones->startTime();
        timePeriods->setPeriodEdits(start, end);
    }
    if (start >= end) {
        showMessage("Start time/date cannot be after the end time/date");
        return;
    }
    if (hydrophones->endTime() < start || hydrophones->endTime() < end) {
        showMessage("Start or end time/date cannot be greater than the end of the data");
        return;
    }
    std::vector<TPeriodStatistics> periods;
    // One row per period of periodSeconds between start and end. Each row computes levels with the
    // shared progress bar and cancel flag.
    for (const TTimeRange& range : snv::timePeriods(start, end, timePeriods->periodSeconds()))
        periods.push_back({range, hydrophones->levelsWithTimeRange(range, weighting(), eventSettings, &progress(),
                                                                    cancel.get())});
    timePeriods->showTable(timePeriodTable(periods, *hydrophones, weighting(), currentMedium, userFormatSettings()));
}

void TMainFrame::tiSetTimePeriodClick()
{
    const TDateTime start = timePeriods->editedStart();
    const TDateTime end = timePeriods->editedEnd();
    // Runs only when the edited range is non-empty and overlaps the data.
    if (end > start && hydrophones->endTime() > start && hydrophones->startTime() < end)
        updateSetTimePeriod();
}

void TMainFrame::sgSetTimePeriodSelectCell(int row)
{
    // The row's range becomes the selection, and its levels are recomputed for the tables and the
    // band chart.
    state_->setSelection(timePeriods->rowRange(row));
    drawTimeSelection(noPlayTime);
    const std::vector<TLevelsStatistics> stats =
        hydrophones->levelsWithTimeRange(state_->selection(), weighting(), eventSettings, &progress(), cancel.get());
    updateLevelTables(stats);
    updateBandChart(stats);
}

} // namespace snv
