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
// they measure the work of one recorder.  The second argument is the number
// of cores the process may use during the run (1 or 8).  Every run also
// times a reference pass in the same run: one thread reading every Leq, Lpk
// and band level of the selection once ("ref_ms"); "stats_over_ref" is the
// statistics' wall time in reference passes.  The CPU column is the
// processor time of all threads.
#include "BenchProject.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

using namespace snv;
using namespace snv::bench;

namespace {

THydrophones& statisticsProject()
{
    static const std::unique_ptr<THydrophones> p = [] {
        auto made = std::make_unique<THydrophones>();
        fillProject(*made);
        return made;
    }();
    return *p;
}

double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Keeps the calling thread, and the threads it starts, on the first cores.
class CoreLimit {
public:
    explicit CoreLimit(int cores)
    {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cores; ++c)
            if (CPU_ISSET(c, &before_)) {
                CPU_SET(c, &set);
                ++taken;
            }
        sched_setaffinity(0, sizeof set, &set);
    }
    ~CoreLimit() { sched_setaffinity(0, sizeof before_, &before_); }

private:
    cpu_set_t before_;
};

// The reference pass: every stored level of the first recorders' files over
// the first hours, read once on one thread.
double plainPass(THydrophones& p, int recorders, std::int64_t hours)
{
    double sum = 0;
    for (int r = 0; r < recorders; ++r) {
        const THydrophone& phone = p[static_cast<std::size_t>(r)];
        for (std::size_t f = 0; f < phone.count() && static_cast<std::int64_t>(f) < hours; ++f) {
            const TLevFile& file = phone.levFile(f);
            for (const TLeqLpk& d : file.data)
                sum += d.Leq + d.Lpk;
            for (const auto& row : file.spectrum)
                for (const double v : row)
                    sum += v;
        }
    }
    return sum;
}

void runStatistics(benchmark::State& state, int calibratedRecorders)
{
    THydrophones& p = statisticsProject();
    for (int r = 0; r < recorderCount; ++r) {
        TCalibration& c = p[static_cast<std::size_t>(r)].calibration;
        c.actualLevel = r < calibratedRecorders ? 170 : std::numeric_limits<double>::quiet_NaN();
    }
    const TWeighting weighting = noaaLowFrequency();
    const auto hours = state.range(0);
    const TTimeRange selection(projectStart(), incMilliSecond(projectStart(), hours * 3600 * 1000));
    std::size_t recorders = 0;
    const CoreLimit limit(static_cast<int>(state.range(1)));
    double ref = 0, stats = 0;
    for (auto _ : state) {
        const double w0 = wallSeconds();
        benchmark::DoNotOptimize(plainPass(p, calibratedRecorders, hours));
        const double w1 = wallSeconds();
        auto result = p.levelsWithTimeRange(selection, weighting, {}, {}, nullptr, nullptr);
        const double w2 = wallSeconds();
        recorders = result.size();
        benchmark::DoNotOptimize(result.data());
        ref += w1 - w0;
        stats += w2 - w1;
        state.SetIterationTime(w2 - w1);
    }
    state.counters["ref_ms"] = 1000 * ref / static_cast<double>(state.iterations());
    state.counters["stats_over_ref"] = stats / ref;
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

BENCHMARK(BM_StatisticsFourRecorders)->ArgNames({"hours", "cores"})
    ->Args({1, 8})->Args({24, 8})->Args({24 * 7, 8})->Args({24 * 30, 8})->Args({24 * 30, 1})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_StatisticsOneRecorder)->ArgNames({"hours", "cores"})->Args({1, 8})->Args({24 * 30, 8})->Args({24 * 30, 1})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
