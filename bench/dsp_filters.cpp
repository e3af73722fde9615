// Throughput of the filters that run over every sample of a recording in the
// level computation, on chunks of 8192 samples (the FFT length at 96 kHz).

#include "dsp/BlockDecimator.h"
#include "dsp/BiquadKernel.h"
#include "dsp/BlockFilter.h"
#include "dsp/CascadeBiquadFilter.h"
#include "dsp/DSP.h"
#include "dsp/StatefulDownsample.h"
#include "dsp/StatefulLeakyDifferentiator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace snv;

namespace {

constexpr int chunkLength = 8192;
constexpr double fs = 96000;

std::vector<double> noiseChunk()
{
    std::mt19937 gen(3);
    std::normal_distribution<double> dist(0.0, 0.3);
    std::vector<double> x(chunkLength);
    for (double& v : x)
        v = dist(gen);
    return x;
}

void runCascade(benchmark::State& state, std::optional<TCascadeBiquadDef> def)
{
    TCascadeBiquadFilter filter(std::move(def));
    const std::vector<double> x = noiseChunk();
    std::vector<double> y(x.size());
    for (auto _ : state) {
        filter.applyCascadeFilter(x, y);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * chunkLength);
}

void BM_OneBiquadStage(benchmark::State& state)
{
    runCascade(state, TDSP::biquadHPButter(fs, 10, 2));
}

void BM_HighPass6thOrder10Hz(benchmark::State& state)
{
    runCascade(state, TDSP::biquadHPButter(fs, 10, 6));
}

void BM_DecimateBy32(benchmark::State& state)
{
    TStatefulDownsample decimator(fs, 32, chunkLength);
    const std::vector<double> x = noiseChunk();
    std::vector<double> y(chunkLength / 32);
    for (auto _ : state) {
        decimator.downsampleByN(x, y);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * chunkLength);
}

// For comparison: the same cascades one stage at a time over the whole chunk
// (the plain scalar loop, state in registers), instead of four stages per pass.
void runStageByStage(benchmark::State& state, const TCascadeBiquadDef& def)
{
    std::vector<detail::TBiquadCoeffs> c;
    for (int s = 0; s < def.numBiquads; ++s)
        c.push_back({def.B[0][s], def.B[1][s], def.B[2][s], def.A[1][s], def.A[2][s]});
    std::vector<detail::TBiquadState> st(c.size());
    const std::vector<double> x = noiseChunk();
    std::vector<double> y(x.size());
    for (auto _ : state) {
        const double* in = x.data();
        for (std::size_t s = 0; s < c.size(); ++s) {
            detail::runStage(c[s], st[s], in, y.data(), y.size());
            in = y.data();
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * chunkLength);
}

void BM_HighPass6thOrder10Hz_StageByStage(benchmark::State& state)
{
    runStageByStage(state, *TDSP::biquadHPButter(fs, 10, 6));
}

void BM_DecimatorFilter_StageByStage(benchmark::State& state)
{
    runStageByStage(state, *TStatefulDownsample::antialiasForDownsampleBy(fs, 32));
}

// The level computation's input chain: DC blocker and 10 Hz high-pass of
// order 6, in blocks of sixteen samples.
void BM_DcBlockerAndHighPass_Blocks(benchmark::State& state)
{
    const TCascadeBiquadDef def = *TDSP::biquadHPButter(fs, 10, 6);
    std::vector<detail::TBiquadCoeffs> c{dcBlockerStage(0.99998)};
    for (int s = 0; s < def.numBiquads; ++s)
        c.push_back({def.B[0][s], def.B[1][s], def.B[2][s], def.A[1][s], def.A[2][s]});
    TBlockFilter filter(std::move(c));
    const std::vector<double> x = noiseChunk();
    std::vector<double> y(x.size());
    for (auto _ : state) {
        filter.process(x, y);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * chunkLength);
}

void BM_LeakyDifferentiator(benchmark::State& state)
{
    const std::vector<double> source = noiseChunk();
    std::vector<double> x = source;
    TStatefulLeakyDifferentiator d;
    d.init(x);
    for (auto _ : state) {
        d.process(0.99998, x);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * chunkLength);
}

} // namespace

BENCHMARK(BM_OneBiquadStage);
BENCHMARK(BM_HighPass6thOrder10Hz);
BENCHMARK(BM_DecimateBy32);
BENCHMARK(BM_HighPass6thOrder10Hz_StageByStage);
BENCHMARK(BM_DecimatorFilter_StageByStage);
BENCHMARK(BM_DcBlockerAndHighPass_Blocks);
BENCHMARK(BM_LeakyDifferentiator);
