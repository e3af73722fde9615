/*
 * Builds the band chart tab: a chart with a hidden title row, a legend moved into its own column,
 * a bars group, a "no data" label stacked over the chart in one grid cell, an "Auto Y Axis" box
 * and the statistic list. updateBandChart clears and rebuilds one bar series per recorder from the
 * selection statistics and the project state's hydrophones, weighting and medium; list clicks, the
 * box, statistics changes and recorder-look changes all trigger it. saveImage shows the title only
 * for the saved file, lays the panel out first if its tab is hidden, and puts the title back even
 * when saving throws.
 */
#include "ui/main/BandChartPanel.h"

#include "core/FormatSettings.h"
#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"
#include "ui/analysis/WidgetImageFile.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/QtDateTime.h"
#include "ui/main/ObjectNames.h"
#include "ui/project/SelectionStatistics.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

// The fixed left-axis maximum restarts from this value on every draw, then goes through
// bandAxisMaximum once per recorder.
constexpr double startAxisMaximum = 50;
// From this band index on, the tick labels are turned vertical.
constexpr int crowdedBandCount = 20;

QColor qcolour(const TAlphaColorF& c)
{
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

// The legend as high as its entries, at the top of its column.
void keepBandLegendAtTop(QCustomPlot& chart)
{
    QCPLayoutGrid* layout = chart.plotLayout();
    for (int r = 0; r < layout->rowCount(); ++r)
        for (int c = 0; c < layout->columnCount(); ++c)
            if (layout->element(r, c) == chart.legend) {
                // take removes the legend from the layout without deleting it, so it can move into
                // the new column that now fills its old cell.
                layout->take(chart.legend);
                auto* column = new QCPLayoutGrid;
                layout->addElement(r, c, column);
                column->addElement(0, 0, chart.legend);
                column->addElement(1, 0, new QCPLayoutElement(&chart));
                // With row 0's stretch almost zero, the empty element in row 1 takes the spare
                // height and the legend stays at the top.
                column->setRowStretchFactor(0, 0.001);
                return;
            }
}

} // namespace

TBandChartPanel::TBandChartPanel(TProjectState& state, TSelectionStatistics& statistics, QWidget* parent)
    : QWidget(parent), state_(state), statistics_(statistics)
{
    auto* row = new QHBoxLayout(this);
    auto* chartColumn = new QVBoxLayout;
    auto* chartArea = new QGridLayout;
    chSpectrumBands = new QCustomPlot(this);
    TChartHelper::setStyle(*chSpectrumBands);
    TChartHelper::setLegendStyle(*chSpectrumBands);
    keepBandLegendAtTop(*chSpectrumBands);
    chSpectrumBands->xAxis->setLabel(QStringLiteral("Frequency (Hz)"));
    chSpectrumBands->yAxis->setLabel(QStringLiteral("Sound Pressure Level (dB)"));
    // The title gets its own row above the axes; the tiny stretch keeps that row to the title's
    // height.
    chSpectrumBands->plotLayout()->insertRow(0);
    title = new QCPTextElement(chSpectrumBands, QStringLiteral("Third Octave Band Analysis"));
    chSpectrumBands->plotLayout()->addElement(0, 0, title);
    title->setVisible(false);
    chSpectrumBands->plotLayout()->setRowStretchFactor(0, 0.001);
    barsGroup_ = new QCPBarsGroup(chSpectrumBands);
    // Zero spacing makes the recorders' bars of one band touch.
    barsGroup_->setSpacing(0);
    lbNoBandData = new QLabel(QStringLiteral("No band data to show"), this);
    lbNoBandData->setAlignment(Qt::AlignCenter);
    lbNoBandData->hide();
    chartArea->addWidget(chSpectrumBands, 0, 0);
    // Chart and label share cell 0,0; updateBandChart shows exactly one of them.
    chartArea->addWidget(lbNoBandData, 0, 0);
    chartColumn->addLayout(chartArea, 1);
    chYMax = new QCheckBox(QStringLiteral("Auto Y Axis"), this);
    chartColumn->addWidget(chYMax, 0, Qt::AlignLeft);
    row->addLayout(chartColumn, 1);

    ltParameters = new QListWidget(this);
    ltParameters->setMaximumWidth(120);
    row->addWidget(ltParameters);
    nameObjects({{chSpectrumBands, "chSpectrumBands"},
                 {title, "title"},
                 {chYMax, "chYMax"},
                 {lbNoBandData, "lbNoBandData"},
                 {ltParameters, "ltParameters"}});

    fillParameterList(state_.medium());

    connect(ltParameters, &QListWidget::itemClicked, this, [this] { updateBandChart(); });
    connect(chYMax, &QCheckBox::toggled, this, [this] { updateBandChart(); });
    connect(&statistics_, &TSelectionStatistics::changed, this, [this] { updateBandChart(); });
    // Only recorder-look changes redraw; other state changes are ignored here.
    connect(&state_, &TProjectState::changed, this, [this](TStateChanges what) {
        if (what & TStateChange::RecorderLooks)
            updateBandChart();
    });
}

void TBandChartPanel::fillParameterList(TMedium medium)
{
    ltParameters->clear();
    for (TPercentile p : allPercentiles) {
        // The percentile's ordinal rides in UserRole so chosenStatistic can read it back; the
        // "SEL" item carries no such data.
        auto* item = new QListWidgetItem(qstr(percentileName(p, medium)), ltParameters);
        item->setData(Qt::UserRole, ord(p));
    }
    new QListWidgetItem(QStringLiteral("SEL"), ltParameters);
    ltParameters->setCurrentRow(0);
}

