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
};

} // namespace snv
