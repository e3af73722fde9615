// Chunked reading of long mono recordings at 96 kHz, by sample format.  The
// files are made once in a temporary folder, so they are read from the page
// cache.
#include "core/MessageBox.h"
#include "recordings/WAVReader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace snv;

namespace {

constexpr std::int32_t rate = 96000;
// At 96 kHz, 180 s is 17,280,000 frames; mono makes that the sample count, about 34.6 MB of data
// at 16 bits.
constexpr std::int64_t frames = std::int64_t(rate) * 180; // three minutes

// Each value indexes names_ and becomes the last digit of its file's name, so the four values must
// stay 0 to 3.
enum Format { Pcm16, Pcm24, Pcm32, Float32 };

// Each format's file is written into one temporary folder on its first file() call; later calls
// return the same path, and the destructor deletes the folder.
class BenchFiles {
public:
    BenchFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sonivel-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder, so
        // pattern then holds the real path.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
    }
    ~BenchFiles()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder_, ec);
    }

    const std::string& file(Format format)
    {
        std::string& name = names_[format];
        // An empty name means this format is not yet written; e.g. Pcm24 gives
        // "H1_20230105_123001.wav".
        if (name.empty()) {
            name = (folder_ / ("H1_20230105_12300" + std::to_string(int(format)) + ".wav")).string();
            write(format, name);
        }
        return name;
    }

private:
    static void write(Format format, const std::string& name)
    {
        TWAVInfo info;
        info.channels = 1;
        info.fs = rate;
        // Pcm32 and Float32 both report 32 bits; the writer called below sets integer or float.
        info.bits = format == Pcm16 ? 16 : format == Pcm24 ? 24 : 32;
        std::vector<double> signal(static_cast<std::size_t>(frames));
        // A 1 kHz sine at 0.7 of full scale, 96 samples per cycle, so each integer scaling below
        // stays inside its type's range.
        for (std::size_t i = 0; i < signal.size(); ++i)
            signal[i] = 0.7 * std::sin(2 * M_PI * 1000.0 * double(i) / rate);
        switch (format) {
        case Pcm16: {
            std::vector<std::int16_t> s(signal.size());
            for (std::size_t i = 0; i < s.size(); ++i)
                s[i] = static_cast<std::int16_t>(std::lrint(signal[i] * 32767));
            TWAVReader::writeWAV16(name, info, s);
            break;
        }
        case Pcm24: {
            TInteger24Array s(signal.size());
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Negative values wrap to two's complement in 32 bits; the three low bytes, least
                // significant first, keep the 24-bit sample.
                const auto v = static_cast<std::uint32_t>(std::lrint(signal[i] * 8388607));
                s[i] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
            }
            TWAVReader::writeWAV24(name, info, s);
            break;
        }
        case Pcm32: {
            std::vector<std::int32_t> s(signal.size());
            for (std::size_t i = 0; i < s.size(); ++i)
                s[i] = static_cast<std::int32_t>(std::lrint(signal[i] * 2147483647.0));
            TWAVReader::writeWAV32PCM(name, info, s);
            break;
        }
        case Float32: {
            std::vector<float> s(signal.begin(), signal.end());
            TWAVReader::writeWAV32(name, info, s);
            break;
        }
        }
    }

    std::filesystem::path folder_;
    std::string names_[4];
};

BenchFiles& files()
{
    // One instance for every benchmark, so each file is written once per process.
    static BenchFiles instance;
    return instance;
}

void BM_ChunkRead(benchmark::State& state, Format format)
{
    const std::string& file = files().file(format);
    TWAVReader reader;
    TStderrMessageBox messages;
    // The header read here also fills nSamples() and bits(), which the counters use after the
    // loop.
    if (!reader.readWAVInfo(file, nullptr, messages)) {
        state.SkipWithError("header not read");
        return;
    }
    std::vector<double> buffer;
    double sum = 0;
    for (auto _ : state) {
        // Each iteration reads the whole file again from its start; one sample per chunk goes into
        // sum so the reads cannot be optimised away.
        reader.setupForReadChunk(file, buffer);
        while (reader.readChunk(buffer))
            sum += buffer[17];
        reader.teardownAfterChunks();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * reader.nSamples());
    // The bytes are 2, 3 or 4 per sample, from the format's bits.
    state.SetBytesProcessed(state.iterations() * reader.nSamples() * (reader.bits() / 8));
}

} // namespace

BENCHMARK_CAPTURE(BM_ChunkRead, pcm16_mono_96k, Pcm16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChunkRead, pcm24_mono_96k, Pcm24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChunkRead, pcm32_mono_96k, Pcm32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChunkRead, float_mono_96k, Float32)->Unit(benchmark::kMillisecond);
