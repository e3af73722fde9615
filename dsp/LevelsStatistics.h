#pragma once

#include "core/Percentile.h"
#include "core/WAVTypes.h"
#include "dsp/LeqLpkSEL.h"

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

    // Energy sum over the bands of one statistic under the weighting, at the
    // centre frequencies of average; NaN when no band contributes.
    double sumSpectPercentiles(TPercentile percentile, const TWeighting& weighting) const;

    // The overall level of the selection under the weighting: its exposure
    // spread over the whole selection, every period counted in the averaging
    // time, excluded periods and periods without data too (the Leq, or the
    // energy sum of the weighted band levels).  The level the overview table
    // and the exports show; the Leq entry of the percentiles averages only
    // the periods with values.
    double overallLevel(const TWeighting& weighting) const;
};

} // namespace snv
