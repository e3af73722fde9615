#pragma once

#include "analysis/BandImage.h"
#include "analysis/BandStatistics.h"
#include "core/ColourMap.h"
#include "core/Medium.h"
#include "core/Percentile.h"
#include "core/ThirdOctaveBands.h"
#include "dsp/Weighting.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace snv {

// One line series of the band statistics chart.
struct TBandSeriesStyle {
    TPercentile statistic;
    TAlphaColor colour;
    TPenStyle penStyle;
    bool activeAtFirst;
};

// The eight percentile series in chart and legend order (L1, L5, L10, L50,
// L90, L95, L99, Leq), line width 2; the density series follows them.
extern const std::array<TBandSeriesStyle, 8> bandSeriesStyles;
inline constexpr int bandSeriesLineWidth = 2;
inline constexpr const char* bandDensitySeriesTitle = "Sample Density";
// Size of the back image the density bitmap is stretched to, and its opacity.
inline constexpr int bandBackImageWidth = 631;
inline constexpr int bandBackImageHeight = 405;
inline constexpr double bandDensityOpacity = 0.6;

// The series title: the statistic's name in the medium ("99%" or "L1").
std::string bandSeriesTitle(TPercentile statistic, TMedium medium);

struct TBandChartPoint {
    double x; // exact centre frequency of the band, Hz
    double y; // level, dB
};

// One point per band whose statistic is a number.
std::vector<TBandChartPoint> bandPercentilePoints(const TBandStatistics& stats, const TThirdOctaveBands& bands,
                                                  TPercentile statistic);

// "Frequency band statistics. (" id ") - " weighting label.
std::string bandStatisticsTitle(const std::string& recorderId, const TWeighting& weighting);
// "Sound Pressure Level (" unit ")".
std::string bandLevelAxisTitle(const TWeighting& weighting);

// The left axis: from the lowest level's floor, rounded to tens (halves to
// even), less 10 dB, to the highest level's ceiling rounded to tens plus
// 10 dB.  Empty without finite levels.
struct TBandLevelAxis {
    int bottom = 0;
    int top = 0;
    int range() const { return top - bottom; }
};
std::optional<TBandLevelAxis> bandLevelAxis(double minLev, double maxLev);

// The bottom axis's minimum and maximum offset, px, giving every band an
// equal slice of the plot: Round(631 / (2 * bands)); 0 without bands.
int bandAxisOffset(int bandCount);

// The density bitmap: two pixel columns per band and one pixel row per dB of
// the axis (top row = axis top), white where there is no density, each bin in
// the colour of its density over the largest.  Empty without a density or an
// axis.
TBandImage bandDensityImage(const TBandDensity& density, const TBandLevelAxis& axis, const TColourMap& map);

// The colour bar beside a plot area of the given height: 10 x h pixels,
// h = Ceil(plotHeight - 2), colour 1 at the top down to 1/h at the bottom.
// Empty when h < 1.
TBandImage bandColourBar(const TColourMap& map, double plotHeight);

// Where the colour bar goes: from 5 to 14 px right of the plot area's right
// edge, from 1 px below its top over the bar's height.
struct TBandRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
TBandRect bandColourBarBounds(double plotLeft, double plotTop, double plotWidth, double plotHeight);

} // namespace snv