TBandStatistic TBandChartPanel::chosenStatistic() const
{
    const QListWidgetItem* item = ltParameters->currentItem();
    // With no current item a default TBandStatistic is returned.
    if (!item)
        return {};
    // "SEL" is recognised by its text and carries ordinal 0.
    if (item->text() == QStringLiteral("SEL"))
        return {true, 0};
    return {false, item->data(Qt::UserRole).toInt()};
}

QString TBandChartPanel::chosenParameterText() const
{
    const QListWidgetItem* item = ltParameters->currentItem();
    return item ? item->text() : QString();
}

std::string TBandChartPanel::chosenParameterName() const
{
    return str(chosenParameterText());
}

// A tab that is not showing keeps the size it had when it last showed, or
// none at all before it first shows: the panel takes the place its tab
// would give it now, so the chart has its own size.
void TBandChartPanel::layOutWhereItsTabShows()
{
    if (isVisible() || !parentWidget())
        return;
    // Invalidating and activating the layout applies the new geometry at once, before the chart is
    // grabbed.
    setGeometry(parentWidget()->contentsRect());
    layout()->invalidate();
    layout()->activate();
}

void TBandChartPanel::saveImage(const std::string& fileName, const std::string& titleText)
{
    layOutWhereItsTabShows();
    const QString shownTitle = title->text();
    title->setText(qstr(titleText));
    title->setVisible(true);
    chSpectrumBands->replot();
    const auto hideTitle = [&] {
        title->setVisible(false);
        title->setText(shownTitle);
        chSpectrumBands->replot();
    };
    // The title is hidden again before the error is rethrown, so a failed save leaves the chart as
    // it was shown.
    try {
        saveWidgetImage(*chSpectrumBands, fileName);
    } catch (...) {
        hideTitle();
        throw;
    }
    hideTitle();
}

void TBandChartPanel::updateBandChart()
{
    // Counted on every call, including those that find no data.
    ++draws_;
    const std::vector<TLevelsStatistics>& stats = statistics_.statistics();
    const THydrophones& phones = state_.hydrophones();
    const TWeighting& weighting = state_.weighting();
    // The band chart always names the RMS statistic in its title.
    const std::string parameterName = percentileName(TPercentile::Leq, state_.medium());
    chSpectrumBands->clearPlottables();
    const bool automaticMaximum = chYMax->isChecked();
    fixedAxisMaximum_ = startAxisMaximum;

    // With no data the series are already cleared and the axes and title keep their last settings.
    const bool noData = noBandData(stats);
    chSpectrumBands->setVisible(!noData);
    lbNoBandData->setVisible(noData);
    if (noData)
        return;

    chSpectrumBands->yAxis->setLabel(qstr("Sound Pressure level " + weighting.todBString()));
    title->setText(qstr("Third Octave Band Analysis - " + parameterName + " " + weighting.todBString() + " " +
                        weighting.toMWString()));

    const TBandStatistic statistic = chosenStatistic();
    const char separator = state_.localFormat().decimalSeparator;
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    int lastBand = 0;
    double highest = 0;
    // Example: 4 recorders give bars 0.2 wide, so a band's group spans 0.8 of a unit; with no
    // statistics the divisor stays 1.
    const double barWidth = 0.8 / static_cast<double>(std::max<std::size_t>(1, stats.size()));
    // Stops at whichever is shorter, the statistics or the hydrophones.
    for (std::size_t i = 0; i < stats.size() && i < phones.count(); ++i) {
        const THydrophone& phone = phones[i];
        auto* series = new QCPBars(chSpectrumBands->xAxis, chSpectrumBands->yAxis);
        TBarSeriesHelper::setStyle(*series);
        const QColor colour = qcolour(phone.color);
        series->setBrush(colour);
        series->setPen(QPen(colour.darker(120)));
        series->setWidth(barWidth);
        series->setName(qstr(phone.id()));
        series->setBarsGroup(barsGroup_);
        for (const TBandBar& bar : bandBars(stats[i], statistic, phone.bands, weighting, separator)) {
            series->addData(bar.band, bar.level);
            ticker->addTick(bar.band, qstr(bar.label));
            lastBand = std::max(lastBand, bar.band);
            highest = std::max(highest, bar.level);
        }
        fixedAxisMaximum_ = bandAxisMaximum(fixedAxisMaximum_, stats[i], phone.bands, weighting);
    }
    chSpectrumBands->xAxis->setTicker(ticker);
    chSpectrumBands->xAxis->setTickLabelRotation(lastBand >= crowdedBandCount ? -90 : 0);
    chSpectrumBands->xAxis->setSubTicks(false);
    // Half a unit on each side keeps the first and last bars whole.
    chSpectrumBands->xAxis->setRange(-0.5, lastBand + 0.5);
    // Example: highest 67.3 gives ceil(6.73) = 7, so 70 + 5 = 75; with all levels 0 the maximum is
    // 5.
    const double maximum = automaticMaximum ? std::ceil(highest / 10.0) * 10.0 + 5 : fixedAxisMaximum_;
    chSpectrumBands->yAxis->setRange(0, maximum);
    // A single recorder needs no legend.
    chSpectrumBands->legend->setVisible(phones.count() > 1);
    chSpectrumBands->replot();
}

} // namespace snv
