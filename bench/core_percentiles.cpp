#include "core/DoubleList.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Ten million period levels spread like a long recording: a background
// around 95 dB with passing sources up to 160 dB.
std::vector<double> percentileLevels(std::size_t n)
{
    std::mt19937_64 rng(20190312);
    std::normal_distribution<double> background(95.0, 6.0);
    std::uniform_real_distribution<double> loud(110.0, 160.0);
    std::bernoulli_distribution passing(0.05);
    std::vector<double> v(n);
    for (double& x : v)
        x = passing(rng) ? loud(rng) : background(rng);
    return v;
}

void BM_Percentiles(benchmark::State& state)
{
    const std::vector<double> source = percentileLevels(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        snv::TDoubleList list(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.percentiles());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Percentiles)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// The same list once sorted: what percentiles costs beyond the sort.
void BM_PercentilesOfSortedList(benchmark::State& state)
{
    snv::TDoubleList list(percentileLevels(static_cast<std::size_t>(state.range(0))));
    list.sort();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.percentiles());
}
BENCHMARK(BM_PercentilesOfSortedList)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state)
{
    const std::vector<double> source = percentileLevels(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        snv::TDoubleList list(source);
        state.ResumeTiming();
        list.sort();
        benchmark::DoNotOptimize(list[0]);
    }
}
BENCHMARK(BM_Sort)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace
