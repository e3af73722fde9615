#pragma once

#include "core/Percentile.h"
#include "core/ThirdOctaveBands.h"
#include "core/WrappedBool.h"
#include "dsp/LeqLpkSEL.h"
#include "dsp/Weighting.h"
#include "recordings/PeriodLevels.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace snv {

// How often the weighted band levels fall into each 1 dB step: bin j covers
// lo + j <= level < lo + j + 1, from the floor of the lowest level up to the
// bin holding the highest, and each cell is the share of all values of all
// bands.
struct TBandDensity {
    int lo = 0;
    int binCount = 0;
    int bandCount = 0;
    std::vector<double> density; // [band * binCount + bin]
    double maxDensity = 0;

    bool empty() const { return density.empty(); }
    double at(int band, int bin) const { return density[static_cast<std::size_t>(band) * binCount + bin]; }
};

// The statistics of every band of one recorder over the periods of a
// selection, levels weighted.  A band without levels has every statistic NaN.
struct TBandStatistics {
    std::vector<TPercentileResult> bands;
    std::vector<std::size_t> counts; // levels per band
    double minLev = std::numeric_limits<double>::quiet_NaN(); // lowest MinLeq of the bands
    double maxLev = std::numeric_limits<double>::quiet_NaN(); // highest MaxLeq
    TBandDensity density;

    bool hasLevels() const { return !std::isnan(minLev) && !std::isnan(maxLev); }
};

// The weighting's gain, dB, at the exact centre of each of the bands.
std::vector<double> bandWeights(const TThirdOctaveBands& bands, const TWeighting& weighting);

// Statistics and density of the levels of band b + weights[b] of every period
// for the bands b < weights.size().  Levels that are NaN or infinite are
// missing.  Every statistic equals what TDoubleList::percentiles gives for the
// band's list of levels (Leq to rounding).  The periods are shared out
// between up to maxWorkers threads (0: one per processor).  Levels outside
// -500 ... 500 dB give statistics but no density.  Once cancel is set the
// computation stops within a few thousand periods and returns no levels.
TBandStatistics computeBandStatistics(const TPeriodLevels& periods, std::span<const double> weights,
                                      unsigned maxWorkers = 0, const TWrappedBool* cancel = nullptr);

} // namespace snv
