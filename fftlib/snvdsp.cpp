#define SNV_DSP_BUILDING
#include "fftlib/snvdsp.h"

#include "fftlib/FFTWisdom.inc"
#include "fftlib/PlannerFlags.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// FFTW's planner keeps global tables: making and destroying plans must not
// overlap.  Running a plan may overlap anything.  The lock is process-wide
// because the resource it guards is.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The carried wisdom goes into FFTW's tables before the first plan, once per
// process; the caller holds the planner's lock.  Wisdom of another FFTW
// release is refused as a whole, and then every plan is an estimated one.
void importCarriedWisdom()
{
    static const bool imported = fftw_import_wisdom_from_string(snv::carriedWisdom) != 0;
    (void)imported;
}

// The plan from the carried wisdom where it holds one that this processor
// runs, else the estimated one.  The caller holds the planner's lock.
fftw_plan makePlan(std::int32_t len, double* input, fftw_complex* output)
{
    importCarriedWisdom();
    if (fftw_plan plan = fftw_plan_dft_r2c_1d(len, input, output, snv::fftwWisdomPlannerFlags))
        return plan;
    return fftw_plan_dft_r2c_1d(len, input, output, snv::fftwPlannerFlags);
}

// The prepared transform of the calling thread.  Each thread has its own, so
// threads set up, transform and release without waiting for each other; the
// library's functions name no transform, so the thread is what selects it.
// FFTW's real-to-complex plan computes bins 0 to N/2; the library mirrors the
// rest, unless only the half spectrum is asked for.  Both plans run from one
// array into another (FFTW's out-of-place transforms are the faster); a
// caller's arrays that the plan cannot use go through the plan's own.
struct Plan {
    std::int32_t length = 0;
    double scale = 1.0;
    bool halfSpectrum = false;
    fftw_plan plan = nullptr;
    double* input = nullptr;        // N doubles, for callers whose buffers the plan cannot use
    fftw_complex* output = nullptr; // N/2 + 1 bins, likewise

    Plan() = default;
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan() { release(); }

    void release()
    {
        if (plan) {
            std::lock_guard lock(plannerMutex());
            fftw_destroy_plan(plan);
        }
        if (static_cast<void*>(output) != static_cast<void*>(input))
            fftw_free(output);
        fftw_free(input);
        plan = nullptr;
        input = nullptr;
        output = nullptr;
        halfSpectrum = false;
    }
};

thread_local Plan g_plan;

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

void releasePlan() { g_plan.release(); }

bool overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes)
{
    const auto a0 = reinterpret_cast<std::uintptr_t>(a);
    const auto b0 = reinterpret_cast<std::uintptr_t>(b);
    return a0 < b0 + bBytes && b0 < a0 + aBytes;
}

// FFTW runs a plan on other arrays only when they have the alignment of the
// arrays it was planned with; the transform is out of place, so they must not
// overlap either.  Then the result is the same as through the plan's own
// buffers, without copying the input in and the bins out.
// dstDoubles: what the caller's dst holds.
bool planRunsOn(const double* src, double* dst, std::size_t n, std::size_t dstDoubles)
{
    return fftw_alignment_of(const_cast<double*>(src)) == fftw_alignment_of(g_plan.input)
        && fftw_alignment_of(dst) == fftw_alignment_of(g_plan.output[0])
        && !overlaps(src, n * sizeof(double), dst, dstDoubles * sizeof(double));
}

// Doubles of bins 0..N/2 as (re, im) pairs.
std::size_t halfSpectrumDoubles(std::size_t n) { return 2 * (n / 2 + 1); }

