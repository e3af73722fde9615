#pragma once

#include "dsp/FilterDef.h"

#include <cstdint>
#include <vector>

namespace snv {

// A cascade of second-order sections (stages); samples pass stage 0 first.
// Stage s: H_s(z) = (B[0][s] + B[1][s] z^-1 + B[2][s] z^-2) / (A[0][s] + A[1][s] z^-1 + A[2][s] z^-2).
class TCascadeBiquadDef {
public:
    // No stages, empty arrays.
    TCascadeBiquadDef() = default;
    // 3 x biquadNum zeros in B and A.  Throws std::invalid_argument when negative.
    explicit TCascadeBiquadDef(int biquadNum);

    TEMatrix B;  // B[k][s]: coefficient k of stage s
    TEMatrix A;
    std::vector<double> oneOverA0;  // 1 / A[0][s], set by setup
    std::int32_t hiA = 0;
    std::int32_t hiB = 0;
    std::int32_t numBiquads = 0;

    static int taps() { return 3; }
    void setup();
    // Divides every stage's coefficients by its A[0][s], then sets A[0][s] := 1.
    void normalise();
};

} // namespace snv
