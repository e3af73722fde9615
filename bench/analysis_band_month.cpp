// Band statistics, band density and sound exposure of one recorder over a
// 30-day selection of 1 s periods with 43 third-octave bands (water), as
// the band windows read it: levels of every period (about 1 GB, made once
// before the first run), a few levels missing.  The weighting is a
// marine-mammal formula.  "threads" 0 uses every processor.  PlainPass reads
// every band level once on one thread: the memory-bound floor against which
// the others are read.  Freed memory is kept by the allocator (as with
// GLIBC_TUNABLES mmap_threshold and trim_threshold raised), so the runs
// measure the work and not the first touch of fresh pages, which costs some
// 14 us a page on these machines.
#include "analysis/BandSpectrogram.h"
#include "analysis/BandStatistics.h"
#include "analysis/SoundExposure.h"
#include "core/ColourMap.h"
#include "core/DateTime.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <limits>

using namespace snv;

namespace {

constexpr std::size_t periodCount = 30 * 24 * 3600;
constexpr int bandCount = 43;
constexpr int firstBand = -19;

TWeighting noaaLowFrequency()
{
    TWeighting w;
    w.isFormula = true;
    w.formulaName = "MarineMammal";
    w.setSeaMammalParams(1, 2, 0.2, 19, 0.13, 179);
    return w;
}

const TPeriodLevels& month()
{
    static const TPeriodLevels periods = [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        std::vector<TLeqLpkSEL> made(periodCount);
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        const auto next = [&] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            if (state % 997 == 0)
                return std::numeric_limits<double>::quiet_NaN();
            return 70 + static_cast<double>(state % 60000) / 1000.0;
        };
        for (TLeqLpkSEL& p : made) {
            p.Leq = next() + 20;
            p.Lpk = p.Leq + 15;
            p.firstBandRelInd = firstBand;
            p.spect.resize(bandCount);
            for (double& v : p.spect)
                v = next();
        }
        return TPeriodLevels(made);
    }();
    return periods;
}

TThirdOctaveBands waterBands() { return {firstBand, firstBand + bandCount - 1, TMedium::Water}; }

void BM_PlainPass(benchmark::State& state)
{
    const auto& periods = month();
    for (auto _ : state) {
        double sum = 0;
        periods.forEachPiece(0, periods.size(), [&](const TPeriodLevels::TPiece& piece) {
            for (std::size_t b = 0; b < periods.bandCount(); ++b)
                piece.band(b).visit([&](auto values) {
                    for (const auto v : values)
                        sum += v;
                });
        });
        benchmark::DoNotOptimize(sum);
    }
}

void BM_BandStatisticsAndDensity(benchmark::State& state)
{
    const auto& periods = month();
    const std::vector<double> weights = bandWeights(waterBands(), noaaLowFrequency());
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        TBandStatistics s = computeBandStatistics(periods, weights, threads);
        benchmark::DoNotOptimize(s.density.density.data());
    }
    state.counters["levels"] = static_cast<double>(periodCount) * bandCount;
}

void BM_ExposureSeries(benchmark::State& state)
{
    const auto& periods = month();
    const TWeighting weighting = noaaLowFrequency();
    const TDateTime start = encodeDateTime({2023, 1, 1, 0, 0, 0, 0});
    const TTimeRange range(start, incMilliSecond(start, std::int64_t(periodCount) * 1000));
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        TSoundExposure e = computeSoundExposure(periods, weighting, 1, range, threads);
        benchmark::DoNotOptimize(e.runs.data());
    }
}

void BM_BandSpectrogramImage(benchmark::State& state)
{
    const auto& periods = month();
    const std::vector<double> weights = bandWeights(waterBands(), noaaLowFrequency());
    const TColourMaps maps = TColourMap::defaultColourMaps();
    const TColourMap& map = *maps.find("ROYGBIV");
    for (auto _ : state) {
        TBandImage image = bandSpectrogramImage(periods, weights, map, {60, 140}, 800 - 120, 500 - 30);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

} // namespace

BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandStatisticsAndDensity)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ExposureSeries)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BandSpectrogramImage)->Unit(benchmark::kMillisecond)->UseRealTime();
