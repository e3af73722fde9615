// FFT statistics of long selections.
//
// The samples come from a generator source (noise plus a tone, made block by
// block as a recording would be read), so the figures are those of the
// transforms, the levels and the statistics; the "DCBlocked" run adds the DC
// blocker a recording's reader runs (TParallelDCBlocker over a generator
// read at any position, ahead on as many threads as the calculation has).
// The argument is
// the number of threads, the reading one included (0: all cores).
// "all_threads_cpu_s" is the processor time of every thread of the process
// per run; "peak_MB" the process's peak resident memory after the run (the
// results of an hour at 96 kHz take 1.4 GB).  Reference runs: the transforms
// of the same frames without keeping any level, the statistics alone, and
// the DC blocker alone.
#include "core/MessageBox.h"
#include "analysis/FFTLineStatistics.h"
#include "analysis/FFTRecordingSource.h"
#include "BenchProject.h"
#include "analysis/FFTStatistics.h"
#include "analysis/ParallelDCBlocker.h"
#include "dsp/DSP.h"
#include "dsp/FFTSession.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <thread>
#include <numbers>

using namespace snv;

namespace {

class GeneratedSource final : public IFFTSampleSource {
public:
    GeneratedSource(std::int64_t length, double fs) : length_(length), fs_(fs) {}
    std::int64_t length() const override { return length_; }
    void readNext(std::span<float> out) override
    {
        for (float& v : out) {
            state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
            const double noise = static_cast<double>(state_ >> 40) / 16777216.0 - 0.5;
            v = static_cast<float>(0.1 * noise + 0.3 * im_);
            // the tone by rotation: one complex product per sample
            const double re = re_ * c_ - im_ * s_;
            im_ = re_ * s_ + im_ * c_;
            re_ = re;
        }
    }

private:
    std::int64_t length_;
    double fs_;
    std::uint64_t state_ = 1;
    double re_ = 1, im_ = 0;
    double c_ = std::cos(2 * std::numbers::pi * 1000 / fs_), s_ = std::sin(2 * std::numbers::pi * 1000 / fs_);
};

// Noise and a 1 kHz tone on an offset, made at any position as a recording
// is read (fs a multiple of 1 kHz).
class GeneratedRangeReader final : public IFFTRangeReader {
public:
    explicit GeneratedRangeReader(double fs)
    {
        for (int i = 0; i < static_cast<int>(fs / 1000); ++i)
            tone_.push_back(0.3 * std::sin(2 * std::numbers::pi * 1000 * i / fs) + 0.02);
    }
    void readRange(std::int64_t first, std::span<float> out, std::vector<char>&) const override
    {
        const auto period = static_cast<std::int64_t>(tone_.size());
        std::int64_t phase = first % period;
        for (std::size_t i = 0; i < out.size(); ++i) {
            std::uint64_t z = static_cast<std::uint64_t>(first) + i + 0x9e3779b97f4a7c15ull;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            const double noise = static_cast<double>((z ^ (z >> 31)) >> 40) / 16777216.0 - 0.5;
            out[i] = static_cast<float>(0.1 * noise + tone_[static_cast<std::size_t>(phase)]);
            phase = phase + 1 == period ? 0 : phase + 1;
        }
    }

private:
    std::vector<double> tone_;
};

// The generator through the DC blocker, as a recording's source runs it.
class DCBlockedSource final : public IFFTSampleSource {
public:
    DCBlockedSource(std::int64_t length, double fs) : length_(length), reader_(fs) {}
    std::int64_t length() const override { return length_; }
    void setReadThreads(unsigned threads) override { threads_ = threads; }
    void readNext(std::span<float> out) override
    {
        if (!blocker_)
            blocker_ = std::make_unique<TParallelDCBlocker>(reader_, length_, 0.99998, threads_ > 1 ? threads_ : 0);
        blocker_->readNext(out);
    }

private:
    std::int64_t length_;
    GeneratedRangeReader reader_;
    unsigned threads_ = 1;
    std::unique_ptr<TParallelDCBlocker> blocker_;
};

// User and system time of every thread of the process, in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double statisticsPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::vector<TFFTTraceInput> generated(double seconds, double fs, bool dcBlocked = false)
{
    std::vector<TFFTTraceInput> traces(1);
    traces[0].hydrophoneId = "H1";
    traces[0].fs = fs;
    traces[0].calibrationFactor = 170;
    const auto length = static_cast<std::int64_t>(seconds * fs);
    if (dcBlocked)
        traces[0].samples = std::make_unique<DCBlockedSource>(length, fs);
    else
        traces[0].samples = std::make_unique<GeneratedSource>(length, fs);
    return traces;
}

// 4096-point frames overlapping by half, as the statistics window opens.
TFFTAnalysisSettings benchSettings()
{
    TFFTAnalysisSettings settings;
    settings.N = 4096;
    settings.overlapPercent = 50;
    return settings;
}

// The threads the benchmark's argument asks for, and room for every frame.
TFFTCalculationOptions benchOptions(const benchmark::State& state)
{
    TFFTCalculationOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    options.memoryBudgetBytes = std::size_t(2) << 30;
    return options;
}

void runStatistics(benchmark::State& state, double seconds, double fs, bool dcBlocked = false)
{
    const TFFTAnalysisSettings settings = benchSettings();
    const TFFTCalculationOptions options = benchOptions(state);
    std::int64_t frames = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        auto result = calculateFFTStatistics(generated(seconds, fs, dcBlocked), settings, options);
        if (result.outcome != TFFTOutcome::Completed) {
            state.SkipWithError(result.message.c_str());
            return;
        }
        frames = result.results->traces[0].levels.frames();
        benchmark::DoNotOptimize(result.results->traces[0].statistics.L50.data());
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["all_threads_cpu_s"] = (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = statisticsPeakMegabytes();
}

void BM_FFTStatistics_1h_96kHz(benchmark::State& state) { runStatistics(state, 3600, 96000); }
void BM_FFTStatistics_10min_48kHz(benchmark::State& state) { runStatistics(state, 600, 48000); }
// As a recording is read: the reading thread also runs the DC blocker.
void BM_FFTStatistics_1h_96kHz_DCBlocked(benchmark::State& state) { runStatistics(state, 3600, 96000, true); }

// An hour at 96 kHz in 16 bits, noise and a tone on an offset, written once
// to a temporary file (691 MB) and read once before timing.
std::string hourWAVFile()
{
    const std::string name = (std::filesystem::temp_directory_path() / "sonivel_bench_1h_96k_16bit.wav").string();
    const std::uint32_t fs = 96000;
    const std::uint64_t samples = 3600ull * fs;
    const std::uint64_t dataBytes = samples * 2;
    std::error_code ec;
    if (std::filesystem::file_size(name, ec) != dataBytes + 44) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (!f)
            return {};
        const auto le = [&](std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                std::fputc(static_cast<int>((v >> (8 * i)) & 0xff), f);
        };
        std::fputs("RIFF", f);
        le(static_cast<std::uint32_t>(dataBytes + 36), 4);
        std::fputs("WAVEfmt ", f);
        le(16, 4), le(1, 2), le(1, 2), le(fs, 4), le(fs * 2, 4), le(2, 2), le(16, 2);
        std::fputs("data", f);
        le(static_cast<std::uint32_t>(dataBytes), 4);
        const GeneratedRangeReader generator(fs);
        std::vector<float> block(1 << 20);
        std::vector<std::int16_t> pcm(block.size());
        std::vector<char> unused;
        for (std::uint64_t at = 0; at < samples; at += block.size()) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), samples - at));
            generator.readRange(static_cast<std::int64_t>(at), std::span<float>(block.data(), n), unused);
            for (std::size_t i = 0; i < n; ++i)
                pcm[i] = static_cast<std::int16_t>(std::lrint(block[i] * 32767.0f));
            std::fwrite(pcm.data(), 2, n, f);
        }
        std::fclose(f);
    }
    std::vector<char> buffer(1 << 24);
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
        }
        std::fclose(f);
    }
    return name;
}

