#include "dsp/SampleKernels.h"

#include "dsp/BlockKernels.h"

#include <cmath>
#include <cstring>

namespace snv::detail {

namespace {

void decodeInt24(const std::uint8_t* raw, std::size_t frames, double scale, double* out)
{
    for (std::size_t i = 0; i < frames; ++i) {
        std::uint32_t word;
        std::memcpy(&word, raw + 3 * i, sizeof word);
        out[i] = (static_cast<std::int32_t>(word << 8) >> 8) * scale;
    }
}

void decodeInt16(const std::int16_t* raw, std::size_t frames, double scale, double* out)
{
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = raw[i] * scale;
}

// Four lanes, so the sums run side by side; with a window, the windowed
// samples are written in the same pass.
template <bool windowing>
void energyPeakWindowed(const double* x, std::size_t n, double& energy, double& peak, const double* w,
                        double* windowed)
{
    double e0 = 0, e1 = 0, e2 = 0, e3 = 0;
    double p0 = peak, p1 = peak, p2 = peak, p3 = peak;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        e0 += x[i] * x[i];
        e1 += x[i + 1] * x[i + 1];
        e2 += x[i + 2] * x[i + 2];
        e3 += x[i + 3] * x[i + 3];
        const double a0 = std::fabs(x[i]), a1 = std::fabs(x[i + 1]);
        const double a2 = std::fabs(x[i + 2]), a3 = std::fabs(x[i + 3]);
        p0 = a0 > p0 ? a0 : p0;
        p1 = a1 > p1 ? a1 : p1;
        p2 = a2 > p2 ? a2 : p2;
        p3 = a3 > p3 ? a3 : p3;
        if constexpr (windowing)
            for (std::size_t k = i; k < i + 4; ++k)
                windowed[k] = x[k] * w[k];
    }
    for (; i < n; ++i) {
        e0 += x[i] * x[i];
        const double a = std::fabs(x[i]);
        p0 = a > p0 ? a : p0;
        if constexpr (windowing)
            windowed[i] = x[i] * w[i];
    }
    energy += (e0 + e1) + (e2 + e3);
    const double p01 = p1 > p0 ? p1 : p0;
    const double p23 = p3 > p2 ? p3 : p2;
    peak = p23 > p01 ? p23 : p01;
}

void energyAndPeak(const double* x, std::size_t n, double& energy, double& peak)
{
    energyPeakWindowed<false>(x, n, energy, peak, nullptr, nullptr);
}

void energyPeakAndWindow(const double* x, std::size_t n, double& energy, double& peak, const double* w,
                         double* windowed)
{
    energyPeakWindowed<true>(x, n, energy, peak, w, windowed);
}

void multiply(const double* x, const double* w, double* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = x[i] * w[i];
}

double sumMagSquared(const double* bins, std::size_t n)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t k = 0;
    for (; k + 2 <= n; k += 2) {
        s0 += bins[2 * k] * bins[2 * k];
        s1 += bins[2 * k + 1] * bins[2 * k + 1];
        s2 += bins[2 * k + 2] * bins[2 * k + 2];
        s3 += bins[2 * k + 3] * bins[2 * k + 3];
    }
    if (k < n) {
        s0 += bins[2 * k] * bins[2 * k];
        s1 += bins[2 * k + 1] * bins[2 * k + 1];
    }
    return (s0 + s1) + (s2 + s3);
}

} // namespace

const TSampleKernels& sampleKernelsGeneric()
{
    static const TSampleKernels kernels{decodeInt24,         decodeInt16, energyAndPeak, energyPeakAndWindow,
                                        multiply,            sumMagSquared};
    return kernels;
}

const TSampleKernels& sampleKernels()
{
    static const TSampleKernels& chosen = processorHasAvx2Fma() ? sampleKernelsAvx2() : sampleKernelsGeneric();
    return chosen;
}

} // namespace snv::detail
