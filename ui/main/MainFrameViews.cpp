// The project frame's views of the recorder model: the weighting list, the
// level chart and the view type, the legend, and the parts of the tables,
// tags and band chart that processing and opening reach.

#include "ui/main/MainFrame.h"

#include "core/FloatText.h"
#include "core/FormatSettings.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/main/ChartHelper.h"
#include "ui/main/FixedText.h"
#include "ui/main/LongStep.h"
#include "ui/main/QtDateTime.h"
#include "ui/main/StringGridHelper.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace snv {

namespace {

constexpr double noLevelLow = 2147483647.0;
constexpr double noLevelHigh = -2147483647.0;
constexpr int progressEveryPoints = 10000;
constexpr std::uint32_t legendFlagColour = 0x7DADD8E6; // half-transparent light blue

// The band spectrogram image is not drawn yet; until it is, no view gives it
// room, whatever the Spectrogram toggle says.
constexpr bool spectrogramImageDrawn = false;

QColor qcolour(const TAlphaColorF& c)
{
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

// Adds a level at x.  A missing level after a present one adds a gap at x,
// which breaks the line; after a missing one it adds nothing.
void addLevelPoint(QVector<QCPGraphData>& points, double x, double v, double& prev, double& lo, double& hi)
{
    if (!std::isnan(v)) {
        points.append(QCPGraphData(x, v));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    } else if (!std::isnan(prev)) {
        points.append(QCPGraphData(x, std::numeric_limits<double>::quiet_NaN()));
    }
    prev = v;
}

// Floor (or Ceil) of a level rounded to the nearest multiple of 10, halves to even.
double roundedToTen(double v)
{
    return roundHalfEven(v / 10.0) * 10.0;
}

std::string afterLastSeparator(const std::string& path)
{
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

} // namespace

// ---- Weightings and recalculation ------------------------------------------------------

void TMainFrame::updateWeightingList()
{
    weighting = nullptr;
    weightingList = std::make_unique<TWeightingList>();
    weightingList->loadDefault(currentMedium);
    weightingList->loadFromFolder(currentMedium, fileLocations.WeightingsPath);
    weighting = &(*weightingList)[0];

    tvWeightings->clear();
    std::vector<std::string> categories;
    for (const auto& w : weightingList->items())
        if (std::find(categories.begin(), categories.end(), w->category) == categories.end())
            categories.push_back(w->category);
    for (const std::string& category : categories) {
        auto* node = new QTreeWidgetItem(tvWeightings, QStringList{qstr(category)});
        for (std::size_t i = 0; i < weightingList->size(); ++i) {
            const TWeighting& w = (*weightingList)[i];
            if (w.category != category)
                continue;
            auto* child = new QTreeWidgetItem(node, QStringList{qstr(w.weightingLabel)});
            child->setData(0, Qt::UserRole, static_cast<int>(i));
            child->setSelected(&w == weighting);
        }
        node->setExpanded(true);
    }
}

void TMainFrame::recalculate()
{
    TLongStep step(*this, "Processing levels.");
    const std::vector<TLevelsStatistics> stats =
        hydrophones->levelsWithTimeRange(currentSelection, *weighting, eventSettings, &progress(), cancel.get());
    drawEvents();
    step.setStepName("Processing statistics.");
    updateLevelTables(stats);
    step.setStepName("Processing charts.");
    updateBandChart(stats);
    loadLevelChart(nowMillis());
    updateLevelSeriesVisibility();
}

void TMainFrame::updateSelectionControls()
{
    const bool selection = currentSelection.exists();
    sgLevelsOverall->setVisible(selection);
    sgLegend->setColumnHidden(7, !selection);
    fitLegendWidth();
}

void TMainFrame::showPhoneSummary(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= hydrophones->count())
        return;
    const THydrophone& phone = (*hydrophones)[static_cast<std::size_t>(index)];
    const TFormatSettings& format = userFormatSettings();
    const auto time = [&format](TDateTime t) { return formatDateTime("yyyy/mm/dd hh:nn:ss", t, format); };
    const std::string crlf = "\r\n";

    std::string text = "Summary" + crlf + crlf + "Id: " + phone.id() + crlf + crlf;
    text += "Calibration: " +
            (phone.calibration.isOK() ? formatFloatGeneral(phone.calibration.calibrationFactor(), format.decimalSeparator)
                                      : std::string("not calibrated")) +
            crlf + crlf;
    if (phone.calibration.isOK() && !phone.empty())
        text += "Calibration File: " + phone.levFile(0).CALFileName + crlf + crlf;
    text += "Times: " + time(phone.startTime()) + " to " + time(phone.endTime()) + crlf;
    text += crlf + "Component files: " + crlf;
    for (std::size_t i = 0; i < phone.count(); ++i) {
        const TLevFile& file = phone.levFile(i);
        text += time(file.startTime) + " to " + time(file.endTime()) + " " +
                (file.hasSpectrum() ? "(has bands)" : "(no bands data)") + crlf;
    }
    showMessage(text);
}

// ---- Level chart and view type -------------------------------------------------------------

void TMainFrame::loadLevelChart(std::int64_t drawMillis)
{
    chLev->clearGraphs();
    phoneIDtoSeriesIndex->clear();
    if (hydrophones->empty()) {
        chLev->hide();
        chLev->replot();
        return;
    }
    chLev->show();

    double lo = noLevelLow;
    double hi = noLevelHigh;
    const std::int64_t total = hydrophones->totalSamples();
    const TDateTime projectStart = hydrophones->startTime();
    const double phoneCount = static_cast<double>(hydrophones->count());
    std::optional<TLongStep> step;
    for (std::size_t i = 0; i < hydrophones->count(); ++i) {
        THydrophone& phone = (*hydrophones)[i];
        if (!phone.calibration.isOK()) {
            phone.activeSpectrogram = false;
            continue;
        }
        const std::string id = phone.id();
        QCPGraph* peak = chLev->addGraph();
        peak->setName(qstr(id + ":Lpk"));
        (*phoneIDtoSeriesIndex)[id + ":Lpk"] = chLev->graphCount() - 1;
        QCPGraph* rms = chLev->addGraph();
        rms->setName(qstr(id + ":Leq"));
        (*phoneIDtoSeriesIndex)[id + ":Leq"] = chLev->graphCount() - 1;
        for (QCPGraph* series : {peak, rms}) {
            TFastLineSeriesHelper::setStyle(*series);
            series->setLineStyle(QCPGraph::lsStepLeft);
            series->setAdaptiveSampling(true);
        }
        QPen rmsPen = rms->pen();
        rmsPen.setColor(qcolour(phone.color));
        rmsPen.setWidthF(1.5);
        rms->setPen(rmsPen);
        QPen peakPen = peak->pen();
        peakPen.setColor(qcolour(phone.colorPk()));
        peakPen.setWidthF(1);
        peak->setPen(peakPen);
        peak->setVisible(phone.visibleLpk);
        rms->setVisible(phone.visibleLeq);

        if (!step)
            step.emplace(*this, "Reading " + id + " levels.");
        step->setStepName("Reading " + id + " levels.");
        cancel->set(false);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        std::vector<double> leqs, lpeaks, leqWeighteds;
        std::vector<TDateTime> times;
        phone.allSamplesLeqLpkTime(leqs, lpeaks, leqWeighteds, times,
                                   static_cast<double>(hydrophones->startSampleForPhone(phone)), projectStart,
                                   *weighting, &progress());

        cancel->set(false);
        btCancel->show();
        step->setStepName("Transfering " + id + " levels.");
        progress().setPosition(0);
        progress().setMaximum(static_cast<double>(total) * phoneCount);
        QCoreApplication::processEvents();

        QVector<QCPGraphData> rmsPoints;
        QVector<QCPGraphData> peakPoints;
        rmsPoints.reserve(static_cast<qsizetype>(times.size()));
        peakPoints.reserve(static_cast<qsizetype>(times.size()));
        const std::vector<double>& rmsLevels = weighting->linear ? leqs : leqWeighteds;
        double prevRms = std::numeric_limits<double>::quiet_NaN();
        double prevPeak = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t k = 0; k < times.size(); ++k) {
            addLevelPoint(rmsPoints, times[k], rmsLevels[k], prevRms, lo, hi);
            addLevelPoint(peakPoints, times[k], lpeaks[k], prevPeak, lo, hi);
            if (k % progressEveryPoints == 0) {
                progress().setPosition(static_cast<double>(total) * static_cast<double>(i) + static_cast<double>(k));
                progress().processMessages();
                if (cancel->isSet())
                    break;
            }
        }
        rms->data()->set(rmsPoints, true);
        peak->data()->set(peakPoints, true);
    }
    step.reset();

