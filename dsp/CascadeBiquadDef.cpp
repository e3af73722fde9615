#include "dsp/CascadeBiquadDef.h"

#include <stdexcept>

namespace snv {

TCascadeBiquadDef::TCascadeBiquadDef(int biquadNum)
{
    if (biquadNum < 0)
        throw std::invalid_argument("A filter cascade cannot have a negative number of stages.");
    const auto n = static_cast<std::size_t>(biquadNum);
    B.assign(3, TEVect(n, 0.0));
    A.assign(3, TEVect(n, 0.0));
    oneOverA0.assign(n, 0.0);
    numBiquads = biquadNum;
}

void TCascadeBiquadDef::setup()
{
    oneOverA0.resize(static_cast<std::size_t>(numBiquads));
    for (std::int32_t s = 0; s < numBiquads; ++s)
        oneOverA0[s] = 1.0 / A[0][s];
    hiA = 2;
    hiB = 2;
}

void TCascadeBiquadDef::normalise()
{
    for (std::int32_t s = 0; s < numBiquads; ++s) {
        const double a0 = A[0][s];
        A[1][s] /= a0;
        A[2][s] /= a0;
        B[0][s] /= a0;
        B[1][s] /= a0;
        B[2][s] /= a0;
        A[0][s] = 1.0;
    }
}

} // namespace snv
