/*
 * Gives QCustomPlot charts the house look and converts between axis values and pixels. The style
 * helpers set pens, brushes and colours from the house colours on series, axes, titles and the
 * legend. setTimeAxisFormat keeps one date-time ticker on the bottom axis, replacing it only when
 * the format settings differ, and titles the axis from its range. The pixel functions are linear
 * maps that give NaN where the map would divide by zero. steppedAxisRange picks a readable tick
 * step and widens a range to whole steps for applyAxisSteps to fix on an axis.
 */
#include "ui/kit/ChartHelper.h"

#include "ui/kit/DateTimeAxisTicker.h"
#include "ui/kit/HouseColours.h"
#include "ui/kit/QtDateTime.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace snv {

namespace {

// Returned by the pixel maps when an axis has zero width or span.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

QPen housePen(std::uint32_t colour, double width)
{
    QPen pen(argbColour(colour));
    pen.setWidthF(width);
    return pen;
}

void styleMainAxis(QCPAxis& axis)
{
    const QColor frame = argbColour(houseFrameColour);
    axis.setBasePen(housePen(houseFrameColour, 1));
    axis.setTickPen(housePen(houseFrameColour, 0.5));
    axis.setSubTickPen(housePen(houseFrameColour, 0.5));
    axis.setTicks(true);
    axis.setSubTicks(true);
    axis.setTickLabelColor(frame);
    axis.setLabelColor(frame);
    QPen grid = housePen(houseFrameColour, 0.5);
    grid.setStyle(Qt::DotLine);
    axis.grid()->setPen(grid);
    axis.grid()->setVisible(true);
}

// The right and top axes draw the frame of the plot area; their labels,
// when a caller turns them on, take the hover colour.
void styleSecondaryAxis(QCPAxis& axis)
{
    const QColor hover = argbColour(houseHoverColour);
    axis.setVisible(true);
    axis.setBasePen(housePen(houseFrameColour, 1));
    axis.setTickPen(housePen(houseHoverColour, 0.5));
    axis.setSubTickPen(housePen(houseHoverColour, 0.5));
    axis.setTickLabelColor(hover);
    axis.setLabelColor(hover);
    QPen grid = housePen(houseHoverColour, 0.5);
    grid.setStyle(Qt::DotLine);
    axis.grid()->setPen(grid);
}

void hideTitles(QCustomPlot& chart)
{
    QCPLayoutGrid* layout = chart.plotLayout();
    for (int i = 0; i < layout->elementCount(); ++i) {
        // Every text element in the plot layout is hidden. Each still gets the frame colour, so
        // turning one back on shows it in the house colour.
        if (auto* title = qobject_cast<QCPTextElement*>(layout->elementAt(i))) {
            title->setTextColor(argbColour(houseFrameColour));
            title->setVisible(false);
        }
    }
}

void setSeriesSelectionPen(QCPAbstractPlottable& series)
{
    if (QCPSelectionDecorator* decorator = series.selectionDecorator()) {
        decorator->setPen(housePen(houseHoverColour, 1));
        // A selected series keeps its own fill; only its outline takes the hover colour.
        decorator->setBrush(series.brush());
    }
}

// 1, 2 or 5 times a power of ten, the nearest to the raw step.
double readableStep(double raw)
{
    // For raw 37: magnitude 10, mantissa 3.7, and the nearest of 1, 2, 5, 10 is 5, giving a step
    // of 50. Ties keep the smaller candidate, so a mantissa of 1.5 gives 1. raw must be above 0.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double mantissa = raw / magnitude;
    constexpr std::array<double, 4> readable{1, 2, 5, 10};
    const auto nearest = std::min_element(readable.begin(), readable.end(), [mantissa](double a, double b) {
        return std::abs(a - mantissa) < std::abs(b - mantissa);
    });
    return *nearest * magnitude;
}

// value / step, taken as whole when it misses a whole number only by
// rounding, so a level lying on a tick is known to lie on it.
double stepsTo(double value, double step)
{
    const double steps = value / step;
    const double whole = std::nearbyint(steps);
    // The tolerance is relative to the size of the quotient. For example, 0.3 / 0.1 is
    // 2.9999999999999996 in doubles and is taken as 3.
    return std::abs(steps - whole) < 1e-9 * std::max(1.0, std::abs(whole)) ? whole : steps;
}

} // namespace

