// The project frame's band spectrogram over one long recorder.
//
// One recorder of 30 days is generated in memory once, as hourly level files
// of 1 s periods with 43 third-octave bands (water), as the statistics
// benchmark makes them (about 1 GB of levels, made before the first run).
// "cache" loads its byte cache and decimated copies (2.6 million rows), into
// fresh memory or over an earlier load;
// "image" paints a 1600 x 400 image of a span from ten minutes to the whole
// 30 days, of a span lying half before the data and of one wholly before it.  "plain_pass" reads
// every band level of the recorder once, for scale.
#include "BenchProject.h"
#include "core/ColourMap.h"
#include "recordings/SpectrogramImage.h"
#include "recordings/SpectrogramParams.h"

#include <benchmark/benchmark.h>

using namespace snv;
using namespace snv::bench;

namespace {

THydrophones& project()
{
    static const std::unique_ptr<THydrophones> p = [] {
        auto made = std::make_unique<THydrophones>();
        fillProject(*made, 1);
        return made;
    }();
    return *p;
}

TWeighting noaaLowFrequencyInDB()
{
    TWeighting w = noaaLowFrequency();
    w.unitLabel = "dB";
    return w;
}

void BM_SpectrogramPlainPass(benchmark::State& state)
{
    const THydrophone& phone = project()[0];
    for (auto _ : state) {
        double sum = 0;
        for (const TLevFile& file : phone.levFiles())
            for (const auto& band : file.spectrum)
                for (double v : band)
                    sum += v;
        benchmark::DoNotOptimize(sum);
    }
}

// A first load into fresh memory.
void BM_SpectrogramCacheFirstLoad(benchmark::State& state)
{
    THydrophones& p = project();
    const TWeighting weighting = noaaLowFrequencyInDB();
    double rows = 0;
    for (auto _ : state) {
        TSpectrogramParams params;
        params.weighting = &weighting;
        params.loadCache(p, "H1", nullptr);
        benchmark::DoNotOptimize(params.cache.segments().data());
        rows = static_cast<double>(params.cache.rows());
        state.PauseTiming(); // giving the memory back is not part of a load
        params.clear();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// A load over an earlier one of the same span (another recorder picked).
void BM_SpectrogramCacheReload(benchmark::State& state)
{
    THydrophones& p = project();
    const TWeighting weighting = noaaLowFrequencyInDB();
    TSpectrogramParams params;
    params.weighting = &weighting;
    params.loadCache(p, "H1", nullptr);
    for (auto _ : state) {
        params.loadCache(p, "H1", nullptr);
        benchmark::DoNotOptimize(params.cache.segments().data());
    }
    state.counters["rows"] = static_cast<double>(params.cache.rows());
}

void BM_SpectrogramImage(benchmark::State& state)
{
    static TSpectrogramParams params;
    static const TWeighting weighting = noaaLowFrequencyInDB();
    static const TColourMaps maps = TColourMap::defaultColourMaps();
    if (params.cache.empty()) {
        params.weighting = &weighting;
        params.loadCache(project(), "H1", nullptr);
        params.colourMap = maps.find("ROYGBIV");
    }
    const std::int64_t minutes = state.range(0);
    const std::int64_t offsetMinutes = state.range(1);
    TTimeRange shown;
    shown.startTime = incMilliSecond(params.cacheStartTime, offsetMinutes * 60 * 1000);
    shown.endTime = incMilliSecond(shown.startTime, minutes * 60 * 1000);
    params.calcMinMaxWeightedLevs();
    std::vector<std::uint32_t> image;
    spectrogramPixels(params, shown, 400, 1600, image);
    for (auto _ : state) {
        spectrogramPixels(params, shown, 400, 1600, image);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["rows_per_column"] = static_cast<double>(params.displayLength(shown)) / 1600.0;
}

} // namespace

BENCHMARK(BM_SpectrogramPlainPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpectrogramCacheFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SpectrogramCacheReload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpectrogramImage)
    ->ArgNames({"minutes", "from_minute"})
    ->Args({10, 600})
    ->Args({60, 0})
    ->Args({60 * 24, 6000})
    ->Args({60 * 24 * 7, 6000})
    ->Args({60 * 24 * 30, 0})
    ->Args({60 * 24 * 30, -60 * 24 * 15})
    ->Args({60 * 24, -60 * 24 * 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
