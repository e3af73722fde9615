#pragma once

#include "core/Percentile.h"
#include "core/WAVTypes.h"
#include "dsp/LeqLpkSEL.h"

#include <limits>
#include <vector>

namespace snv {

class TWeighting;

// The statistics of one recorder over a time selection.
struct TLevelsStatistics {
    TLeqLpkSEL average;                         // overall levels and band spectrum
    TPercentileResult percentiles{};            // of the unweighted period levels
    TPercentileResult percentilesWeighted{};    // of the weighted period levels
    std::vector<TPercentileResult> bandPercentiles; // per band, same order as average.spect
    TDateTimeDynArray eventTimes;
    // The exposure of the weighted band levels of the periods read, under
    // the weighting the statistics were worked out with.
    double weightedSEL = std::numeric_limits<double>::quiet_NaN();

    // Energy sum over the bands of one statistic under the weighting, at the
    // centre frequencies of average; NaN when no band contributes.
    double sumSpectPercentiles(TPercentile percentile, const TWeighting& weighting) const;

    // The overall level of the selection under the weighting the statistics
    // were worked out with: the energy mean over the periods read, those
    // that hold a value and are not excluded (the Leq, or the weighted Leq
    // of the periods' band sums).  It lies between the lowest and the highest
    // period level; it is the percentiles' Leq entry to rounding.  The level
    // the overview table and the exports show.
    double overallLevel(const TWeighting& weighting) const;
    // The exposure of the periods read under that weighting: SEL, or the
    // weighted SEL.
    double overallExposure(const TWeighting& weighting) const;
};

} // namespace snv
