#pragma once

#include "core/TimeRange.h"

#include <qcustomplot.h>

#include <optional>

namespace snv {

// The house look of charts and series, and conversions between pixels and
// axis values.  The bottom axis of a time chart holds the program's
// date-times (days since 1899-12-30).  None of these keeps state of its own.

struct TBarSeriesHelper {
    // Removes all bars and gives the series the house look: bars 80 % of the
    // slot of unit-spaced keys.
    static void setStyle(QCPBars& series);
};

struct TLineSeriesHelper {
    // House pens; the points stay.
    static void setStyle(QCPGraph& series);
};

struct TFastLineSeriesHelper {
    static void setStyle(QCPGraph& series);
    // Removes all points, applies setStyle, then draws the line in the hover colour.
    static void setAltStyle(QCPGraph& series);
};

struct TChartHelper {
    static void setStyle(QCustomPlot& chart);
    // setStyle without axis lines and frame.
    static void setStyleNoAxes(QCustomPlot& chart);
    // The legend at the right of the chart, the plot shrinking to make room.
    static void setLegendStyle(QCustomPlot& chart);

    // Bottom-axis labels and title from the axis's current range, the labels
    // in the given locale: call it after (or again after) changing the range.
    static void setTimeAxisFormat(QCustomPlot& chart, const TFormatSettings& format);
    static TTimeRange bottomAxisTimeRange(const QCustomPlot& chart);

    // NaN when the axis has no length yet (before the chart is laid out) or
    // its range has no length; a NaN input gives NaN.
    static double xPixelToValue(const QCustomPlot& chart, double x);
    static double valueToXPixel(const QCustomPlot& chart, double v);
    static double valueToYPixel(const QCustomPlot& chart, double v);
};

// Ctrl+A going down, which selects the span shown on the time charts; the
// repeats of a held key are no new press.
bool isSelectAllKey(const QKeyEvent& event);

// The arithmetic of the conversions: an axis from min to max drawn over n
// pixels from pixel s (the left end of a horizontal axis, the top end of a
// vertical one, where max is drawn).
double horizontalPixelToValue(double min, double max, double s, double n, double x);
double valueToHorizontalPixel(double min, double max, double s, double n, double v);
double valueToVerticalPixel(double min, double max, double s, double n, double v);

// A value axis that leaves room around its data: ends on whole multiples of
// a readable step (1, 2 or 5 times a power of ten, about tickCount steps over
// the span), each end the next multiple beyond the data's, so no trace lies
// on the plot's edge and a labelled tick stands above and below it.  Data
// narrower than minimumSpan is first widened to it around its centre, so a
// steady level is drawn flat rather than as magnified noise.
struct TAxisSteps {
    double lower = 0;
    double upper = 0;
    double step = 0;
};
// nullopt when either end is not a finite number.
std::optional<TAxisSteps> steppedAxisRange(double lo, double hi, double minimumSpan, int tickCount = 5);
// Sets the axis to the range, labelled at every step.
void applyAxisSteps(QCPAxis& axis, const TAxisSteps& steps);

// "Time (" + pattern + ")", the title of a time axis.
QString timeAxisTitle(const TTimeRange& range);

} // namespace snv
