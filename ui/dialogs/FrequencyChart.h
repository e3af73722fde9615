#pragma once

#include "core/Medium.h"

#include <QString>

#include <span>
#include <utility>

class QCPGraph;
class QCustomPlot;

namespace snv {

// A chart of values in dB over frequency: the house look, a logarithmic
// frequency axis labelled in Hz ("Frequency (Hz)"), a dB axis
// ("Amplitude (dB)"), no legend, and a title above the plot when it is given.
void setFrequencyChartStyle(QCustomPlot& chart, const QString& title);
// A series of one cross per point, in the series colour.
QCPGraph* addCrossSeries(QCustomPlot& chart);
// Crosses 7 pixels wide in air, 4 in water.
void setCrossSize(QCPGraph& series, TMedium medium);
int crossSize(TMedium medium);
// Fits both axes to the chart's points and draws it.
void fitFrequencyChart(QCustomPlot& chart);

// The dB axis's range for values: their span with at least 3 dB (or 5 % of
// the span) on either side, the NaN and infinite values left out; (-10, 10)
// when no value is finite.
std::pair<double, double> gainAxisRange(std::span<const double> values);
// The frequency axis's range for band centres: a sixth of an octave beyond
// the first and last; (10, 100000) when there are none.
std::pair<double, double> frequencyAxisRange(std::span<const double> freqs);

} // namespace snv
