#pragma once

// Independent evaluation of filters from their coefficients, for the tests.

#include "dsp/CascadeBiquadDef.h"
#include "dsp/FilterDef.h"

#include <cmath>
#include <complex>
#include <algorithm>
#include <numbers>
#include <vector>

namespace snv::test {

// c[0] + c[1] z^-1 + ... at z = e^{j 2 pi f / fs}.
inline std::complex<double> polyAtFrequency(const std::vector<double>& c, double f, double fs)
{
    const double w = 2.0 * std::numbers::pi * f / fs;
    std::complex<double> sum = 0.0;
    for (std::size_t k = 0; k < c.size(); ++k)
        sum += c[k] * std::exp(std::complex<double>(0.0, -w * static_cast<double>(k)));
    return sum;
}

inline double gainAt(const TFilterDef& def, double f, double fs)
{
    return std::abs(polyAtFrequency(def.b, f, fs) / polyAtFrequency(def.a, f, fs));
}

inline double gainAt(const TCascadeBiquadDef& def, double f, double fs)
{
    std::complex<double> h = 1.0;
    for (int s = 0; s < def.numBiquads; ++s) {
        const std::vector<double> b = {def.B[0][s], def.B[1][s], def.B[2][s]};
        const std::vector<double> a = {def.A[0][s], def.A[1][s], def.A[2][s]};
        h *= polyAtFrequency(b, f, fs) / polyAtFrequency(a, f, fs);
    }
    return std::abs(h);
}

inline double dB(double gain)
{
    return 20.0 * std::log10(gain);
}

// Roots of a[0] + a[1] z^-1 + ... + a[n] z^-n (those of a[0] z^n + ... + a[n])
// by the Durand-Kerner iteration in long doubles.
inline std::vector<std::complex<long double>> polesOf(const std::vector<double>& a)
{
    using C = std::complex<long double>;
    std::vector<long double> c(a.begin(), a.end());
    while (c.size() > 1 && c.back() == 0.0L)
        c.pop_back();
    const std::size_t n = c.size() - 1;
    const long double lead = c[0];
    for (long double& v : c)
        v /= lead;
    auto p = [&](C z) {
        C sum = 1.0L;
        for (std::size_t k = 1; k <= n; ++k)
            sum = sum * z + c[k];
        return sum;
    };
    std::vector<C> r(n);
    C seed(0.4L, 0.9L);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = std::pow(seed, static_cast<long double>(i));
    for (int iter = 0; iter < 5000; ++iter) {
        long double change = 0;
        for (std::size_t i = 0; i < n; ++i) {
            C den = 1.0L;
            for (std::size_t j = 0; j < n; ++j)
                if (j != i)
                    den *= r[i] - r[j];
            const C step = p(r[i]) / den;
            r[i] -= step;
            change = std::max(change, std::abs(step));
        }
        if (change < 1e-18L)
            break;
    }
    return r;
}

inline bool allRootsInsideUnitCircle(const std::vector<double>& a)
{
    if (a.empty() || a[0] == 0.0)
        return false;
    for (const auto& pole : polesOf(a))
        if (!(std::abs(pole) < 1.0L))
            return false;
    return true;
}

// Butterworth of order n with bilinear pre-warping: |H|^2 = 1 / (1 + r^(2n)),
// r = tan(pi f / fs) / tan(pi fc / fs) for the low-pass, 1/r for the high-pass.
inline double butterworthGain(double f, double fc, double fs, int order, bool highPass)
{
    double r = std::tan(std::numbers::pi * f / fs) / std::tan(std::numbers::pi * fc / fs);
    if (highPass)
        r = 1.0 / r;
    return 1.0 / std::sqrt(1.0 + std::pow(r, 2.0 * order));
}

// Plain direct form I of one cascade, stage after stage over the whole signal.
inline std::vector<double> referenceCascade(const TCascadeBiquadDef& def, std::vector<double> x)
{
    for (int s = 0; s < def.numBiquads; ++s) {
        std::vector<double> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            double acc = def.B[0][s] * x[i];
            if (i >= 1)
                acc += def.B[1][s] * x[i - 1] - def.A[1][s] * y[i - 1];
            if (i >= 2)
                acc += def.B[2][s] * x[i - 2] - def.A[2][s] * y[i - 2];
            y[i] = acc / def.A[0][s];
        }
        x = std::move(y);
    }
    return x;
}

} // namespace snv::test