    if (lo <= hi)
        chLev->yAxis->setRange(roundedToTen(std::floor(lo)) - 5, roundedToTen(std::ceil(hi)) + 5);
    if (hydrophones->anyCalibrated()) {
        displayTimeRange = TTimeRange(hydrophones->startTime(), hydrophones->endTime());
        chLev->xAxis->setRange(displayTimeRange.startTime, displayTimeRange.endTime);
        spectrogramParams.drawMillis = drawMillis;
        spectrogramParams.displayStartTime = displayTimeRange.startTime;
        spectrogramParams.displayEndTime = displayTimeRange.endTime;
    }
    TChartHelper::setTimeAxisFormat(*chLev);
    updateLevelChartMargins();
    chLev->replot();
}

void TMainFrame::updateLevelSeriesVisibility()
{
    if (viewType != TViewType::kLevels && viewType != TViewType::kLevelsSpectrogram)
        return;
    const bool levelsShown = btShowLevels->isChecked();
    for (std::size_t i = 0; i < hydrophones->count(); ++i) {
        const THydrophone& phone = (*hydrophones)[i];
        if (!phone.calibration.isOK())
            continue;
        const std::string id = phone.id();
        if (auto it = phoneIDtoSeriesIndex->find(id + ":Leq"); it != phoneIDtoSeriesIndex->end())
            chLev->graph(it->second)->setVisible(levelsShown && phone.visibleLeq);
        if (auto it = phoneIDtoSeriesIndex->find(id + ":Lpk"); it != phoneIDtoSeriesIndex->end())
            chLev->graph(it->second)->setVisible(levelsShown && phone.visibleLpk && weighting->linear);
    }
    if (displayTimeRange.exists())
        chLev->xAxis->setRange(displayTimeRange.startTime, displayTimeRange.endTime);
    TChartHelper::setTimeAxisFormat(*chLev);
    updateLevelChartMargins();
    chLev->replot();
}

