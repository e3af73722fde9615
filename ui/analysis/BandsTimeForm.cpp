/*
 * Builds the Bands window: a QCustomPlot of percentile curves over the third-octave bands of one
 * recorder, with a density image painted as the plot background and a colour bar beside it.
 * Choosing a recorder clears the chart and starts computeBandStatistics on the background job; the
 * result arrives in statisticsArrived, which draws it with the series rebuilt. A colour-map change
 * or a legend click redraws from the stored statistics without recomputing. updateFromCode_ keeps
 * combo changes made by the code from starting requests, and the legend's layout column is taken
 * out of, or put back into, the chart as the legend is hidden or shown.
 */
#include "ui/analysis/BandsTimeForm.h"

#include "analysis/BandStatisticsChart.h"
#include "core/MessageBox.h"
#include "ui/analysis/AnalysisControls.h"
#include "ui/analysis/BackgroundJob.h"
#include "ui/analysis/BandFrequencyTicks.h"
#include "ui/analysis/BandWindowImages.h"
#include "ui/analysis/CalculatingOverlay.h"
#include "ui/analysis/WidgetImageFile.h"
#include "ui/analysis/Spectrogram2Form.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/HouseColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace snv {

namespace {

// Index of the density graph, which rebuildSeries appends after one graph per entry of
// bandSeriesStyles.
constexpr int densitySeries = 8;
// Grey text for the legend entry of a hidden series.
const QColor inactiveLegendText(160, 160, 160);

// Any other style draws a solid line.
Qt::PenStyle qtPenStyle(TPenStyle style)
{
    switch (style) {
    case TPenStyle::Dot: return Qt::DotLine;
    case TPenStyle::DashDot: return Qt::DashDotLine;
    case TPenStyle::Dash: return Qt::DashLine;
    default: return Qt::SolidLine;
    }
}

QCPTextElement* chartTitle(QCustomPlot& chart)
{
    // Row 0, column 0 holds the title added in buildControls; qobject_cast gives null if anything
    // else is there.
    return qobject_cast<QCPTextElement*>(chart.plotLayout()->element(0, 0));
}

// The legend in a column of its own with an empty cell below it, so that it
// keeps its natural height at the top instead of spreading its entries over
// the chart's height.
QCPLayoutGrid* keepLegendAtTop(QCustomPlot& chart)
{
    QCPLayoutGrid* layout = chart.plotLayout();
    for (int r = 0; r < layout->rowCount(); ++r)
        for (int c = 0; c < layout->columnCount(); ++c)
            if (layout->hasElement(r, c) && layout->element(r, c) == chart.legend) {
                layout->take(chart.legend);
                auto* column = new QCPLayoutGrid;
                layout->addElement(r, c, column);
                column->addElement(0, 0, chart.legend);
                column->addElement(1, 0, new QCPLayoutElement(&chart));
                // The near-zero stretch gives the legend row only its minimum height, and the
                // empty element takes the rest.
                column->setRowStretchFactor(0, 0.001);
                column->setRowStretchFactor(1, 1);
                column->setMargins(QMargins(0, 0, 0, 0));
                return column;
            }
    // Null, with the layout untouched, when the legend is not a cell of the main grid.
    return nullptr;
}

} // namespace

TBandsTimeForm::TBandsTimeForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs)
    : TAnalysisWindow(owner, messages, dialogs), colourMaps_(TColourMap::defaultColourMaps())
{
    setWindowTitle("Bands");
    buildControls();
    resize(860, 592);
}

TBandsTimeForm::~TBandsTimeForm()
{
    // While the column sits in the chart's layout, the chart deletes it with the rest; a column
    // that was taken out has no layout and must be deleted here.
    if (legendColumn_ && !legendColumn_->layout())
        delete legendColumn_; // taken out of the chart while the legend is hidden
}

