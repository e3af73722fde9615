// Level computation from recordings and level-file writing and reading.
//
// Recordings are generated once into a temporary folder (noise at -20 dBFS
// plus a 1 kHz tone), so they are read from the page cache.  The counter
// "x_realtime" is seconds of audio per second of processing, WAV reading
// included.  Every iteration also makes a reference pass over the same file
// (read and decoded chunk by chunk, as the computation reads it), so the
// speeds can be compared on a busy machine: "ref_x_realtime" is the reference
// pass's speed, "levels_over_ref" the computation's time in reference passes,
// all in processor time of the thread (the "_cpu" counters) and in wall time.
// Where sox is installed, each iteration also runs "sox <file> -n stat", a
// trivial one-pass statistic tool, over the same file (outside the timed
// part): "speed_over_sox_stat_cpu" is the computation's speed in multiples of
// that tool's, from the processor time of the child process less what sox
// takes to start and stop on a recording of the same format without samples
// ("sox_startup_ms"), so that its start-up is not charged to its pass over
// the samples.  The recordings last ten minutes, as a survey's files do.  With the
// default pre-filters, "filter_and_transform_over_ref_cpu" is the processor
// time of the input filter chain and the full-rate transforms alone, over as
// many samples, in reference passes: a floor under "levels_over_ref_cpu".
//
// The memory benchmarks count heap bytes through the replaced global
// allocation functions below: peak_heap_MB is the highest heap in use during
// the computation above what was in use before it, result_MB the size of the
// level series it returns, working_MB the difference; allocations counts the
// allocations made, which do not grow with the recording.
#include "core/FFTParameter.h"
#include "core/MessageBox.h"
#include "core/Tag.h"
#include "core/WrappedBool.h"
#include "dsp/BlockFilter.h"
#include "dsp/CascadeBiquadFilter.h"
#include "dsp/DSP.h"
#include "dsp/FFTSession.h"
#include "recordings/LevFile.h"
#include "recordings/LevFileBatch.h"
#include "recordings/WAVReader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

using namespace snv;

// ---- Heap accounting ---------------------------------------------------------