void TMainFrame::updateViewType()
{
    const bool levels = hydrophones->anyVisibleSeries() && btShowLevels->isChecked();
    const bool spectrogram =
        spectrogramImageDrawn && hydrophones->activeSpectrogram() && btShowSpectrogram->isChecked();
    if (levels && spectrogram)
        viewType = TViewType::kLevelsSpectrogram;
    else if (levels)
        viewType = TViewType::kLevels;
    else if (spectrogram)
        viewType = TViewType::kSpectrogram;
    else
        viewType = TViewType::kNoCharts;

    pnMainChart->show();
    const bool levelChart = viewType != TViewType::kNoCharts;
    const bool spectrogramChart =
        viewType == TViewType::kSpectrogram || viewType == TViewType::kLevelsSpectrogram;
    chLev->setVisible(levelChart);
    chSpectrogram->setVisible(spectrogramChart);
    Splitter3->setVisible(levelChart);
    Splitter3->handle(1)->setVisible(viewType == TViewType::kLevelsSpectrogram);
    lbNoCharts->setVisible(!levelChart);
    const bool levelAxes = viewType == TViewType::kLevels || viewType == TViewType::kLevelsSpectrogram;
    chLev->yAxis->setVisible(levelAxes);
    chLev->xAxis->setVisible(viewType == TViewType::kLevels);
    updateLevelSeriesVisibility();
}

void TMainFrame::updateLevelChartMargins()
{
    QMargins margins = chLev->plotLayout()->margins();
    switch (viewType) {
    case TViewType::kSpectrogram:
        margins.setRight(32);
        margins.setLeft(56);
        break;
    case TViewType::kLevels:
        margins.setRight(3);
        margins.setLeft(9);
        break;
    case TViewType::kLevelsSpectrogram:
        margins.setRight(64);
        margins.setLeft(9);
        break;
    case TViewType::kNoCharts:
        break;
    }
    chLev->plotLayout()->setMargins(margins);
    chLev->replot();
    QMargins buttons = lyChartButtons->layout()->contentsMargins();
    buttons.setLeft(55);
    buttons.setRight(chSpectrogram->isVisible() ? 64 : 2);
    lyChartButtons->layout()->setContentsMargins(buttons);
}

void TMainFrame::updateBandChart(const std::vector<TLevelsStatistics>& stats)
{
    chSpectrumBands->clearPlottables();
    bool noData = true;
    for (const TLevelsStatistics& s : stats)
        for (double level : s.average.spect)
            if (!std::isnan(level))
                noData = false;
    chSpectrumBands->setVisible(!noData);
    lbNoBandData->setVisible(noData);
    chSpectrumBands->replot();
}

