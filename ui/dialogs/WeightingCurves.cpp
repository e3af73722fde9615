/*
 * Samples a weighting's gain and exposure at the centre of every band from the lowest to the
 * highest, and from those samples decides whether the formula can be drawn.
 */
#include "ui/dialogs/WeightingCurves.h"

#include <cmath>

namespace snv {

TWeightingCurves weightingCurves(const TWeighting& weighting, const TThirdOctaveBands& bands)
{
    TWeightingCurves curves;
    const auto count = static_cast<std::size_t>(bands.bandsLength());
    curves.freqs.reserve(count);
    curves.gains.reserve(count);
    curves.exposures.reserve(count);
    for (int i = bands.minBandInd(); i <= bands.maxBandInd(); ++i) {
        const double f = bands.centreFreq(i);
        const double gain = weighting.weighting(f);
        const double exposure = weighting.exposure(f);
        // One non-finite value clears the flag for the whole curve. Sampling still goes on, so all
        // three vectors keep one entry per band.
        curves.computable = curves.computable && std::isfinite(gain) && std::isfinite(exposure);
        curves.freqs.push_back(f);
        curves.gains.push_back(gain);
        curves.exposures.push_back(exposure);
    }
    return curves;
}

bool formulaComputable(const TWeighting& weighting, const TThirdOctaveBands& bands)
{
    // Zero corners are refused before any sampling; the curves are computed here only to read
    // their flag.
    return weighting.f1 != 0 && weighting.f2 != 0 && weightingCurves(weighting, bands).computable;
}

} // namespace snv
