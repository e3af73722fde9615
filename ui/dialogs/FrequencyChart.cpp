#include "ui/dialogs/FrequencyChart.h"

#include "ui/kit/ChartHelper.h"
#include "ui/kit/HouseColours.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace snv {

void setFrequencyChartStyle(QCustomPlot& chart, const QString& title)
{
    TChartHelper::setStyle(chart);
    chart.legend->setVisible(false);
    QCPAxis& x = *chart.xAxis;
    x.setScaleType(QCPAxis::stLogarithmic);
    auto ticker = QSharedPointer<QCPAxisTickerLog>::create();
    ticker->setLogBase(10);
    ticker->setSubTickCount(8);
    x.setTicker(ticker);
    x.setNumberFormat(QStringLiteral("f"));
    x.setNumberPrecision(0);
    x.setLabel(QStringLiteral("Frequency (Hz)"));
    x.grid()->setSubGridVisible(true);
    chart.yAxis->setLabel(QStringLiteral("Amplitude (dB)"));
    if (!title.isEmpty()) {
        chart.plotLayout()->insertRow(0);
        auto* text = new QCPTextElement(&chart, title, QFont(chart.font().family(), 10, QFont::Bold));
        text->setTextColor(argbColour(houseFrameColour));
        chart.plotLayout()->addElement(0, 0, text);
    }
}

QCPGraph* addCrossSeries(QCustomPlot& chart)
{
    QCPGraph* series = chart.addGraph();
    series->setLineStyle(QCPGraph::lsNone);
    QPen pen(argbColour(houseSeriesColour));
    pen.setWidthF(1.5);
    series->setPen(pen);
    series->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCross, 4));
    return series;
}

int crossSize(TMedium medium)
{
    return medium == TMedium::Air ? 7 : 4;
}

void setCrossSize(QCPGraph& series, TMedium medium)
{
    QCPScatterStyle style = series.scatterStyle();
    style.setSize(crossSize(medium));
    series.setScatterStyle(style);
}

void fitFrequencyChart(QCustomPlot& chart)
{
    std::vector<double> freqs;
    std::vector<double> values;
    for (int g = 0; g < chart.graphCount(); ++g)
        for (const QCPGraphData& point : *chart.graph(g)->data()) {
            freqs.push_back(point.key);
            values.push_back(point.value);
        }
    const auto [fLow, fHigh] = frequencyAxisRange(freqs);
    chart.xAxis->setRange(fLow, fHigh);
    const auto [low, high] = gainAxisRange(values);
    chart.yAxis->setRange(low, high);
    chart.replot();
}

std::pair<double, double> gainAxisRange(std::span<const double> values)
{
    double low = INFINITY;
    double high = -INFINITY;
    for (const double v : values)
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    if (low > high)
        return {-10, 10};
    const double margin = std::max(3.0, 0.05 * (high - low));
    return {low - margin, high + margin};
}

std::pair<double, double> frequencyAxisRange(std::span<const double> freqs)
{
    double low = INFINITY;
    double high = 0;
    for (const double f : freqs)
        if (std::isfinite(f) && f > 0) {
            low = std::min(low, f);
            high = std::max(high, f);
        }
    if (low > high)
        return {10, 100000};
    const double sixthOctave = std::pow(2.0, 1.0 / 6.0);
    return {low / sixthOctave, high * sixthOctave};
}

} // namespace snv
