#pragma once

// Signals and helpers shared by the tests of the block forms of filter chains.

#include "dsp/CascadeBiquadDef.h"
#include "dsp/BiquadKernel.h"
#include "dsp/BlockKernels.h"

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

// The kernels this processor runs: the plain one, and the AVX2 and AVX-512
// ones where it has them.
template <class Kernel>
std::vector<Kernel> runnableKernels(Kernel generic, Kernel avx2, Kernel avx512)
{
    std::vector<Kernel> k{generic};
    if (detail::processorHasAvx2Fma())
        k.push_back(avx2);
    if (detail::processorHasAvx512Fma())
        k.push_back(avx512);
    return k;
}

inline std::vector<detail::TBiquadCoeffs> coeffsOf(const TCascadeBiquadDef& def)
{
    std::vector<detail::TBiquadCoeffs> c;
    for (int s = 0; s < def.numBiquads; ++s)
        c.push_back({def.B[0][s], def.B[1][s], def.B[2][s], def.A[1][s], def.A[2][s]});
    return c;
}

// Sections in series, each a direct form run sample after sample in extended
// precision: far less rounding than any double evaluation.  The first
// section takes `before` as the input before the first (the DC blocker starts from
// the first sample); the others start from rest.
inline std::vector<long double> extendedRecursion(const std::vector<detail::TBiquadCoeffs>& sections,
                                                  const std::vector<double>& x, double before)
{
    std::vector<long double> y(x.begin(), x.end());
    long double xPrev = before;
    for (const detail::TBiquadCoeffs& c : sections) {
        long double x1 = xPrev, x2 = 0, y1 = 0, y2 = 0;
        for (long double& v : y) {
            const long double out = static_cast<long double>(c.b0) * v + static_cast<long double>(c.b1) * x1 +
                                    static_cast<long double>(c.b2) * x2 - static_cast<long double>(c.a1) * y1 -
                                    static_cast<long double>(c.a2) * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
        xPrev = 0;
    }
    return y;
}

inline double rms(const std::vector<double>& x)
{
    double s = 0;
    for (double v : x)
        s += v * v;
    return std::sqrt(s / static_cast<double>(x.size()));
}

} // namespace snv::test
