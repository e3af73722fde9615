// Statistics of a selection over a project of long recordings.
//
// One project is generated in memory once: 4 recorders of 30 days each, as
// hourly level files of 1 s periods with 43 third-octave bands (water) and a
// few missing values, all calibrated (about 4 GB of levels, made in some
// 15 s before the first run).  Selections of 1 hour to 30 days are
// worked out with a marine-mammal weighting (a formula weighting, the
// costliest kind to evaluate).  "periods" is the number of recorder periods
// of the selection, "ns_per_period" the cost of one (all 43 bands
// included); the cost is linear in the selection when ns_per_period stays
// flat.  The single-recorder runs leave the other recorders uncalibrated, so
// they measure the work of one recorder on one thread.  The CPU column is
// the processor time of all threads.
#include "BenchProject.h"

#include <benchmark/benchmark.h>

using namespace snv;
using namespace snv::bench;

namespace {

THydrophones& project()
{
    static const std::unique_ptr<THydrophones> p = [] {
        auto made = std::make_unique<THydrophones>();
        fillProject(*made);
        return made;
    }();
    return *p;
}

void runStatistics(benchmark::State& state, int calibratedRecorders)
{
    THydrophones& p = project();
    for (int r = 0; r < recorderCount; ++r) {
        TCalibration& c = p[static_cast<std::size_t>(r)].calibration;
        c.actualLevel = r < calibratedRecorders ? 170 : std::numeric_limits<double>::quiet_NaN();
    }
    const TWeighting weighting = noaaLowFrequency();
    const auto hours = state.range(0);
    const TTimeRange selection(projectStart(), incMilliSecond(projectStart(), hours * 3600 * 1000));
    std::size_t recorders = 0;
    for (auto _ : state) {
        auto stats = p.levelsWithTimeRange(selection, weighting, {}, nullptr, nullptr);
        recorders = stats.size();
        benchmark::DoNotOptimize(stats.data());
    }
    const double periods = static_cast<double>(hours) * 3600.0 * calibratedRecorders;
    state.counters["periods"] = periods;
    state.counters["ns_per_period"] =
        benchmark::Counter(periods * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["recorders"] = static_cast<double>(recorders);
    for (int r = 0; r < recorderCount; ++r)
        p[static_cast<std::size_t>(r)].calibration.actualLevel = 170;
}

void BM_StatisticsFourRecorders(benchmark::State& state) { runStatistics(state, recorderCount); }
void BM_StatisticsOneRecorder(benchmark::State& state) { runStatistics(state, 1); }

} // namespace

BENCHMARK(BM_StatisticsFourRecorders)->ArgName("hours")->Arg(1)->Arg(24)->Arg(24 * 7)->Arg(24 * 30)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_StatisticsOneRecorder)->ArgName("hours")->Arg(1)->Arg(24 * 30)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
