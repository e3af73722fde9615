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
#include "core/ColourMap.h"
#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"
#include "recordings/SpectrogramImage.h"
#include "recordings/SpectrogramParams.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

using namespace snv;

namespace {

constexpr int days = 30;
constexpr int periodsPerFile = 3600;
constexpr int bandCount = 43;

TDateTime projectStart() { return encodeDateTime({2023, 1, 1, 0, 0, 0, 0}); }

// A quick generator of levels around 100 dB with an occasional gap.
class Levels {
public:
    explicit Levels(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        if (state_ % 997 == 0)
            return std::numeric_limits<double>::quiet_NaN();
        return 70 + static_cast<double>(state_ % 60000) / 1000.0;
    }

private:
    std::uint64_t state_;
};

std::unique_ptr<TLevFile> hourFile(int hour, Levels& levels)
{
    auto file = std::make_unique<TLevFile>();
    file->hydrophoneID = "H1";
    file->LVXFilename = "H1_" + std::to_string(hour) + ".lvx";
    file->startTime = incMilliSecond(projectStart(), std::int64_t(hour) * 3600 * 1000);
    file->dt = 1;
    file->bands.init(TMedium::Water);
    file->data.resize(periodsPerFile);
    for (TLeqLpk& d : file->data)
        d = {levels.next() - 150, levels.next() - 130};
    file->spectrum.assign(bandCount, std::vector<double>(periodsPerFile));
    for (auto& row : file->spectrum)
        for (double& v : row)
            v = levels.next() - 165;
    return file;
}

THydrophones& project()
{
    static const std::unique_ptr<THydrophones> p = [] {
        currentMedium = TMedium::Water;
        auto made = std::make_unique<THydrophones>();
        Levels levels(1);
        for (int hour = 0; hour < days * 24; ++hour) {
            auto file = hourFile(hour, levels);
            made->addLevFile(file);
        }
        (*made)[0].calibration.actualLevel = 170;
        (*made)[0].calibration.wavFileLevel = 0;
        return made;
    }();
    return *p;
}

TWeighting noaaLowFrequency()
{
    TWeighting w;
    w.isFormula = true;
    w.formulaName = "MarineMammal";
    w.unitLabel = "dB";
    w.setSeaMammalParams(1, 2, 0.2, 19, 0.13, 179);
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
    const TWeighting weighting = noaaLowFrequency();
    double rows = 0;
    for (auto _ : state) {
        TSpectrogramParams params;
        params.weighting = &weighting;
        params.loadCache(p, "H1", nullptr);
        benchmark::DoNotOptimize(params.cache.cells().data());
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
    const TWeighting weighting = noaaLowFrequency();
    TSpectrogramParams params;
    params.weighting = &weighting;
    params.loadCache(p, "H1", nullptr);
    for (auto _ : state) {
        params.loadCache(p, "H1", nullptr);
        benchmark::DoNotOptimize(params.cache.cells().data());
    }
    state.counters["rows"] = static_cast<double>(params.cache.rows());
}

void BM_SpectrogramImage(benchmark::State& state)
{
    static TSpectrogramParams params;
    static const TWeighting weighting = noaaLowFrequency();
    static const TColourMaps maps = TColourMap::defaultColourMaps();
    if (params.cache.empty()) {
        params.weighting = &weighting;
        params.loadCache(project(), "H1", nullptr);
        params.colourMap = maps.find("ROYGBIV");
    }
    const std::int64_t minutes = state.range(0);
    const std::int64_t offsetMinutes = state.range(1);
    params.displayStartTime = incMilliSecond(params.cacheStartTime, offsetMinutes * 60 * 1000);
    params.displayEndTime = incMilliSecond(params.displayStartTime, minutes * 60 * 1000);
    params.calcMinMaxWeightedLevs();
    std::vector<std::uint32_t> image;
    spectrogramPixels(params, 400, 1600, image);
    for (auto _ : state) {
        spectrogramPixels(params, 400, 1600, image);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["rows_per_column"] = static_cast<double>(params.displayLength()) / 1600.0;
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
