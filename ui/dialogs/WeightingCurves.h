#pragma once

#include "core/ThirdOctaveBands.h"
#include "dsp/Weighting.h"

#include <vector>

namespace snv {

// A weighting's gain W(f) and exposure function E(f), dB, at the exact centre
// of every band of a band set, lowest band first: what the weighting editor
// draws, one point per band.
struct TWeightingCurves {
    std::vector<double> freqs;
    std::vector<double> gains;
    std::vector<double> exposures;
    // False when any value is not a finite number (a division by zero, the
    // logarithm of a negative number, an overflow).
    bool computable = true;
};

TWeightingCurves weightingCurves(const TWeighting& weighting, const TThirdOctaveBands& bands);

// The marine-mammal formula can be drawn: both corners are set (f1 and f2 not
// 0) and W and E are finite numbers at every band centre.
bool formulaComputable(const TWeighting& weighting, const TThirdOctaveBands& bands);

} // namespace snv
