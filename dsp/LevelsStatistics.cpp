#include "dsp/LevelsStatistics.h"

#include "dsp/LeqLpkBandSum.h"
#include "dsp/Weighting.h"

#include <cmath>
#include <limits>

namespace snv {

double TLevelsStatistics::sumSpectPercentiles(TPercentile percentile,
                                              const TWeighting& weighting) const
{
    const auto column = static_cast<std::size_t>(ord(percentile));
    const double sum = weightedEnergySum(
        bandPercentiles.size(), [&](std::size_t i) { return bandPercentiles[i][column]; },
        [&](std::size_t i) { return average.centreFreqs(static_cast<int>(i)); }, weighting);
    return sum == 0 ? std::numeric_limits<double>::quiet_NaN() : 10.0 * std::log10(sum);
}

double TLevelsStatistics::overallLevel(const TWeighting& weighting) const
{
    return weighting.linear ? average.Leq : average.LeqWeighted;
}

double TLevelsStatistics::overallExposure(const TWeighting& weighting) const
{
    return weighting.linear ? average.SEL : weightedSEL;
}

} // namespace snv