// Writes bins 0..N/2 of the transform of src to dst as (re, im) pairs, src
// and dst anywhere (dst may be src itself, or overlap it).
void transformHalf(const double* src, double* dst, std::size_t n)
{
    if (planRunsOn(src, dst, n, halfSpectrumDoubles(n))) {
        fftw_execute_dft_r2c(g_plan.plan, const_cast<double*>(src), reinterpret_cast<fftw_complex*>(dst));
        return;
    }
    std::memmove(g_plan.input, src, n * sizeof(double));
    if (fftw_alignment_of(dst) == fftw_alignment_of(g_plan.output[0])) {
        fftw_execute_dft_r2c(g_plan.plan, g_plan.input, reinterpret_cast<fftw_complex*>(dst));
        return;
    }
    fftw_execute(g_plan.plan);
    std::memcpy(dst, g_plan.output, halfSpectrumDoubles(n) * sizeof(double));
}

// Writes bins 0..N/2 of the transform of src to dst as (re, im) pairs.
void transformLowerHalf(const double* src, double* dst, std::size_t n)
{
    if (planRunsOn(src, dst, n, 2 * n)) {
        fftw_execute_dft_r2c(g_plan.plan, const_cast<double*>(src),
                             reinterpret_cast<fftw_complex*>(dst));
        return;
    }
    std::memcpy(g_plan.input, src, n * sizeof(double));
    fftw_execute(g_plan.plan);
    std::memcpy(dst, g_plan.output, (n / 2 + 1) * sizeof(fftw_complex));
}

// One (re, im) bin as a two-lane vector, so that a bin is moved with one load
// and one store; unaligned access is allowed for callers' arrays.
typedef double Bin __attribute__((vector_size(16), aligned(8), may_alias));
typedef std::int64_t BinBits __attribute__((vector_size(16)));

// The upper half of a real signal's spectrum is the conjugate mirror of the
// lower half: X[N - k] = conj(X[k]).
void mirrorUpperHalf(double* dst, std::size_t n)
{
    if (n < 4)
        return;
    const std::size_t count = n / 2 - 1; // bins N/2 + 1 .. N - 1
    const Bin* __restrict lower = reinterpret_cast<const Bin*>(dst) + 1;
    Bin* __restrict upper = reinterpret_cast<Bin*>(dst) + n / 2 + 1;
    const BinBits imaginarySign = {0, INT64_MIN};
    for (std::size_t j = 0; j < count; ++j)
        upper[j] = reinterpret_cast<Bin>(reinterpret_cast<BinBits>(lower[count - 1 - j]) ^ imaginarySign);
}

} // namespace

SNV_DSP_EXPORT std::int32_t snvFFTInitAlloc(std::int32_t len, std::int32_t flag)
{
    // A new set-up replaces the old one, also when it fails: a plan of another
    // length must not survive to run over buffers sized for this one.
    releasePlan();
    if (len < 1)
        return snvStsBadArg;
    if (!isPowerOfTwo(len))
        return snvStsNotPowerOfTwo;
    double scale = 1.0;
    const bool halfSpectrum = (flag & snvFFTHalfSpectrum) != 0;
    if (!scaleForFlag(flag & ~snvFFTHalfSpectrum, len, scale))
        return snvStsFlagErr;

    g_plan.length = len;
    g_plan.scale = scale;
    g_plan.halfSpectrum = halfSpectrum;
    const auto n = static_cast<std::size_t>(len);
    g_plan.input = fftw_alloc_real(n);
    g_plan.output = fftw_alloc_complex(n / 2 + 1);
    if (g_plan.input && g_plan.output) {
        std::lock_guard lock(plannerMutex());
        g_plan.plan = makePlan(len, g_plan.input, g_plan.output);
    }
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
    auto* out = static_cast<double*>(dst);
    if (g_plan.halfSpectrum)
        transformHalf(src, out, n);
    else
        transformLowerHalf(src, out, n);
    if (g_plan.scale != 1.0) {
        const std::size_t lowerHalfDoubles = halfSpectrumDoubles(n);
        for (std::size_t i = 0; i < lowerHalfDoubles; ++i)
            out[i] *= g_plan.scale;
    }
    if (!g_plan.halfSpectrum)
        mirrorUpperHalf(out, n);
    return snvStsNoErr;
}

SNV_DSP_EXPORT std::int32_t snvFFTFree()
{
    releasePlan();
    return snvStsNoErr;
}
