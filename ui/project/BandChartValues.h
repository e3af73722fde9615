#pragma once

#include "core/ThirdOctaveBands.h"
#include "dsp/LevelsStatistics.h"

#include <string>
#include <vector>

namespace snv {

class TWeighting;

// The statistic the band chart shows: a percentile of the period levels
// (ordinal 0 is the RMS level of the selection) or the exposure level.
struct TBandStatistic {
    bool sel = false;
    int percentileOrdinal = 0;
};

// One bar of a recorder's series: at x = band index, the level with the
// weighting's gain, labelled with the band's nominal frequency.
struct TBandBar {
    int band = 0;
    double level = 0;
    std::string label;
};

// A band's nominal frequency in Hz, written whole ("12.5", "1000", "1250",
// "200000"): the band chart's labels and the band tables' headers.
std::string bandFrequencyText(const TThirdOctaveBands& bands, int band, char decimalSeparator);

// The raw band values of the statistic, band 0 first (NaN where missing).
std::vector<double> bandStatisticValues(const TLevelsStatistics& stats, TBandStatistic statistic);
// The bars of one recorder.  A missing band takes, when there is more than
// one band, the second band's value (first band), the one before (last band)
// or the mean of its raw neighbours; it is left out when that is missing too.
std::vector<TBandBar> bandBars(const TLevelsStatistics& stats, TBandStatistic statistic,
                               const TThirdOctaveBands& bands, const TWeighting& weighting, char decimalSeparator);
// The level axis's maximum: the larger of current and each present band SEL
// level + 5 + the gain, rounded to the nearest multiple of 10 (halves to even).
double bandAxisMaximum(double current, const TLevelsStatistics& stats, const TThirdOctaveBands& bands,
                       const TWeighting& weighting);
// No element holds a band level that is a number (also for no element).
bool noBandData(const std::vector<TLevelsStatistics>& stats);

} // namespace snv