void TBarSeriesHelper::setStyle(QCPBars& series)
{
    // Styling also empties the bar data.
    series.data()->clear();
    const QColor colour = argbColour(houseSeriesColour);
    series.setBrush(colour);
    series.setPen(housePen(houseSeriesColour, 1));
    // Widths are in plot coordinates, so bars one x unit apart leave gaps of 0.2 units.
    series.setWidthType(QCPBars::wtPlotCoords);
    series.setWidth(0.8);
    setSeriesSelectionPen(series);
}

void TLineSeriesHelper::setStyle(QCPGraph& series)
{
    series.setPen(housePen(houseSeriesColour, 2));
    setSeriesSelectionPen(series);
}

void TFastLineSeriesHelper::setStyle(QCPGraph& series)
{
    TLineSeriesHelper::setStyle(series);
}

void TFastLineSeriesHelper::setAltStyle(QCPGraph& series)
{
    // Clears the data, applies the normal style, then swaps only the pen colour for the hover
    // colour.
    series.data()->clear();
    setStyle(series);
    series.setPen(housePen(houseHoverColour, 2));
}

void TChartHelper::setStyle(QCustomPlot& chart)
{
    const QColor background = argbColour(houseBackgroundColour);
    chart.setBackground(background);
    chart.axisRect()->setBackground(background);
    chart.legend->setVisible(false);
    hideTitles(chart);
    // Wheel zoom is turned off; every other interaction the chart had is kept.
    chart.setInteractions(chart.interactions() & ~QCP::Interactions(QCP::iRangeZoom));

    styleMainAxis(*chart.xAxis);
    styleMainAxis(*chart.yAxis);
    styleSecondaryAxis(*chart.xAxis2);
    styleSecondaryAxis(*chart.yAxis2);
    // The top and right axes draw only their base lines, closing the frame; they have no ticks or
    // labels.
    chart.xAxis2->setTicks(false);
    chart.xAxis2->setTickLabels(false);
    chart.yAxis2->setTicks(false);
    chart.yAxis2->setTickLabels(false);

    chart.plotLayout()->setMargins(QMargins(10, 10, 3, 3));
}

void TChartHelper::setStyleNoAxes(QCustomPlot& chart)
{
    setStyle(chart);
    // All four base lines go and the top and right axes are hidden; the bottom and left axes keep
    // their ticks, labels and grid.
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis, chart.xAxis2, chart.yAxis2})
        axis->setBasePen(Qt::NoPen);
    chart.xAxis2->setVisible(false);
    chart.yAxis2->setVisible(false);
}

void TChartHelper::setLegendStyle(QCustomPlot& chart)
{
    QCPLegend* legend = chart.legend;
    legend->setVisible(true);
    // Out of the plot area into a column of its own at the right.
    if (legend->layout() == chart.axisRect()->insetLayout()) {
        chart.axisRect()->insetLayout()->take(legend);
        // Removes the cell that the legend left empty.
        chart.axisRect()->insetLayout()->simplify();
        QCPLayoutGrid* layout = chart.plotLayout();
        int row = 0;
        int column = 0;
        // If the axis rect is not found, row and column stay 0 and the legend goes to cell (0, 1).
        for (int r = 0; r < layout->rowCount(); ++r)
            for (int c = 0; c < layout->columnCount(); ++c)
                if (layout->element(r, c) == chart.axisRect()) {
                    row = r;
                    column = c;
                }
        layout->addElement(row, column + 1, legend);
        // The tiny stretch factor leaves almost all spare width to the axis rect's column.
        layout->setColumnStretchFactor(column + 1, 0.001);
        legend->setMargins(QMargins(3, 3, 3, 3));
    }
    legend->setBorderPen(housePen(houseFrameColour, 1));
    legend->setBrush(argbColour(houseBackgroundColour));
    legend->setTextColor(argbColour(houseFrameColour));
    legend->setSelectedTextColor(argbColour(houseHoverColour));
    legend->setWrap(0);
}

void TChartHelper::setTimeAxisFormat(QCustomPlot& chart, const TFormatSettings& format)
{
    const TTimeRange range = bottomAxisTimeRange(chart);
    auto ticker = chart.xAxis->ticker().dynamicCast<TDateTimeAxisTicker>();
    // A new ticker is made only when the axis has none of this type or one built for other
    // settings. Otherwise the existing ticker just gets the base format for the current range.
    if (!ticker || ticker->format() != format) {
        ticker = QSharedPointer<TDateTimeAxisTicker>::create(format);
        chart.xAxis->setTicker(ticker);
    }
    ticker->setDateTimeFormat(range.timeBaseFormat());
    chart.xAxis->setLabel(timeAxisTitle(range));
}

