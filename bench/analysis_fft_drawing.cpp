// What the FFT windows draw and write from a result set: the density map
// and the six spectra, the spectrogram picture, and the spectrogram export.
//
// The result sets are made once: levels of 96 kHz, N 4096 (2048 lines), from
// a generator (levels around 90 dB with a few gaps), for 10 minutes (28,124
// frames) and for one hour (168,749 frames, 1.4 GB).  "extra_MB" is how far
// the process's peak resident memory rose during the export, which streams
// some 2.5 GB of text to a file in the temporary folder (removed after).
#include "analysis/FFTLineStatistics.h"
#include "analysis/FFTSpectrogramExport.h"
#include "analysis/FFTSpectrogramImage.h"
#include "analysis/SpectralDensity.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <memory>

using namespace snv;

namespace {

// 2048 lines at 96 kHz, so the lines are 23.4375 Hz apart.
constexpr int N = 4096;
constexpr double fs = 96000;

// 600 s are 57,600,000 samples, which this layout turns into the 28,124 frames of the ten-minute
// set.
std::int64_t framesOf(double seconds) { return TFFTFrameLayout(N, 50).frameCount(static_cast<std::int64_t>(seconds * fs)); }

std::unique_ptr<TFFTTraceResult> makeTrace(double seconds, bool withStatistics)
{
    auto t = std::make_unique<TFFTTraceResult>();
    t->hydrophoneId = "H1";
    t->fs = fs;
    const TDateTime start = encodeDateTime({2024, 3, 1, 12, 0, 0, 0});
    t->timeRange = TTimeRange(start, incMilliSecond(start, static_cast<std::int64_t>(seconds * 1000)));
    // One row of N/2 levels per frame.
    t->levels = TFFTLevelMatrix(framesOf(seconds), N / 2);
    std::uint64_t state = 1;
    std::vector<double> sums(N / 2, 0.0);
    for (std::int64_t f = 0; f < t->levels.frames(); ++f) {
        auto row = t->levels.frame(f);
        for (int k = 0; k < N / 2; ++k) {
            // A 64-bit linear congruential step; r is its top 24 bits over 2^24, so it lies in [0,
            // 1).
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const auto r = static_cast<float>(state >> 40) / 16777216.0f;
            row[static_cast<std::size_t>(k)] = r < 0.001f ? NAN : 60.0f + 60.0f * r - 0.01f * static_cast<float>(k);
        }
    }
    // The per-line sums hold the energy 10^(v/10) of each present level; the hour-long export set
    // skips this pass.
    if (withStatistics) {
        for (std::int64_t f = 0; f < t->levels.frames(); ++f)
            for (int k = 0; k < N / 2; ++k)
                if (const float v = t->levels.at(f, k); !std::isnan(v))
                    sums[static_cast<std::size_t>(k)] += std::pow(10.0, v / 10);
        t->statistics = *computeFFTLineStatistics(t->levels, sums, 0, 0, nullptr);
    }
    return t;
}

const TFFTTraceResult& tenMinutes()
{
    // Made on first use and kept for the whole run. Each benchmark calls it before its timed loop,
    // so building it is not timed.
    static const auto trace = makeTrace(600, true);
    return *trace;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so this gives megabytes; it is a peak and never falls.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DensityMapAndSpectra(benchmark::State& state)
{
    const TFFTTraceResult& t = tenMinutes();
    // Argument 0 draws a linear frequency axis, 1 a logarithmic one.
    const bool logFreq = state.range(0) != 0;
    const TColourMaps maps = TColourMap::defaultColourMaps();
    const TColourMap& colours = *maps.find("ROYGBIV");
    for (auto _ : state) {
        // The map, its picture and all six spectra are rebuilt on each iteration.
        const auto map = spectralDensityMap(t, N);
        const TArgbImage image = densityImage(*map, colours, logFreq, true);
        benchmark::DoNotOptimize(image.pixels.data());
        for (TPercentile p : spectrumPercentiles)
            benchmark::DoNotOptimize(percentileSeries(t.statistics, p, N, fs, logFreq).data());
    }
}

// The statistics alone, of 10 minutes' levels (57.6 million levels).
void BM_LineStatistics_10min(benchmark::State& state)
{
    const TFFTTraceResult& t = tenMinutes();
    const std::vector<double> sums(N / 2, 1.0);
    // The benchmark's argument, 1 or 0 in the registrations below, is passed as the fourth
    // parameter.
    for (auto _ : state)
        benchmark::DoNotOptimize(computeFFTLineStatistics(t.levels, sums, 0, static_cast<unsigned>(state.range(0)), nullptr));
}

void BM_SpectrogramImage_800x500(benchmark::State& state)
{
    const TFFTTraceResult& t = tenMinutes();
    const bool logFreq = state.range(0) != 0;
    const TColourMaps maps = TColourMap::defaultColourMaps();
    const TColourMap& colours = *maps.find("ROYGBIV");
    // Limits left unset are filled from the sampling rate and from the trace's levels.
    const auto f = *spectrogramFrequencyLimits(std::nullopt, std::nullopt, fs);
    const auto l = *spectrogramLevelLimits(std::nullopt, std::nullopt, t);
    for (auto _ : state) {
        const TArgbImage image = fftSpectrogramImage(t, f, l, colours, 800, 500, logFreq, TFormatSettings::invariant());
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

void BM_SpectrogramExport_1h(benchmark::State& state)
{
    // Built before the baseline is read, so the 1.4 GB of levels are already in the peak and
    // extra_MB counts only what the export adds above it.
    const auto t = makeTrace(3600, false);
    const auto folder = std::filesystem::temp_directory_path() / "sonivel_bench_export";
    std::filesystem::create_directories(folder);
    const std::string name = (folder / "spectrogram.txt").string();
    TFFTAnalysisSettings settings;
    // Frequencies from 1 Hz up, with no upper limit given.
    const auto f = *spectrogramFrequencyLimits(1.0, std::nullopt, fs);
    const double before = peakMegabytes();
    for (auto _ : state)
        exportFFTSpectrogram(name, settings, *t, f, TFormatSettings::invariant());
    // Zero when the export stays below the peak already reached.
    state.counters["extra_MB"] = peakMegabytes() - before;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(name)) / (1024.0 * 1024.0);
    // Removes the folder, and the written file with it, after the counters are taken.
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_DensityMapAndSpectra)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineStatistics_10min)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpectrogramImage_800x500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// A single iteration writes the file once; real time is reported.
BENCHMARK(BM_SpectrogramExport_1h)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