void TBandsTimeForm::buildControls()
{
    auto* lbSource = new QLabel("Source", this);
    cbHydrophones = new QComboBox(this);
    cbHydrophones->setObjectName("cbHydrophones");
    cbHydrophones->setMinimumWidth(160);
    auto* lbColourMap = new QLabel("Color Map", this);
    cbColorMap = new QComboBox(this);
    cbColorMap->setObjectName("cbColorMap");
    cbColorMap->setMinimumWidth(160);
    auto* lyTop = new QHBoxLayout;
    lyTop->addWidget(lbSource);
    lyTop->addWidget(cbHydrophones);
    lyTop->addSpacing(20);
    lyTop->addWidget(lbColourMap);
    lyTop->addWidget(cbColorMap);
    lyTop->addStretch();

    lyGraphs = new QWidget(this);
    chStats = new QCustomPlot(lyGraphs);
    chStats->setObjectName("chStats");
    auto* graphsLayout = new QVBoxLayout(lyGraphs);
    graphsLayout->setContentsMargins(0, 0, 0, 0);
    graphsLayout->addWidget(chStats);
    imColourBar = new QLabel(chStats);
    imColourBar->setObjectName("imColourBar");
    imColourBar->hide();
    coverWithOverlay(*chStats);

    TChartHelper::setStyle(*chStats);
    chStats->setLocale(QLocale());
    // Inserting row 0 moves the existing layout down a row, leaving (0, 0) free for the title that
    // chartTitle reads.
    chStats->plotLayout()->insertRow(0);
    chStats->plotLayout()->addElement(0, 0, new QCPTextElement(chStats, "Frequency Band Statistics",
                                                               QFont(font().family(), 11, QFont::Bold)));
    chartTitle(*chStats)->setTextColor(argbColour(houseFrameColour));
    TChartHelper::setLegendStyle(*chStats);
    legendColumn_ = keepLegendAtTop(*chStats);
    chStats->legend->setIconSize(28, 12);
    chStats->xAxis->setScaleType(QCPAxis::stLogarithmic);
    chStats->xAxis->setLabel("Frequency (Hz)");
    chStats->yAxis->setLabel("Sound Pressure Level (dB)");
    // The right axis has no line, ticks or labels. It only gives the density graph a fixed 0 to
    // 100 value range and carries the label that drawDensity sets.
    chStats->yAxis2->setVisible(true);
    chStats->yAxis2->setBasePen(Qt::NoPen);
    chStats->yAxis2->setTicks(false);
    chStats->yAxis2->setTickLabels(false);
    chStats->yAxis2->grid()->setVisible(false);
    chStats->yAxis2->setRange(0, 100);
    chStats->yAxis2->setOffset(16);
    chStats->setAntialiasedElements(QCP::aePlottables);
    connect(chStats, &QCustomPlot::legendClick, this,
            [this](QCPLegend* legend, QCPAbstractLegendItem* item, QMouseEvent*) { legendClicked(legend, item); });
    // The axis rect's final geometry is known only after a replot has laid the chart out, so the
    // colour bar is placed then.
    connect(chStats, &QCustomPlot::afterReplot, this, [this] { placeColourBar(); });

    cbShowLegend = new QCheckBox("Show Legend", this);
    cbShowLegend->setObjectName("cbShowLegend");
    cbShowLegend->setChecked(true);
    btSaveImage = new QPushButton("Save Chart to Image File", this);
    btSaveImage->setObjectName("btSaveImage");
    btSpectrogram = new QPushButton("Spectrogram", this);
    btSpectrogram->setObjectName("btSpectrogram");
    auto* lyBottom = new QHBoxLayout;
    lyBottom->addWidget(cbShowLegend);
    lyBottom->addStretch();
    lyBottom->addWidget(btSaveImage);
    lyBottom->addWidget(btSpectrogram);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(lyTop);
    layout->addWidget(lyGraphs, 1);
    layout->addLayout(lyBottom);

    // updateFromCode_ is set while the code fills or selects entries, so only a user's choice
    // recomputes.
    connect(cbHydrophones, &QComboBox::currentIndexChanged, this, [this] {
        if (!updateFromCode_)
            requestStatistics();
    });
    // A new colour map needs no new statistics; only the density image and brush are redrawn.
    connect(cbColorMap, &QComboBox::currentIndexChanged, this, [this] {
        if (!updateFromCode_)
            drawStatistics(false);
    });
    connect(cbShowLegend, &QCheckBox::toggled, this, [this] { showLegendChanged(); });
    connect(btSaveImage, &QPushButton::clicked, this, [this] { saveImage(); });
    connect(btSpectrogram, &QPushButton::clicked, this, [this] { openSpectrogram(); });
}

