#pragma once

#include "core/DateTime.h"

#include <optional>
#include <utility>
#include <vector>

namespace snv {

// The points of one level-chart series: a NaN value is a null point that
// breaks the line.
struct TLevelSeriesPoints {
    std::vector<double> keys;
    std::vector<double> values;

    std::size_t size() const { return keys.size(); }
    void reserve(std::size_t n);
};

// The lowest and highest level added to a recorder's series.
struct TLevelExtent {
    double lo = 2147483647.0;
    double hi = -2147483647.0;

    bool empty() const { return lo > hi; }
};

// Adds a level at x.  A missing level after a present one adds a null point
// at x; after a missing one it adds nothing.  prev becomes v.
void addLevelPoint(TLevelSeriesPoints& points, double x, double v, double& prev, TLevelExtent& extent);

// The RMS and peak series of one recorder from its level arrays (as the
// recorder hands them to the chart): the RMS series takes the weighted
// levels unless the weighting is linear.  Both widen extent, the peak levels
// also when the peak series is hidden.  firstPoint and lastPoint bound the
// indices taken, so that a long transfer can be done in slices.
struct TLevelChartSeries {
    TLevelSeriesPoints rms;
    TLevelSeriesPoints peak;
    double prevRms;
    double prevPeak;

    TLevelChartSeries();
};
void addLevelSlice(TLevelChartSeries& series, const std::vector<TDateTime>& times, const std::vector<double>& leqs,
                   const std::vector<double>& lpeaks, const std::vector<double>& leqWeighteds, bool linear,
                   std::size_t firstPoint, std::size_t lastPoint, TLevelExtent& extent);

// The envelope of a series for wide spans: per bucket of `bucket` points its
// lowest and highest level, in time order, and a null point where the bucket
// holds a gap, so that peaks and gaps survive the thinning.
TLevelSeriesPoints levelEnvelope(const TLevelSeriesPoints& points, std::size_t bucket);

// The series of one recorder of a project, made away from the window.
struct TRecorderLevels {
    std::size_t index = 0; // the recorder's place in the project
    TLevelChartSeries series;
    TLevelExtent extent;
};

// The level axis of a chart whose levels run from lo to hi: Floor(lo) and
// Ceil(hi) each rounded to the nearest multiple of 10 (halves to even), 5 dB
// beyond; nullopt when no level was seen.
std::optional<std::pair<double, double>> levelAxisRange(const TLevelExtent& extent);

} // namespace snv
