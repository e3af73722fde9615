// Encoding and decoding of level series as level files store them: SynLZ of
// the doubles' bytes, then Base64.  Throughput is in bytes of doubles.
#include "core/Base64.h"
#include "core/MyCompression.h"
#include "core/SynLZ.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <vector>

using namespace snv;

namespace {

constexpr std::size_t levelCount = 864000; // ten days of 1 s levels

// Series 0: a slowly varying, noisy underwater level in dB with a daily and an
// hourly swing and gaps of missing periods (NaN).  Series 1: the same rounded
// to 0.1 dB, which repeats bytes far more often.
const std::vector<double>& levels(int series)
{
    static const std::vector<std::vector<double>> all = [] {
        std::mt19937_64 rng(42);
        std::normal_distribution<double> noise(0, 1.5);
        std::vector<double> noisy(levelCount);
        for (std::size_t i = 0; i < levelCount; ++i) {
            const double t = double(i);
            noisy[i] = 95 + 10 * std::sin(2 * std::numbers::pi * t / 86400)
                     + 3 * std::sin(2 * std::numbers::pi * t / 3600) + noise(rng);
            if (i % 50000 < 1000)
                noisy[i] = std::numeric_limits<double>::quiet_NaN();
        }
        std::vector<double> rounded(noisy);
        for (double& v : rounded)
            v = std::isnan(v) ? v : std::nearbyint(v * 10) / 10;
        return std::vector<std::vector<double>>{noisy, rounded};
    }();
    return all[std::size_t(series)];
}

std::span<const std::uint8_t> bytesOf(const std::vector<double>& values)
{
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size() * sizeof(double)};
}

std::vector<std::uint8_t> streamOf(const std::vector<double>& values)
{
    std::vector<std::uint8_t> stream(SynLZ::compressBound(values.size() * sizeof(double)));
    stream.resize(SynLZ::compress(bytesOf(values), stream));
    return stream;
}

void report(benchmark::State& state, const std::vector<double>& values, std::size_t compressedSize)
{
    state.SetBytesProcessed(std::int64_t(state.iterations() * values.size() * sizeof(double)));
    state.counters["ratio"] = double(compressedSize) / double(values.size() * sizeof(double));
}

void EncodeToBase64(benchmark::State& state)
{
    const auto& values = levels(int(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = TMyCompression::compressTDoubleDynArrayToBase64(values);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    report(state, values, size);
}

void DecodeFromBase64(benchmark::State& state)
{
    const auto& values = levels(int(state.range(0)));
    const std::string text = TMyCompression::compressTDoubleDynArrayToBase64(values);
    for (auto _ : state) {
        std::vector<double> back = TMyCompression::decompressTDoubleDynArrayFromBase64(text);
        benchmark::DoNotOptimize(back.data());
    }
    report(state, values, text.size());
}

void SynLZCompress(benchmark::State& state)
{
    const auto& values = levels(int(state.range(0)));
    std::vector<std::uint8_t> stream(SynLZ::compressBound(values.size() * sizeof(double)));
    std::size_t size = 0;
    for (auto _ : state) {
        size = SynLZ::compress(bytesOf(values), stream);
        benchmark::DoNotOptimize(stream.data());
    }
    report(state, values, size);
}

void SynLZDecompress(benchmark::State& state)
{
    const auto& values = levels(int(state.range(0)));
    const std::vector<std::uint8_t> stream = streamOf(values);
    std::vector<std::uint8_t> out(values.size() * sizeof(double));
    for (auto _ : state) {
        SynLZ::decompress(stream, out);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, values, stream.size());
}

void Base64Encode(benchmark::State& state)
{
    const auto& values = levels(int(state.range(0)));
    const std::vector<std::uint8_t> stream = streamOf(values);
    for (auto _ : state) {
        std::string text = base64Encode(stream);
        benchmark::DoNotOptimize(text.data());
    }
    report(state, values, stream.size());
}

void Base64Decode(benchmark::State& state)
{
    const auto& values = levels(int(state.range(0)));
    const std::vector<std::uint8_t> stream = streamOf(values);
    const std::string text = base64Encode(stream);
    for (auto _ : state) {
        std::vector<std::uint8_t> back = base64Decode(text);
        benchmark::DoNotOptimize(back.data());
    }
    report(state, values, stream.size());
}

} // namespace

BENCHMARK(EncodeToBase64)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeFromBase64)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SynLZCompress)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SynLZDecompress)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Encode)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
