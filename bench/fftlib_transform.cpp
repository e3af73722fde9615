// The library's forward transform against the same FFTW real-to-complex plan
// called directly, on the same data, for the lengths the program uses.  The
// library writes all N bins where FFTW writes N/2 + 1; the third case adds a
// plain conjugate mirror to the direct call, the least the library's output
// costs.

#include "fftlib/FFTWisdom.inc"
#include "fftlib/PlannerFlags.h"
#include "fftlib/snvdsp.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<double> testSignal(std::int32_t n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (auto& v : x) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        v = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
    }
    return x;
}

void libraryTransform(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const std::vector<double> src = testSignal(n);
    std::vector<double> dst(2 * src.size()); // n interleaved (re, im) pairs
    if (snvFFTInitAlloc(n, snvFFTNoDivByAny) != snvStsNoErr) {
        state.SkipWithError("snvFFTInitAlloc failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(snvFFTFwdReal(src.data(), dst.data()));
        benchmark::ClobberMemory();
    }
    snvFFTFree();
}

// A plan made as the library makes its own (from the wisdom it carries,
// else by estimate), run on the caller's arrays.
fftw_plan planAsTheLibrary(std::int32_t n, double* in, fftw_complex* out)
{
    fftw_import_wisdom_from_string(snv::carriedWisdom);
    if (fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, snv::fftwWisdomPlannerFlags))
        return plan;
    return fftw_plan_dft_r2c_1d(n, in, out, snv::fftwPlannerFlags);
}

class DirectPlan {
public:
    explicit DirectPlan(std::int32_t n)
        : in_(fftw_alloc_real(static_cast<std::size_t>(n)))
        , out_(fftw_alloc_complex(static_cast<std::size_t>(n) / 2 + 1))
        , plan_(planAsTheLibrary(n, in_, out_))
    {
    }
    ~DirectPlan()
    {
        fftw_destroy_plan(plan_);
        fftw_free(in_);
        fftw_free(out_);
    }
    DirectPlan(const DirectPlan&) = delete;
    DirectPlan& operator=(const DirectPlan&) = delete;

    void run(const std::vector<double>& src, std::vector<double>& dst) const
    {
        fftw_execute_dft_r2c(plan_, const_cast<double*>(src.data()),
                             reinterpret_cast<fftw_complex*>(dst.data()));
    }

private:
    double* in_;
    fftw_complex* out_;
    fftw_plan plan_;
};

void directFFTW(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const std::vector<double> src = testSignal(n);
    std::vector<double> dst(2 * src.size());
    const DirectPlan plan(n);
    for (auto _ : state) {
        plan.run(src, dst);
        benchmark::ClobberMemory();
    }
}

void directFFTWWithMirror(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const std::vector<double> src = testSignal(n);
    std::vector<double> dst(2 * src.size());
    const DirectPlan plan(n);
    for (auto _ : state) {
        plan.run(src, dst);
        for (std::int32_t k = n / 2 + 1; k < n; ++k) {
            dst[2 * k] = dst[2 * (n - k)];
            dst[2 * k + 1] = -dst[2 * (n - k) + 1];
        }
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(libraryTransform)->RangeMultiplier(2)->Range(1024, 32768);
BENCHMARK(directFFTW)->RangeMultiplier(2)->Range(1024, 32768);
BENCHMARK(directFFTWWithMirror)->RangeMultiplier(2)->Range(1024, 32768);