namespace {

std::atomic<std::int64_t> heapInUse{0};
std::atomic<std::int64_t> heapPeak{0};
std::atomic<std::int64_t> heapAllocations{0};

void noteAllocation(void* p)
{
    if (!p)
        return;
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto now = heapInUse.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                     static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

void noteRelease(void* p)
{
    if (p)
        heapInUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
}

void* allocate(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    noteAllocation(p);
    return p;
}

} // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept
{
    noteRelease(p);
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    noteRelease(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    noteRelease(p);
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    noteRelease(p);
    std::free(p);
}

namespace {

// ---- Generated recordings ------------------------------------------------------

std::string le32(std::uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

std::string le16(std::uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// Streams a mono PCM recording of the given length without holding it.
void writeRecording(const std::string& name, std::uint32_t fs, int bits, double seconds)
{
    const auto frames = static_cast<std::uint64_t>(fs * seconds);
    const std::uint32_t bytesPerSample = static_cast<std::uint32_t>(bits / 8);
    const auto dataBytes = static_cast<std::uint32_t>(frames * bytesPerSample);
    std::ofstream out(name, std::ios::binary);
    out << "RIFF" << le32(36 + dataBytes) << "WAVE" << "fmt " << le32(16) << le16(1) << le16(1) << le32(fs)
        << le32(fs * bytesPerSample) << le16(bytesPerSample) << le16(static_cast<std::uint32_t>(bits)) << "data"
        << le32(dataBytes);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const double full = bits == 16 ? 32767.0 : 8388607.0;
    const double w = 2 * M_PI * 1000.0 / fs;
    std::string block;
    for (std::uint64_t i = 0; i < frames;) {
        block.clear();
        for (std::uint64_t k = 0; k < 65536 && i < frames; ++k, ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const double noise = (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.35;
            const double x = noise + 0.3 * std::sin(w * static_cast<double>(i));
            const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lrint(x * full)));
            block += char(v & 0xFF);
            block += char((v >> 8) & 0xFF);
            if (bits == 24)
                block += char((v >> 16) & 0xFF);
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sonivel-levels-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // The recording, written on first use.
    const std::string& recording(std::uint32_t fs, int bits, double seconds)
    {
        const std::string key = std::to_string(fs) + "_" + std::to_string(bits) + "_" + std::to_string(seconds);
        std::string& name = files_[key];
        if (name.empty()) {
            name = (folder_ / ("H1_20230105_123000_" + key + ".wav")).string();
            writeRecording(name, fs, bits, seconds);
        }
        return name;
    }

    std::string file(const std::string& name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
    std::map<std::string, std::string> files_;
};

BenchFolder& folder()
{
    static BenchFolder f;
    return f;
}

std::unique_ptr<TLevFile> compute(const std::string& file, bool preFilters)
{
    TWAVReader reader;
    TWrappedBool cancel;
    TStderrMessageBox messages;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The program's default analysis options: high-pass 10 Hz order 6, no
    // low-pass, spectra, 0.1 s periods, 9 lines a band.
    TLevFileOptions options;
    options.highF = preFilters ? 10.0 : nan;
    options.lowF = nan;
    return TLevFile::createFromWavFilename(file, nullptr, reader, options, cancel, nullptr, messages);
}

double clockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The reference pass: the recording read and decoded chunk by chunk.
double readAndDecode(const std::string& file)
{
    TWAVReader reader;
    TStderrMessageBox messages;
    if (!reader.readWAVInfo(file, nullptr, messages))
        throw std::runtime_error("cannot read " + file);
    std::vector<double> chunk;
    reader.setupForReadChunk(file, chunk);
    double sum = 0;
    while (reader.readChunk(chunk))
        sum += chunk[0] + chunk[chunk.size() / 2];
    reader.teardownAfterChunks();
    return sum;
}

// The two stages every sample of the default computation passes through,
// alone, over as many samples as the recording holds: the input filter chain
// (DC blocker and 10 Hz high-pass of order 6) and the full-rate transform of
// every block.  What they cost is the least the computation can take.
double filterAndTransform(std::uint32_t fs, std::int64_t samples)
{
    const std::int32_t n = TFFTParameter::FFTlength(static_cast<std::int32_t>(fs));
    TCascadeBiquadFilter highPass(TDSP::biquadHPButter(fs, 10, 6));
    std::vector<detail::TBiquadCoeffs> stages{dcBlockerStage(0.99998)};
    stages.insert(stages.end(), highPass.stageCoeffs().begin(), highPass.stageCoeffs().end());
    TBlockFilter filter(stages);
    TFFTSession transform(n, TFFTSession::halfSpectrum);
    std::vector<double> block(static_cast<std::size_t>(n)), spectrum(transform.inPlaceSize());
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3000.0);
    for (double& x : block)
        x = std::round(noise(random));
    double sum = 0;
    for (std::int64_t done = 0; done < samples; done += n) {
        filter.process(block, std::span<double>(spectrum).first(block.size()));
        if (transform.forwardInPlace(spectrum) != 0)
            throw std::runtime_error("transform failed");
        sum += spectrum[2];
    }
    return sum;
}

double toSeconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

// Processor seconds of "sox <file> -n stat"; NaN when sox cannot be run.
double soxStatCpu(const std::string& file)
{
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "sox", input = file, noOutput = "-n", effect = "stat";
    char* argv[] = {program.data(), input.data(), noOutput.data(), effect.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "sox", &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return std::numeric_limits<double>::quiet_NaN();
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::numeric_limits<double>::quiet_NaN();
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// Processor seconds of sox on a recording of the format without samples: the
// least of five runs.
double soxStartupCpu(std::uint32_t fs, int bits)
{
    const std::string& empty = folder().recording(fs, bits, 0);
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 5; ++i)
        least = std::min(least, soxStatCpu(empty));
    return least;
}

void runLevels(benchmark::State& state, std::uint32_t fs, int bits, double seconds, bool preFilters)
{
    const std::string& file = folder().recording(fs, bits, seconds);
    const double soxStartup = soxStartupCpu(fs, bits);
    compute(file, preFilters);  // brings the file into the page cache
    const auto samples = static_cast<std::int64_t>(std::llround(seconds * fs));
    double refCpu = 0, refWall = 0, levCpu = 0, levWall = 0, soxCpu = 0, stagesCpu = 0;
    for (auto _ : state) {
        const double c0 = clockSeconds(CLOCK_THREAD_CPUTIME_ID), w0 = clockSeconds(CLOCK_MONOTONIC);
        benchmark::DoNotOptimize(readAndDecode(file));
        const double c1 = clockSeconds(CLOCK_THREAD_CPUTIME_ID), w1 = clockSeconds(CLOCK_MONOTONIC);
        auto lev = compute(file, preFilters);
        benchmark::DoNotOptimize(lev->data.data());
        const double c2 = clockSeconds(CLOCK_THREAD_CPUTIME_ID), w2 = clockSeconds(CLOCK_MONOTONIC);
        refCpu += c1 - c0;
        refWall += w1 - w0;
        levCpu += c2 - c1;
        levWall += w2 - w1;
        state.SetIterationTime(w2 - w1);
        state.PauseTiming();
        if (preFilters) {
            const double c3 = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
            benchmark::DoNotOptimize(filterAndTransform(fs, samples));
            stagesCpu += clockSeconds(CLOCK_THREAD_CPUTIME_ID) - c3;
        }
        soxCpu += soxStatCpu(file);
        state.ResumeTiming();
    }
    const double audio = seconds * static_cast<double>(state.iterations());
    state.counters["x_realtime"] = audio / levWall;
    state.counters["x_realtime_cpu"] = audio / levCpu;
    state.counters["ref_x_realtime"] = audio / refWall;
    state.counters["ref_x_realtime_cpu"] = audio / refCpu;
    state.counters["levels_over_ref"] = levWall / refWall;
    state.counters["levels_over_ref_cpu"] = levCpu / refCpu;
    if (preFilters)
        state.counters["filter_and_transform_over_ref_cpu"] = stagesCpu / refCpu;
    if (!std::isnan(soxCpu) && !std::isnan(soxStartup)) {
        const double soxPass = soxCpu - soxStartup * static_cast<double>(state.iterations());
        state.counters["sox_startup_ms"] = 1e3 * soxStartup;
        state.counters["sox_stat_x_realtime_cpu"] = audio / soxPass;
        state.counters["speed_over_sox_stat_cpu"] = soxPass / levCpu;
    }
}

// ---- A batch of recordings -----------------------------------------------------

// Eight one-hour recordings (48 kHz, 16 bits) computed as a batch with one
// worker and with eight, in the same run, after a reference pass that reads
// and decodes all eight on one thread.  "speedup" is the one-worker time over
// the eight-worker time; "eight_over_ref" the eight-worker time in reference
// passes.  Other work on the machine takes cores from the eight workers:
// "cores_used" says how many they had, "cores_available" how many eight busy
// threads got just before.
std::vector<std::string> batchRecordings()
{
    const std::string& hour = folder().recording(48000, 16, 3600);
    std::vector<std::string> files;
    for (int i = 1; i <= 8; ++i) {
        std::string name = "B";
        name += std::to_string(i);
        name += "_20230105_120000.wav";
        files.push_back(folder().file(name));
        if (!std::filesystem::exists(files.back()))
            std::filesystem::copy_file(hour, files.back());
    }
    return files;
}

// Wall seconds; cpu gets the process's processor seconds.
double computeBatch(const std::vector<std::string>& files, unsigned workers, double& cpu)
{
    const double c0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    TLevFileOptions options;
    options.dt = 0.1;
    options.highF = 10;
    options.lowF = std::numeric_limits<double>::quiet_NaN();
    std::vector<TLevFileBatchItem> items;
    for (const std::string& f : files)
        items.push_back({f, std::nullopt});
    const double w0 = clockSeconds(CLOCK_MONOTONIC);
    TLevFileBatch batch(std::move(items), options, workers);
    TWrappedBool cancel;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        TLevFileBatchResult r = batch.take(i, cancel, nullptr);
        if (!r.levFile || r.levFile->data.empty())
            throw std::runtime_error("batch recording not computed");
    }
    cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
    return clockSeconds(CLOCK_MONOTONIC) - w0;
}

// Cores that eight busy threads get from the machine for a moment: the
// most the eight workers can have, whatever the batch does.
double coresAvailable()
{
    const double c0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID), w0 = clockSeconds(CLOCK_MONOTONIC);
    {
        std::vector<std::jthread> spinners;
        for (int i = 0; i < 8; ++i)
            spinners.emplace_back([w0] {
                volatile double x = 0;
                while (clockSeconds(CLOCK_MONOTONIC) < w0 + 0.5)
                    for (int k = 0; k < 10000; ++k)
                        x = x + 1;
            });
    }
    return (clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0) / (clockSeconds(CLOCK_MONOTONIC) - w0);
}

void BM_Batch8Hours(benchmark::State& state)
{
    const std::vector<std::string> files = batchRecordings();
    for (const std::string& f : files)
        readAndDecode(f);  // into the page cache
    double ref = 0, one = 0, eight = 0, oneCpu = 0, eightCpu = 0, available = 0;
    for (auto _ : state) {
        const double w0 = clockSeconds(CLOCK_MONOTONIC);
        for (const std::string& f : files)
            benchmark::DoNotOptimize(readAndDecode(f));
        ref = clockSeconds(CLOCK_MONOTONIC) - w0;
        one = computeBatch(files, 1, oneCpu);
        available = coresAvailable();
        eight = computeBatch(files, 8, eightCpu);
        state.SetIterationTime(eight);
    }
    state.counters["ref_s"] = ref;
    state.counters["one_worker_s"] = one;
    state.counters["eight_workers_s"] = eight;
    state.counters["speedup"] = one / eight;
    // Processor time of the eight workers over that of one: 1 when the batch
    // does no more work than the recordings one after the other.
    state.counters["cpu_eight_over_one"] = eightCpu / oneCpu;
    // Cores the eight workers had on average, and what eight busy threads
    // got just before them.
    state.counters["cores_used"] = eightCpu / eight;
    state.counters["cores_available"] = available;
    state.counters["eight_over_ref"] = eight / ref;
    state.counters["x_realtime_eight"] = 8 * 3600 / eight;
}

BENCHMARK(BM_Batch8Hours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_Levels96k24Default(benchmark::State& s) { runLevels(s, 96000, 24, 600, true); }
void BM_Levels96k24NoPreFilter(benchmark::State& s) { runLevels(s, 96000, 24, 600, false); }
void BM_Levels48k16Default(benchmark::State& s) { runLevels(s, 48000, 16, 600, true); }
void BM_Levels576k16Default(benchmark::State& s) { runLevels(s, 576000, 16, 600, true); }

BENCHMARK(BM_Levels96k24Default)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_Levels96k24NoPreFilter)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_Levels48k16Default)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_Levels576k16Default)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

std::size_t resultBytes(const TLevFile& lev)
{
    std::size_t bytes = lev.data.capacity() * sizeof(TLeqLpk);
    for (const auto& row : lev.spectrum)
        bytes += row.capacity() * sizeof(double);
    return bytes;
}

// Peak heap of one computation of a 96 kHz 24-bit recording of the given minutes.
void runMemory(benchmark::State& state, double minutes)
{
    const std::string& file = folder().recording(96000, 24, minutes * 60);
    double peakMB = 0, resultMB = 0;
    std::int64_t allocations = 0;
    long maxrssBefore = 0, maxrssAfter = 0;
    for (auto _ : state) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        maxrssBefore = usage.ru_maxrss;
        const std::int64_t before = heapInUse.load();
        heapPeak.store(before);
        const std::int64_t allocationsBefore = heapAllocations.load();
        auto lev = compute(file, true);
        allocations = heapAllocations.load() - allocationsBefore;
        peakMB = static_cast<double>(heapPeak.load() - before) / 1e6;
        resultMB = static_cast<double>(resultBytes(*lev)) / 1e6;
        getrusage(RUSAGE_SELF, &usage);
        maxrssAfter = usage.ru_maxrss;
    }
    state.counters["peak_heap_MB"] = peakMB;
    state.counters["result_MB"] = resultMB;
    state.counters["working_MB"] = peakMB - resultMB;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["maxrss_growth_MB"] = static_cast<double>(maxrssAfter - maxrssBefore) / 1024.0;
    state.counters["x_realtime"] =
        benchmark::Counter(minutes * 60 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LevelsMemory96k24_10min(benchmark::State& s) { runMemory(s, 10); }
void BM_LevelsMemory96k24_60min(benchmark::State& s) { runMemory(s, 60); }

BENCHMARK(BM_LevelsMemory96k24_10min)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LevelsMemory96k24_60min)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---- Level files -----------------------------------------------------------------

// One day at 0.1 s periods with spectra: 864000 periods, 43 bands, levels
// with full-precision fractions as the computation gives them.
const TLevFile& dayLevFile()
{
    static const TLevFile lev = [] {
        TLevFile f;
        f.hydrophoneID = "H1";
        f.startTime = 45000;
        f.dt = 0.1;
        f.bits = 24;
        f.audioFormat = TWAVAudioFormat::PCM;
        f.WAVFilename = "/survey/H1_20230105_000000.wav";
        f.LVXFilename = folder().file("H1_20230105_000000.lvx");
        f.bands.init(TMedium::Water);
        const std::size_t periods = 864000;
        std::mt19937_64 rng(3);
        std::normal_distribution<double> g(0, 3);
        f.data.resize(periods);
        for (std::size_t k = 0; k < periods; ++k) {
            const double slow = -60 + 10 * std::sin(static_cast<double>(k) * 1e-4);
            f.data[k] = {slow + g(rng), slow + 12 + g(rng)};
        }
        f.spectrum.assign(43, std::vector<double>(periods));
        for (std::size_t i = 0; i < 43; ++i)
            for (std::size_t k = 0; k < periods; ++k)
                f.spectrum[i][k] = f.data[k].Leq - 15 - 0.3 * static_cast<double>(i) + g(rng);
        return f;
    }();
    return lev;
}

void BM_LvxWriteDay(benchmark::State& state)
{
    const TLevFile& lev = dayLevFile();
    TTagList tags;
    for (auto _ : state)
        lev.writeXML(&tags, "");
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(lev.LVXFilename)) / 1e6;
}

void BM_LvxReadDay(benchmark::State& state)
{
    const TLevFile& lev = dayLevFile();
    TTagList tags;
    TStderrMessageBox messages;
    lev.writeXML(&tags, "");
    for (auto _ : state) {
        auto read = TLevFile::createFromXML(lev.LVXFilename, tags, messages);
        if (read->dataLength() != lev.dataLength())
            state.SkipWithError("level file did not read back");
        benchmark::DoNotOptimize(read->data.data());
    }
}

BENCHMARK(BM_LvxWriteDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LvxReadDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