void TMainFrame::chLevBeforeDrawAxes()
{
    if (chLev->graphCount() > 0)
        TChartHelper::setTimeAxisFormat(*chLev);
}

void TMainFrame::setShowButton(QPushButton* button, bool pressed)
{
    button->setChecked(pressed);
}

void TMainFrame::btShowLevelsMouseUp()
{
    updateViewType();
}

void TMainFrame::btShowSpectrogramMouseUp()
{
    updateViewType();
}

// ---- Legend and tables ---------------------------------------------------------------------

void TMainFrame::updateLegend(const THydrophones& phones)
{
    sgLegend->setRowCount(static_cast<int>(phones.count()));
    sgLegend->scrollToTop();
    const char separator = userFormatSettings().decimalSeparator;
    for (std::size_t i = 0; i < phones.count(); ++i) {
        const THydrophone& phone = phones[i];
        const int row = static_cast<int>(i);
        setCellText(*sgLegend, row, 0, phone.visibleLeq ? QStringLiteral("  X") : QString());
        setCellText(*sgLegend, row, 1,
                    !weighting->linear ? QStringLiteral("N/A")
                    : phone.visibleLpk ? QStringLiteral("  X")
                                       : QString());
        setCellText(*sgLegend, row, 2, phone.activeSpectrogram ? QStringLiteral("       X") : QString());
        setCellText(*sgLegend, row, 3, qstr(phone.id()));
        setCellText(*sgLegend, row, 4, qstr(formatFloatFixed(phone.dt(), 4, 2, separator) + " secs"));
        const bool calibrated = phone.calibration.isOK() && !phone.empty();
        setCellText(*sgLegend, row, 5,
                    calibrated ? qstr(afterLastSeparator(phone.levFile(0).CALFileName)) : QStringLiteral("uncalibrated"));
        setCellText(*sgLegend, row, 6, QStringLiteral("  ?"));
        setCellText(*sgLegend, row, 7, QStringLiteral("Export as Wav"));
    }
    TStringGridHelper::autoSizeColumn(*sgLegend, 3, 80);
    TStringGridHelper::autoSizeColumn(*sgLegend, 4, 65);
    TStringGridHelper::autoSizeColumn(*sgLegend, 5, 90);
    for (int column : {3, 4, 5}) // never narrower than the header
        TStringGridHelper::sizeColumnToHeader(*sgLegend, column, sgLegend->columnWidth(column));
    updateSelectionControls();
    sgLegend->viewport()->update();
}

void TMainFrame::fitLegendWidth()
{
    int width = 0;
    for (int c = 0; c < sgLegend->columnCount(); ++c)
        if (!sgLegend->isColumnHidden(c))
            width += sgLegend->columnWidth(c);
    sgLegend->setFixedWidth(width + 2 * sgLegend->frameWidth() + sgLegend->verticalScrollBar()->sizeHint().width());
}

TGridCellLook TMainFrame::legendCellLook(int row, int column) const
{
    TGridCellLook look;
    if (column == 3) {
        if (row >= 0 && static_cast<std::size_t>(row) < hydrophones->count()) {
            look.fill = qcolour((*hydrophones)[static_cast<std::size_t>(row)].color);
            look.dark = colourBrightness(look.fill) < 0.5;
        }
    } else if (column != 4) {
        look.fill = QColor::fromRgba(legendFlagColour);
    }
    return look;
}

void TMainFrame::updateLevelTables(const std::vector<TLevelsStatistics>& stats)
{
    sgBands->setRowCount(0);
    sgLevelsOverall->setRowCount(static_cast<int>(stats.size()));
    updateSelectionControls();
}

void TMainFrame::sgLegendMouseDown(int row, int column)
{
    if (row < 0 || static_cast<std::size_t>(row) >= hydrophones->count())
        return;
    switch (column) {
    case 0:
        toggleLevelSeries(row, true);
        break;
    case 1:
        toggleLevelSeries(row, false);
        break;
    case 5:
        chooseCalFile(row);
        break;
    case 6:
        showPhoneSummary(row);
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
    if (!weighting->linear)
        phone.visibleLpk = false;
    updateLegend(*hydrophones);
    const bool anyVisible = hydrophones->anyVisibleSeries();
    setShowButton(btShowLevels, anyVisible);
    btShowLevels->setEnabled(anyVisible);
    updateViewType();
    updateLevelSeriesVisibility();
}

// ---- Tags --------------------------------------------------------------------------------

void TMainFrame::drawTags() {}

void TMainFrame::drawEvents() {}

} // namespace snv
