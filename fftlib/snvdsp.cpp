#define SNV_DSP_BUILDING
#include "fftlib/snvdsp.h"

#include <cmath>
#include <cstring>

#include <fftw3.h>

namespace {

// The one prepared transform.
struct Plan {
    std::int32_t length = 0;
    double scale = 1.0;
    fftw_plan plan = nullptr;
    double* input = nullptr;        // aligned copy of the caller's samples
    fftw_complex* output = nullptr; // length/2 + 1 bins
};

Plan g_plan;

bool isPowerOfTwo(std::int32_t len)
{
    std::uint32_t v = static_cast<std::uint32_t>(len) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1 == static_cast<std::uint32_t>(len);
}

bool scaleForFlag(std::int32_t flag, std::int32_t len, double& scale)
{
    switch (flag) {
    case snvFFTDivFwdByN: scale = 1.0 / len; return true;
    case snvFFTDivBySqrtN: scale = 1.0 / std::sqrt(static_cast<double>(len)); return true;
    case snvFFTDivInvByN:
    case snvFFTNoDivByAny: scale = 1.0; return true;
    default: return false;
    }
}

void releasePlan()
{
    if (g_plan.plan)
        fftw_destroy_plan(g_plan.plan);
    fftw_free(g_plan.input);
    fftw_free(g_plan.output);
    g_plan.plan = nullptr;
    g_plan.input = nullptr;
    g_plan.output = nullptr;
}

} // namespace

SNV_DSP_EXPORT std::int32_t snvFFTInitAlloc(std::int32_t len, std::int32_t flag)
{
    if (len < 1)
        return snvStsBadArg;
    if (!isPowerOfTwo(len))
        return snvStsNotPowerOfTwo;
    double scale = 1.0;
    if (!scaleForFlag(flag, len, scale))
        return snvStsFlagErr;

    // A plan still held is released rather than leaked.
    releasePlan();
    g_plan.length = len;
    g_plan.scale = scale;
    const auto n = static_cast<std::size_t>(len);
    g_plan.input = fftw_alloc_real(n);
    g_plan.output = fftw_alloc_complex(n / 2 + 1);
    if (!g_plan.input || !g_plan.output) {
        releasePlan();
        return snvStsMemAllocErr;
    }
    g_plan.plan = fftw_plan_dft_r2c_1d(len, g_plan.input, g_plan.output, FFTW_MEASURE);
    if (!g_plan.plan) {
        releasePlan();
        return snvStsMemAllocErr;
    }
    return snvStsNoErr;
}

SNV_DSP_EXPORT std::int32_t snvFFTFwdReal(const double* src, void* dst)
{
    if (!src || !dst)
        return snvStsBadArg;
    if (!g_plan.plan)
        return snvStsNullPtrErr;

    const auto n = static_cast<std::size_t>(g_plan.length);
    std::memcpy(g_plan.input, src, n * sizeof(double));
    fftw_execute(g_plan.plan);

    auto* out = static_cast<double*>(dst);
    const double s = g_plan.scale;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        out[2 * k] = g_plan.output[k][0] * s;
        out[2 * k + 1] = g_plan.output[k][1] * s;
    }
    // The upper half of a real signal's spectrum mirrors the lower half.
    for (std::size_t k = n / 2 + 1; k < n; ++k) {
        out[2 * k] = out[2 * (n - k)];
        out[2 * k + 1] = -out[2 * (n - k) + 1];
    }
    return snvStsNoErr;
}

SNV_DSP_EXPORT std::int32_t snvFFTFree()
{
    releasePlan();
    return snvStsNoErr;
}
