// Weighted band sums of one 43-band water spectrum, as the exposure window
// and the level tables form them once per period of a selection.

#include "dsp/LeqLpkSEL.h"
#include "dsp/Weighting.h"
#include "dsp/WeightingList.h"

#include <benchmark/benchmark.h>

using namespace snv;

namespace {

TLeqLpkSEL waterSpectrum()
{
    TLeqLpkSEL s;
    s.firstBandRelInd = -19;
    s.duration = 1;
    for (int i = 0; i < 43; ++i)
        s.spect.push_back(60.0 + (i % 7));
    return s;
}

void sumUnder(benchmark::State& state, const TWeighting& weighting)
{
    const TLeqLpkSEL s = waterSpectrum();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.sumSpect(weighting));
    state.SetItemsProcessed(state.iterations());
}

void BM_SumSpectLinear(benchmark::State& state)
{
    TWeighting w;
    w.linear = true;
    sumUnder(state, w);
}
BENCHMARK(BM_SumSpectLinear);

void BM_SumSpectMarineMammal(benchmark::State& state)
{
    TWeightingList list;
    list.loadDefault(TMedium::Water);
    sumUnder(state, list[2]); // NOAA-LF
}
BENCHMARK(BM_SumSpectMarineMammal);

void BM_SumSpectTable(benchmark::State& state)
{
    TWeighting w;
    w.init("Table", TMedium::Water);
    w.isFormula = false;
    sumUnder(state, w);
}
BENCHMARK(BM_SumSpectTable);

} // namespace
