/*
 * Shows, for one recorder chosen in a combo box, the broadband level of each period and the
 * cumulative exposure in percent on one chart, with the 5 % and 95 % marks and two tables of SEL,
 * times and durations. inputChanged refills the combo, windowShown selects the first entry, and
 * updateExposure clears everything, draws empty axes and starts a background job whose TComputed
 * result exposureArrived swaps into the chart. drawExposure is the one place that sets axes,
 * tables and marks from exposure_, so it serves both the empty and the computed state. The mark
 * items are created once in buildOverlay and afterwards only moved or hidden.
 */
#include "ui/analysis/EnergyTimeForm.h"

#include "analysis/SoundExposureTexts.h"
#include "core/MessageBox.h"
#include "ui/analysis/BackgroundJob.h"
#include "ui/analysis/CalculatingOverlay.h"
#include "ui/analysis/ThinnedLine.h"
#include "ui/analysis/BandWindowImages.h"
#include "ui/analysis/WidgetImageFile.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/HouseColours.h"
#include "ui/kit/StringGridHelper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>
#include <span>

namespace snv {

namespace {

// Pixel height of each table row and of the header; makeGrid sizes the tables from it and
// fitTableAndTicks passes it to exposureTableHeight.
constexpr int tableRowHeight = 20;

// The title is the text element that buildControls adds in the row it inserts at the top of the
// plot layout, so this must not be called before that; the qobject_cast gives nullptr if another
// kind of element sits there.
QCPTextElement* energyChartTitle(QCustomPlot& chart)
{
    return qobject_cast<QCPTextElement*>(chart.plotLayout()->element(0, 0));
}

// A read-only table with no row header, sized to show the header and all rows without scrolling:
// four rows give (4 + 1) × 20 + 2 = 102 pixels.
QTableWidget* makeGrid(QWidget* parent, int rows, const QStringList& headers)
{
    auto* grid = new QTableWidget(rows, static_cast<int>(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(tableRowHeight);
    grid->horizontalHeader()->setFixedHeight(tableRowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setFixedHeight((rows + 1) * tableRowHeight + 2);
    return grid;
}

// The table takes ownership of the new item and deletes any item that was in that cell before.
void setCell(QTableWidget& grid, int row, int col, const std::string& text)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(Qt::AlignCenter);
    grid.setItem(row, col, item);
}

} // namespace

// What the worker hands over: the exposure and both series ready for the
// chart, thinned to what a chart can show, so that the UI thread only swaps
// them in and draws a few thousand points.
struct TEnergyTimeForm::TComputed {
    TSoundExposure exposure;
    // Both containers are created with the struct, so the worker can fill them and the UI thread
    // can hand them to setData without a null check.
    QSharedPointer<QCPGraphDataContainer> levels = QSharedPointer<QCPGraphDataContainer>::create();
    QSharedPointer<QCPGraphDataContainer> cumulative = QSharedPointer<QCPGraphDataContainer>::create();
    bool thinned = false; // more periods than the line has points
};

TEnergyTimeForm::TEnergyTimeForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs) : TAnalysisWindow(owner, messages, dialogs)
{
    setWindowTitle("Exposure");
    buildControls();
    resize(978, 505);
}

void TEnergyTimeForm::buildControls()
{
    auto* lbSource = new QLabel("Source ", this);
    lbSource->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbHydrophones = new QComboBox(this);
    cbHydrophones->setObjectName("cbHydrophones");
    cbHydrophones->setMinimumWidth(160);
    auto* lyTop = new QHBoxLayout;
    lyTop->addWidget(lbSource);
    lyTop->addWidget(cbHydrophones);
    lyTop->addStretch();

    lyScreenshot = new QWidget(this);
    chEnergy = new QCustomPlot(lyScreenshot);
    chEnergy->setObjectName("chEnergy");
    auto* screenshotLayout = new QVBoxLayout(lyScreenshot);
    screenshotLayout->setContentsMargins(0, 0, 0, 0);
    screenshotLayout->addWidget(chEnergy);
    TChartHelper::setStyle(*chEnergy);
    chEnergy->setLocale(QLocale());
    // The inserted row 0 takes the title and pushes the axis rect down to row 1; energyChartTitle
    // depends on this position.
    chEnergy->plotLayout()->insertRow(0);
    chEnergy->plotLayout()->addElement(0, 0, new QCPTextElement(chEnergy, "Sound Exposure",
                                                                QFont(font().family(), 11, QFont::Bold)));
    energyChartTitle(*chEnergy)->setTextColor(argbColour(houseFrameColour));
    chEnergy->plotLayout()->setMargins(QMargins(10, 10, 20, 3));
    chEnergy->xAxis->setLabel("Time");
    chEnergy->yAxis->setLabel("Sound pressure level (dB)");
    chEnergy->yAxis2->setTicks(true);
    chEnergy->yAxis2->setTickLabels(true);
    // The right axis carries the cumulative energy and always spans 0 to 100 %; only its tick step
    // changes, in fitTableAndTicks.
    chEnergy->yAxis2->setRange(0, 100);
    chEnergy->yAxis2->setLabel("Energy (%)");
    chEnergy->yAxis2->setNumberFormat("f");
    chEnergy->yAxis2->setNumberPrecision(0);
    chEnergy->yAxis2->grid()->setVisible(false);
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(5);
    // ssNone keeps the step exactly as set instead of letting the ticker enlarge it, so the labels
    // stay at multiples of 5 or 10.
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    chEnergy->yAxis2->setTicker(ticker);
    chEnergy->setAntialiasedElements(QCP::aePlottables);
    // Levels use the left dB axis and the cumulative curve the right percent axis; the marks of
    // buildOverlay use that same right axis.
    srLevels = chEnergy->addGraph(chEnergy->xAxis, chEnergy->yAxis);
    srCumulative = chEnergy->addGraph(chEnergy->xAxis, chEnergy->yAxis2);
    srLevels->setObjectName("srLevels");
    srCumulative->setObjectName("srCumulative");
    TFastLineSeriesHelper::setStyle(*srLevels);
    TFastLineSeriesHelper::setAltStyle(*srCumulative);
    buildOverlay();
    coverWithOverlay(*chEnergy);

    sgPercentages = makeGrid(this, 4, {"Energy (%)", "SEL (dB)", "Date", "Time"});
    sgTimeBetween = makeGrid(this, 2, {"Energy range", "Duration"});
    sgPercentages->setObjectName("sgPercentages");
    sgTimeBetween->setObjectName("sgTimeBetween");
    btSaveImage = new QPushButton("Save Chart to Image File", this);
    btSaveImage->setObjectName("btSaveImage");
    auto* lyDetails = new QVBoxLayout;
    lyDetails->addWidget(sgPercentages);
    lyDetails->addSpacing(10);
    lyDetails->addWidget(sgTimeBetween);
    lyDetails->addStretch();
    lyDetails->addWidget(btSaveImage);
    auto* details = new QWidget(this);
    details->setLayout(lyDetails);
    details->setFixedWidth(350);
    lyDetails->setContentsMargins(0, 0, 0, 0);

    auto* lyMain = new QHBoxLayout;
    lyMain->addWidget(lyScreenshot, 1);
    lyMain->addWidget(details);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(lyTop);
    layout->addLayout(lyMain, 1);

    // Each change of recorder restarts the calculation; inputChanged and windowShown block this
    // signal while they fill or set the combo, so they decide themselves when updateExposure runs.
    connect(cbHydrophones, &QComboBox::currentIndexChanged, this, [this] { updateExposure(); });
    connect(btSaveImage, &QPushButton::clicked, this,
            [this] { saveWidgetImage(*lyScreenshot, "Save Image", messages(), dialogs()); });
}

// Four lines and two shaded rects placed in time and percent coordinates (x axis and right axis);
// drawExposureOverlay moves them or hides them all. The shade takes its alpha from
// exposureShadeOpacity so the curves stay visible under it.
void TEnergyTimeForm::buildOverlay()
{
    QPen linePen(argbColour(houseHoverColour));
    linePen.setWidthF(1.5);
    for (QCPItemLine*& line : overlayLines_) {
        line = new QCPItemLine(chEnergy);
        line->setPen(linePen);
        // Lines that reach past the visible ranges are cut at the axis rect instead of being drawn
        // over the axes.
        line->setClipToAxisRect(true);
        for (QCPItemPosition* p : {line->start, line->end})
            p->setAxes(chEnergy->xAxis, chEnergy->yAxis2);
    }
    QColor shade = argbColour(exposureShadeColour);
    shade.setAlphaF(exposureShadeOpacity);
    for (QCPItemRect*& rect : overlayShades_) {
        rect = new QCPItemRect(chEnergy);
        rect->setPen(Qt::NoPen);
        rect->setBrush(shade);
        for (QCPItemPosition* p : {rect->topLeft, rect->bottomRight})
            p->setAxes(chEnergy->xAxis, chEnergy->yAxis2);
    }
}

void TEnergyTimeForm::inputChanged()
{
    // The pointer refers into the previous input_, so it is dropped before anything can read it.
    selectedRecorder_ = nullptr;
    // Without the blocker, clearing and adding items would call updateExposure on each change of
    // index, against an input the window has not shown yet.
    const QSignalBlocker blocker(cbHydrophones);
    cbHydrophones->clear();
    for (const TAnalysisRecorder& recorder : input_.recorders)
        cbHydrophones->addItem(QString::fromStdString(recorder.id));
}

void TEnergyTimeForm::windowShown()
{
    cbHydrophones->blockSignals(true);
    // A single recorder leaves nothing to choose, so the box is disabled; with none the index is
    // -1 and updateExposure draws empty axes.
    cbHydrophones->setEnabled(cbHydrophones->count() > 1);
    cbHydrophones->setCurrentIndex(cbHydrophones->count() > 0 ? 0 : -1);
    cbHydrophones->blockSignals(false);
    energyChartTitle(*chEnergy)->setText(QString::fromStdString(exposureWindowTitle(input_.weighting)));
    energyChartTitle(*chEnergy)->setVisible(true);
    // Activating the layout now gives the chart its real size, which fitTableAndTicks reads when
    // drawExposure runs.
    layout()->activate();
    // Called once here because the index was set above with signals blocked.
    updateExposure();
}

void TEnergyTimeForm::clearDisplays()
{
    // An empty exposure makes hasExposure false, so drawExposure leaves the cleared tables empty.
    exposure_ = {};
    srLevels->data()->clear();
    srCumulative->data()->clear();
    TStringGridHelper::clearCells(*sgPercentages);
    TStringGridHelper::clearCells(*sgTimeBetween);
}

void TEnergyTimeForm::updateExposure()
{
    // Dropping the running job first keeps its result from arriving into the cleared display of
    // another recorder.
    dropCalculation();
    overlay().hide();
    clearDisplays();
    selectedRecorder_ = nullptr;
    const std::string id = cbHydrophones->currentText().toStdString();
    const TPeriodLevels* periods = input_.periodsOf(id);
    // A recorder is selected only when it has at least one period; an id without periods still
    // gets its title but no job starts.
    if (cbHydrophones->currentIndex() >= 0 && periods && !periods->empty())
        selectedRecorder_ = input_.recorder(id);
    if (cbHydrophones->currentIndex() >= 0)
        energyChartTitle(*chEnergy)->setText(QString::fromStdString(exposureChartTitle(id, input_.weighting)));
    // Drawn now with the empty exposure, so the axes of the new selection appear while the job
    // runs.
    drawExposure();
    if (!selectedRecorder_)
        return;
    // The levels stay as they are while the window is shown, and a new input
    // or closing waits for the job: the worker may read the periods in place.
    overlay().showBusy("Calculating...");
    job().start<TComputed>(
        [periods, weighting = input_.weighting, dt = input_.dt,
         range = input_.timeRange](const TWrappedBool& cancel, const TBackgroundJob::TProgress&) {
            TComputed c;
            c.exposure = computeSoundExposure(*periods, weighting, dt, range, 0, &cancel);
            const TSoundExposure& e = c.exposure;
            // Without a single level there is nothing to draw: no line of gaps.
            if (std::isnan(e.lowest) || cancel.isSet())
                return c;
            c.levels->set(chartPoints(exposureLevelLine(e, thinnedLineBuckets)), true);
            // True when the bucketing produced fewer points than there are periods, for example
            // 200 000 periods drawn as a few thousand points; exposureArrived then draws with a
            // thin pen.
            c.thinned = static_cast<std::size_t>(c.levels->size()) < e.size();
            c.cumulative->set(chartPoints(exposureCumulativeLine(e, thinnedLineBuckets)), true);
            // The window keeps the totals and the lines: the periods' series
            // are drawn and go.
            c.exposure.runs.clear();
            return c;
        },
        [this](TComputed& computed) { exposureArrived(computed); });
}

void TEnergyTimeForm::exposureArrived(TComputed& computed)
{
    overlay().hide();
    // exposure_ now holds totals and times but no per-period runs, which the worker cleared.
    exposure_ = std::move(computed.exposure);
    srLevels->setData(computed.levels);
    srCumulative->setData(computed.cumulative);
    // A line of more periods than pixels is a band of lows and highs: a thin
    // pen shows it as well and draws many times faster than the wide one.
    TFastLineSeriesHelper::setStyle(*srLevels);
    if (computed.thinned) {
        QPen thin = srLevels->pen();
        thin.setWidthF(1);
        srLevels->setPen(thin);
    }
    drawExposure();
    emit calculationCompleted();
}

// Axes, tables and marks of the exposure computed last.
void TEnergyTimeForm::drawExposure()
{
    // The time axis always spans the whole selected range, whether or not levels exist.
    chEnergy->xAxis->setRange(input_.timeRange.timeAtPortion(0), input_.timeRange.timeAtPortion(1));
    TChartHelper::setTimeAxisFormat(*chEnergy, input_.format);
    // Without levels the level axis has no range of its own: no numbers.
    const auto axis = exposureLevelAxis(exposure_);
    if (axis)
        chEnergy->yAxis->setRange(axis->bottom, axis->top);
    chEnergy->yAxis->setTickLabels(axis.has_value());
    chEnergy->yAxis->setLabel(QString::fromStdString(exposureLevelAxisTitle(input_.weighting)));
    if (exposure_.hasExposure())
        fillTables();
    drawExposureOverlay();
    // Runs before the replot so this drawing already uses the new tick step and table height.
    fitTableAndTicks();
    chEnergy->replot();
}

// Row r of each list goes to row r of its table; rows that exposureTables leaves empty keep the
// blank cells clearDisplays left.
void TEnergyTimeForm::fillTables()
{
    const TExposureTables tables = exposureTables(exposure_, input_.timeRange, input_.format);
    for (std::size_t r = 0; r < tables.percentages.size(); ++r)
        if (const auto& row = tables.percentages[r]) {
            const int i = static_cast<int>(r);
            setCell(*sgPercentages, i, 0, row->percent);
            setCell(*sgPercentages, i, 1, row->sel);
            setCell(*sgPercentages, i, 2, row->date);
            setCell(*sgPercentages, i, 3, row->time);
        }
    for (std::size_t r = 0; r < tables.durations.size(); ++r)
        if (const auto& row = tables.durations[r]) {
            setCell(*sgTimeBetween, static_cast<int>(r), 0, row->range);
            setCell(*sgTimeBetween, static_cast<int>(r), 1, row->duration);
        }
}

void TEnergyTimeForm::drawExposureOverlay()
{
    // Both percent points must be numbers; otherwise every line and shade is hidden and none is
    // moved.
    const bool shown = !std::isnan(exposure_.fraction5) && !std::isnan(exposure_.fraction95);
    for (QCPItemLine* line : overlayLines_)
        line->setVisible(shown);
    for (QCPItemRect* rect : overlayShades_)
        rect->setVisible(shown);
    if (!shown)
        return;
    const double start = input_.timeRange.timeAtPortion(0);
    const double end = input_.timeRange.timeAtPortion(1);
    const double t5 = exposure_.time5;
    const double t95 = exposure_.time95;
    overlayLines_[0]->start->setCoords(t5, 0);
    overlayLines_[0]->end->setCoords(t5, 100);
    overlayLines_[1]->start->setCoords(t95, 0);
    overlayLines_[1]->end->setCoords(t95, 100);
    overlayLines_[2]->start->setCoords(start, 5);
    overlayLines_[2]->end->setCoords(end, 5);
    overlayLines_[3]->start->setCoords(start, 95);
    overlayLines_[3]->end->setCoords(end, 95);
    overlayShades_[0]->topLeft->setCoords(start, 100);
    overlayShades_[0]->bottomRight->setCoords(t5, 0);
    overlayShades_[1]->topLeft->setCoords(t95, 100);
    overlayShades_[1]->bottomRight->setCoords(end, 0);
}

void TEnergyTimeForm::fitTableAndTicks()
{
    // Before the first layout the chart has no height of its own yet.
    const double chartHeight = chEnergy->height() > 100 ? chEnergy->height() : 1000.0;
    // The percentages table gets the height exposureTableHeight gives for its four rows at this
    // chart height, plus the same two pixels as in makeGrid.
    sgPercentages->setFixedHeight(static_cast<int>(exposureTableHeight(4, tableRowHeight, chartHeight)) + 2);
    auto ticker = chEnergy->yAxis2->ticker().dynamicCast<QCPAxisTickerFixed>();
    if (ticker)
        ticker->setTickStep(chEnergy->axisRect()->height() >= 21 * 16 ? 5 : 10);
}

void TEnergyTimeForm::resizeEvent(QResizeEvent* event)
{
    // Table height and tick step depend on the chart's size, so both are refitted and the chart
    // redrawn after every resize.
    QDialog::resizeEvent(event);
    fitTableAndTicks();
    chEnergy->replot();
}

} // namespace snv