// The FFT statistics of the hour read from its WAV file as the program reads
// a recording (ranged reads, DC blocker), on the argument's threads.
void BM_FFTStatistics_1h_96kHz_WAVFile(benchmark::State& state)
{
    const std::string wav = hourWAVFile();
    THydrophones project;
    auto lev = std::make_unique<TLevFile>();
    lev->hydrophoneID = "H1";
    lev->LVXFilename = "H1.lvx";
    lev->WAVFilename = wav;
    lev->startTime = bench::projectStart();
    lev->dt = 1;
    lev->bits = 16;
    lev->audioFormat = TWAVAudioFormat::PCM;
    lev->data.resize(3600);
    TStderrMessageBox messages;
    project.addLevFile(lev, messages);
    project[0].calibration.actualLevel = 170;
    project[0].calibration.wavFileLevel = 0;
    const TTimeRange hour(bench::projectStart(), incMilliSecond(bench::projectStart(), 3600 * 1000));
    const TFFTAnalysisSettings settings = benchSettings();
    const TFFTCalculationOptions options = benchOptions(state);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        std::vector<TFFTTraceInput> traces(1);
        auto source = std::make_unique<TFFTRecordingSource>(project[0], hour, nullptr);
        traces[0].hydrophoneId = "H1";
        traces[0].fs = source->fs();
        traces[0].calibrationFactor = 170;
        traces[0].samples = std::move(source);
        auto result = calculateFFTStatistics(std::move(traces), settings, options);
        if (result.outcome != TFFTOutcome::Completed) {
            state.SkipWithError(result.message.empty() ? "not completed" : result.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.results->traces[0].statistics.L50.data());
    }
    state.counters["all_threads_cpu_s"] = (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = statisticsPeakMegabytes();
}

// The statistics alone (counts, percentiles, density rows) over the levels
// of an hour, computed once beforehand.
void BM_LineStatistics_1h_96kHz(benchmark::State& state)
{
    TFFTCalculationOptions options;
    options.memoryBudgetBytes = std::size_t(2) << 30;
    const auto result = calculateFFTStatistics(generated(3600, 96000), TFFTAnalysisSettings{}, options);
    if (result.outcome != TFFTOutcome::Completed) {
        state.SkipWithError(result.message.c_str());
        return;
    }
    const TFFTTraceResult& trace = result.results->traces[0];
    std::vector<double> powerSums(static_cast<std::size_t>(trace.levels.lines()), 1.0);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        auto stats = computeFFTLineStatistics(trace.levels, powerSums, trace.calibrationFactor,
                                              static_cast<unsigned>(state.range(0)), nullptr);
        benchmark::DoNotOptimize(stats->L50.data());
    }
    state.counters["all_threads_cpu_s"] = (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
}

// The same frames through the window and the transform only.
void BM_TransformsOnly_1h_96kHz(benchmark::State& state)
{
    const int N = 4096;
    const std::int64_t frames = 168749;
    GeneratedSource source(static_cast<std::int64_t>(3600 * 96000.0), 96000);
    std::vector<float> block(N / 2);
    std::vector<double> x(N);
    std::vector<TsnvCplx64f> X(N);
    const auto w = TDSP::analysisWindow(N, TWindowType::Blackman);
    for (auto _ : state) {
        const TFFTSession session(N);
        for (std::int64_t f = 0; f < frames; ++f) {
            source.readNext(block);
            for (int k = 0; k < N; ++k)
                x[static_cast<std::size_t>(k)] = block[static_cast<std::size_t>(k % (N / 2))] * w[static_cast<std::size_t>(k)];
            benchmark::DoNotOptimize(session.forward(x, X));
        }
    }
}

// The reader's own serial work on real recordings: the DC blocker over the
// samples of an hour at 96 kHz, a block at a time.
void BM_DCBlocker_1h_96kHz(benchmark::State& state)
{
    const std::int64_t samples = 3600LL * 96000;
    std::vector<float> block(1 << 20);
    GeneratedSource source(static_cast<std::int64_t>(block.size()), 96000);
    source.readNext(block);
    for (auto _ : state) {
        TFloatLeakyDifferentiator dcBlocker(0.99998);
        for (std::int64_t done = 0; done < samples; done += static_cast<std::int64_t>(block.size())) {
            dcBlocker.process(block);
            benchmark::DoNotOptimize(block.data());
        }
    }
}

// How long a calculation of an hour takes to end once Cancel is pressed,
// pressed at several moments of the run ("latency_ms" is the longest); the
// argument 1 reads through the DC blocker.
void BM_CancelLatency_1h_96kHz(benchmark::State& state)
{
    const bool dcBlocked = state.range(0) == 1;
    TFFTAnalysisSettings settings;
    double longest = 0;
    for (auto _ : state) {
        for (const int afterMillis : {300, 1500, 4000}) {
            TWrappedBool cancel;
            TFFTCalculationOptions options;
            options.cancel = &cancel;
            options.memoryBudgetBytes = std::size_t(2) << 30;
            std::chrono::steady_clock::time_point pressed;
            std::jthread presser([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(afterMillis));
                pressed = std::chrono::steady_clock::now();
                cancel.set();
            });
            auto result = calculateFFTStatistics(generated(3600, 96000, dcBlocked), settings, options);
            const auto ended = std::chrono::steady_clock::now();
            presser.join();
            if (result.outcome == TFFTOutcome::Cancelled)
                longest = std::max(longest, std::chrono::duration<double, std::milli>(ended - pressed).count());
        }
    }
    state.counters["latency_ms"] = longest;
}

} // namespace

BENCHMARK(BM_CancelLatency_1h_96kHz)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFTStatistics_1h_96kHz)->Arg(1)->Arg(2)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFTStatistics_1h_96kHz_DCBlocked)->Arg(1)->Arg(2)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFTStatistics_1h_96kHz_WAVFile)->Arg(1)->Arg(2)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFTStatistics_10min_48kHz)->Arg(1)->Arg(2)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineStatistics_1h_96kHz)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DCBlocker_1h_96kHz)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransformsOnly_1h_96kHz)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