void TBandsTimeForm::inputChanged()
{
    // The old pointer points into the previous input_, so it is dropped before the box is
    // refilled.
    selectedRecorder_ = nullptr;
    updateFromCode_ = true;
    cbHydrophones->clear();
    for (const TAnalysisRecorder& recorder : input_.recorders)
        cbHydrophones->addItem(QString::fromStdString(recorder.id));
    updateFromCode_ = false;
}

void TBandsTimeForm::loadColourMaps()
{
    fillColourMapBox(*cbColorMap, colourMaps_);
}

void TBandsTimeForm::windowShown()
{
    updateFromCode_ = true;
    // A single recorder leaves nothing to choose.
    cbHydrophones->setEnabled(cbHydrophones->count() > 1);
    // The index is set while the flag is on, so the explicit request below is the only one.
    cbHydrophones->setCurrentIndex(cbHydrophones->count() > 0 ? 0 : -1);
    loadColourMaps();
    updateFromCode_ = false;
    // Lays the window out now, before the first request and the legend change are drawn.
    layout()->activate();
    requestStatistics();
    showLegendChanged();
}

const TColourMap& TBandsTimeForm::selectedColourMap() const
{
    // Returns a default-constructed map when no map has the name shown in the box.
    static const TColourMap none;
    const TColourMap* map = colourMaps_.find(cbColorMap->currentText().toStdString());
    return map ? *map : none;
}

void TBandsTimeForm::clearChart(const std::string& title)
{
    // Graphs are kept with their data emptied, so their legend entries and on/off states survive
    // until the next rebuild.
    stats_ = {};
    densityImage_ = {};
    for (int i = 0; i < chStats->graphCount(); ++i)
        chStats->graph(i)->data()->clear();
    chStats->axisRect()->setBackground(QPixmap());
    imColourBar->hide();
    chartTitle(*chStats)->setText(QString::fromStdString(title));
    chartTitle(*chStats)->setVisible(true);
    btSpectrogram->setEnabled(false);
    showScales(false);
    chStats->replot();
}

// An empty chart shows neither numbers nor a legend: there is nothing they
// could describe.
void TBandsTimeForm::showScales(bool show)
{
    chStats->xAxis->setTickLabels(show);
    chStats->yAxis->setTickLabels(show);
    chStats->legend->setVisible(show && cbShowLegend->isChecked());
}

void TBandsTimeForm::requestStatistics()
{
    dropCalculation();
    overlay().hide();
    selectedRecorder_ = nullptr;
    const std::string id = cbHydrophones->currentText().toStdString();
    // With no recorder chosen, the title is the generic one.
    title_ = cbHydrophones->currentIndex() < 0 ? "Frequency Band Statistics"
                                               : bandStatisticsTitle(id, input_.weighting);
    clearChart(title_);
    if (cbHydrophones->currentIndex() < 0)
        return;
    const TPeriodLevels* periods = input_.periodsOf(id);
    const TAnalysisRecorder* recorder = input_.recorder(id);
    // With no levels to compute, the chart stays cleared and selectedRecorder_ stays null, which
    // also keeps Spectrogram disabled.
    if (!recorder || !periods || periods->empty() || periods->bandCount() == 0)
        return;
    // Set before the job starts so that drawStatistics has the bands when the result arrives.
    selectedRecorder_ = recorder;
    // The levels stay as they are while the window is shown, and a new input
    // or closing waits for the job: the worker may read the periods in place.
    std::vector<double> weights = bandWeights(recorder->bands, input_.weighting);
    overlay().showBusy("Calculating Percentiles...");
    // The weights are computed here on the UI thread and moved into the work. Progress is ignored,
    // which fits the busy bar shown above.
    job().start<TBandStatistics>(
        [periods, weights = std::move(weights)](const TWrappedBool& cancel, const TBackgroundJob::TProgress&) {
            return computeBandStatistics(*periods, weights, 0, &cancel);
        },
        [this](TBandStatistics& statistics) { statisticsArrived(statistics); });
}