TTimeRange TChartHelper::bottomAxisTimeRange(const QCustomPlot& chart)
{
    const QCPRange range = chart.xAxis->range();
    return TTimeRange(range.lower, range.upper);
}

double TChartHelper::xPixelToValue(const QCustomPlot& chart, double x)
{
    const QCPAxis& axis = *chart.xAxis;
    const QRect rect = axis.axisRect()->rect();
    // Maps pixel x linearly: with range 0..100, left 10 and width 200, x = 110 gives 50.
    return horizontalPixelToValue(axis.range().lower, axis.range().upper, rect.left(), rect.width(), x);
}

double TChartHelper::valueToXPixel(const QCustomPlot& chart, double v)
{
    const QCPAxis& axis = *chart.xAxis;
    const QRect rect = axis.axisRect()->rect();
    return valueToHorizontalPixel(axis.range().lower, axis.range().upper, rect.left(), rect.width(), v);
}

double TChartHelper::valueToYPixel(const QCustomPlot& chart, double v)
{
    const QCPAxis& axis = *chart.yAxis;
    const QCPAxisRect& rect = *axis.axisRect();
    // The pixel where the chart draws the axis maximum.
    const double top = rect.bottom() - rect.height();
    return valueToVerticalPixel(axis.range().lower, axis.range().upper, top, rect.height(), v);
}

bool isSelectAllKey(const QKeyEvent& event)
{
    // Matches only a first press of plain Ctrl+A; held-key repeats and added modifiers such as
    // Shift do not match.
    return event.type() == QEvent::KeyPress && event.key() == Qt::Key_A &&
           event.modifiers() == Qt::ControlModifier && !event.isAutoRepeat();
}

double horizontalPixelToValue(double min, double max, double s, double n, double x)
{
    if (n == 0)
        return notANumber;
    // For min 0, max 100, s 10 and n 200, x = 110 gives 0 + 100 * 100 / 200 = 50.
    return min + (x - s) * (max - min) / n;
}

double valueToHorizontalPixel(double min, double max, double s, double n, double v)
{
    if (max == min)
        return notANumber;
    // The inverse of horizontalPixelToValue: with the same numbers, v = 50 gives 50 * 200 / 100 +
    // 10 = 110.
    return (v - min) * n / (max - min) + s;
}

double valueToVerticalPixel(double min, double max, double s, double n, double v)
{
    if (max == min)
        return notANumber;
    // Flipped, because pixels grow downward: max maps to s and min maps to s + n.
    return (max - v) * n / (max - min) + s;
}

std::optional<TAxisSteps> steppedAxisRange(double lo, double hi, double minimumSpan, int tickCount)
{
    // A NaN or infinite end gives no range at all.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return std::nullopt;
    if (lo > hi)
        std::swap(lo, hi);
    // A span that is too short is widened about its centre: lo = hi = 5 with a minimum of 2 gives
    // 4..6.
    if (hi - lo < minimumSpan) {
        const double centre = (lo + hi) / 2;
        lo = centre - minimumSpan / 2;
        hi = centre + minimumSpan / 2;
    }
    const double span = hi - lo;
    // A point with no span and no minimum still gets a unit of room.
    const double step = span > 0 ? readableStep(span / std::max(tickCount, 1)) : 1;
    TAxisSteps steps;
    steps.step = step;
    // With lo 3, hi 47 and 5 ticks, the raw step is 8.8, which becomes 10; the bounds are
    // (ceil(0.3) - 1) * 10 = 0 and (floor(4.7) + 1) * 10 = 50. An end lying exactly on a tick gets
    // a full step of room beyond it.
    steps.lower = (std::ceil(stepsTo(lo, step)) - 1) * step;
    steps.upper = (std::floor(stepsTo(hi, step)) + 1) * step;
    return steps;
}

void applyAxisSteps(QCPAxis& axis, const TAxisSteps& steps)
{
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(steps.step);
    // With ssNone, the ticker keeps exactly this step however many ticks it gives.
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    axis.setTicker(ticker);
    axis.setRange(steps.lower, steps.upper);
}

QString timeAxisTitle(const TTimeRange& range)
{
    // For example, a time base string of "s" gives the title "Time (s)".
    return QStringLiteral("Time (") + qstr(range.timeBaseString()) + QStringLiteral(")");
}

} // namespace snv
