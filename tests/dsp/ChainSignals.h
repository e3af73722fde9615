#pragma once

// Signals and helpers shared by the tests of the block forms of filter chains.

#include "dsp/CascadeBiquadDef.h"
#include "dsp/BiquadKernel.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace snv::test {

// Noise with a DC offset and a slow swing, as a recording gives them.
inline std::vector<double> noiseWithOffset(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, 0.3);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 0.05 + dist(gen) + 0.2 * std::sin(0.001 * static_cast<double>(i));
    return x;
}

inline std::vector<detail::TBiquadCoeffs> coeffsOf(const TCascadeBiquadDef& def)
{
    std::vector<detail::TBiquadCoeffs> c;
    for (int s = 0; s < def.numBiquads; ++s)
        c.push_back({def.B[0][s], def.B[1][s], def.B[2][s], def.A[1][s], def.A[2][s]});
    return c;
}

inline double rms(const std::vector<double>& x)
{
    double s = 0;
    for (double v : x)
        s += v * v;
    return std::sqrt(s / static_cast<double>(x.size()));
}

} // namespace snv::test