void TBandsTimeForm::statisticsArrived(TBandStatistics& statistics)
{
    overlay().hide();
    // Moved into stats_; drawStatistics then reads only stats_, rebuilding every series for the
    // new recorder.
    stats_ = std::move(statistics);
    drawStatistics(true);
    emit calculationCompleted();
}

void TBandsTimeForm::drawStatistics(bool rebuild)
{
    // Nothing is drawn without a recorder, levels and an axis derived from their range; the chart
    // is cleared instead.
    const std::optional<TBandLevelAxis> axis = bandLevelAxis(stats_.minLev, stats_.maxLev);
    if (!selectedRecorder_ || !stats_.hasLevels() || !axis) {
        clearChart(title_);
        return;
    }
    chartTitle(*chStats)->setText(QString::fromStdString(title_));
    chartTitle(*chStats)->setVisible(true);
    btSpectrogram->setEnabled(true);
    showScales(true);
    // Also rebuilds when the chart has no graphs yet.
    if (rebuild || chStats->graphCount() == 0)
        rebuildSeries();
    chStats->yAxis->setRange(axis->bottom, axis->top);
    const TThirdOctaveBands& bands = selectedRecorder_->bands;
    // The x range runs from the lower edge of band 0 to the upper edge of the last band, so the
    // end bands are drawn whole.
    chStats->xAxis->setRange(bands.lowerEdge(0), bands.upperEdge(bands.maxBandInd()));
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    // At most 12 octave ticks; more than that are thinned to every second octave.
    for (const TFrequencyTick& tick : octaveBandTicks(bands, 12, input_.format))
        ticker->addTick(tick.freq, QString::fromStdString(tick.text));
    chStats->xAxis->setTicker(ticker);
    chStats->xAxis->setSubTicks(false);
    drawDensity();
    chStats->replot();
}

void TBandsTimeForm::rebuildSeries()
{
    chStats->clearGraphs();
    const TThirdOctaveBands& bands = selectedRecorder_->bands;
    // One graph per statistic style on the level axis, shown or hidden as the style starts.
    for (const TBandSeriesStyle& style : bandSeriesStyles) {
        QCPGraph* graph = chStats->addGraph(chStats->xAxis, chStats->yAxis);
        QPen pen(argbColour(style.colour));
        pen.setWidth(bandSeriesLineWidth);
        pen.setStyle(qtPenStyle(style.penStyle));
        graph->setPen(pen);
        graph->setName(QString::fromStdString(bandSeriesTitle(style.statistic, input_.medium)));
        for (const TBandChartPoint& point : bandPercentilePoints(stats_, bands, style.statistic))
            graph->addData(point.x, point.y);
        graph->setVisible(style.activeAtFirst);
    }
    // The density graph lives on the right axis with no line or pen and a single point at band 0.
    // Its legend entry shows the brush colour, and its visibility decides in drawDensity whether
    // the density image is painted.
    QCPGraph* density = chStats->addGraph(chStats->xAxis, chStats->yAxis2);
    density->setName(bandDensitySeriesTitle);
    density->setLineStyle(QCPGraph::lsNone);
    density->setPen(Qt::NoPen);
    density->setBrush(QBrush(argbColour(selectedColourMap().colour(0.75))));
    density->addData(bands.centreFreq(0), 0);
    // Colours each legend entry to match the visibility just set.
    for (int i = 0; i < chStats->graphCount(); ++i)
        setSeriesActive(i, chStats->graph(i)->visible());
    chStats->yAxis->setLabel(QString::fromStdString(bandLevelAxisTitle(input_.weighting)));
}

void TBandsTimeForm::drawDensity()
{
    // The density image is made only when its series is on and there is density data; otherwise
    // the background and the right-axis label are cleared.
    const bool show = seriesActive(densitySeries) && !stats_.density.empty();
    const std::optional<TBandLevelAxis> axis = bandLevelAxis(stats_.minLev, stats_.maxLev);
    densityImage_ = show && axis ? onWhite(toQImage(bandDensityImage(stats_.density, *axis, selectedColourMap())),
                                           bandDensityOpacity)
                                 : QImage();
    if (densityImage_.isNull()) {
        chStats->axisRect()->setBackground(QPixmap());
        chStats->yAxis2->setLabel(QString());
    } else {
        // Stretched over the whole axis rect, ignoring the image's aspect ratio.
        chStats->axisRect()->setBackground(QPixmap::fromImage(densityImage_), true, Qt::IgnoreAspectRatio);
        chStats->yAxis2->setLabel(bandDensitySeriesTitle);
    }
    if (chStats->graphCount() > densitySeries)
        chStats->graph(densitySeries)->setBrush(QBrush(argbColour(selectedColourMap().colour(0.75))));
}

void TBandsTimeForm::placeColourBar()
{
    if (densityImage_.isNull()) {
        imColourBar->hide();
        return;
    }
    const QRect plot = chStats->axisRect()->rect();
    // The bar is as tall as the plot area; an empty bar hides the label.
    const TBandImage bar = bandColourBar(selectedColourMap(), plot.height());
    if (bar.empty()) {
        imColourBar->hide();
        return;
    }
    const TBandRect bounds = bandColourBarBounds(plot.left(), plot.top(), plot.width(), plot.height());
    imColourBar->setPixmap(QPixmap::fromImage(toQImage(bar)));
    // imColourBar is a child of chStats, so the axis rect's coordinates place it directly.
    imColourBar->setGeometry(static_cast<int>(bounds.left), static_cast<int>(bounds.top), bar.width, bar.height);
    imColourBar->show();
}

void TBandsTimeForm::setSeriesActive(int index, bool active)
{
    // Out-of-range indices are ignored.
    if (index < 0 || index >= chStats->graphCount())
        return;
    QCPGraph* graph = chStats->graph(index);
    graph->setVisible(active);
    if (auto* item = chStats->legend->itemWithPlottable(graph))
        item->setTextColor(active ? argbColour(houseFrameColour) : inactiveLegendText);
}

bool TBandsTimeForm::seriesActive(int index) const
{
    return index >= 0 && index < chStats->graphCount() && chStats->graph(index)->visible();
}

void TBandsTimeForm::legendClicked(QCPLegend*, QCPAbstractLegendItem* item)
{
    auto* plottableItem = qobject_cast<QCPPlottableLegendItem*>(item);
    // Only plottable entries toggle a series.
    if (!plottableItem || updateFromCode_)
        return;
    for (int i = 0; i < chStats->graphCount(); ++i)
        if (chStats->graph(i) == plottableItem->plottable())
            setSeriesActive(i, !seriesActive(i));
    // Redraws without rebuilding, so the toggled visibility holds and the density image follows
    // its series.
    drawStatistics(false);
}

void TBandsTimeForm::showLegendChanged()
{
    // A hidden legend gives its column back to the plot.
    const bool show = cbShowLegend->isChecked();
    // The legend appears only while statistics are drawn.
    chStats->legend->setVisible(show && stats_.hasLevels());
    QCPLayoutGrid* layout = chStats->plotLayout();
    // These checks keep the column from being taken out twice, or added while it is already in
    // place.
    if (legendColumn_ && !show && legendColumn_->layout() == layout) {
        layout->take(legendColumn_);
        // simplify removes the column left empty, so the axis rect widens.
        layout->simplify();
    } else if (legendColumn_ && show && !legendColumn_->layout()) {
        layout->addElement(1, 1, legendColumn_);
        // The near-zero stretch keeps the column at the legend's width.
        layout->setColumnStretchFactor(1, 0.001);
    }
    chStats->replot();
}

void TBandsTimeForm::saveImage()
{
    saveWidgetImage(*lyGraphs, "Save Image", messages(), dialogs());
}

void TBandsTimeForm::openSpectrogram()
{
    if (!selectedRecorder_)
        return;
    // A form set from outside is used first; otherwise this window makes one of its own on first
    // use and reuses it.
    TSpectrogram2Form* form = spectrogramForm_;
    if (!form) {
        if (!ownSpectrogram_)
            ownSpectrogram_ = std::make_unique<TSpectrogram2Form>(this, messages(), dialogs());
        form = ownSpectrogram_.get();
    }
    form->setInput(input_);
    form->execute();
    // The spectrogram is shown from here alone: it need not hold the levels
    // once closed.
    form->setInput({});
}

} // namespace snv
