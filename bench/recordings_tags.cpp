// Opening a level file that holds many tags.
//
// A level file of one hour of 1 s periods (43 bands) is written once by the
// project's own writer with n tags inside its span, then read again and
// again, each time as a fresh project opens it:
//   distinct    n tags that differ in their times, the list empty before;
//   again       the same file read into the list its first reading filled,
//               as the file of a second recorder that holds the same tags;
//   equal       n tags equal in every field (parts of one selection over
//               recorders recording at once), the list empty before.
// "tags_per_s" counts the tags read; the hour of levels costs the same in
// every case, and BM_LevFileWithoutTags times it alone.
#include "core/MessageBox.h"
#include "core/Tag.h"
#include "recordings/LevFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

using namespace snv;

namespace {

constexpr int periods = 3600;
constexpr int tagBandCount = 43;

TDateTime tagsFileStart() { return encodeDateTime({2023, 3, 1, 0, 0, 0, 0}); }

std::string tagsFileName(const std::string& what, std::int64_t n)
{
    return (std::filesystem::temp_directory_path() / ("sonivel_bench_tags_" + what + std::to_string(n) + ".lvx"))
        .string();
}

// n tags over the hour, 30 ms each, or n copies of one tag.
TTagList benchTags(std::int64_t n, bool equal)
{
    TTagList tags;
    if (n <= 0)
        return tags;
    const std::int64_t spacing = equal ? 0 : (periods * 1000LL - 100) / n;
    for (std::int64_t i = 0; i < n; ++i) {
        TTag tag;
        tag.startTime = incMilliSecond(tagsFileStart(), 10 + i * spacing);
        tag.endTime = incMilliSecond(tag.startTime, 30);
        tag.name = equal ? "ship" : "ship " + std::to_string(i);
        tag.comment = "passing";
        tag.exclude = i % 3 == 0;
        tags.add(tag);
    }
    return tags;
}

std::string writeTagsFile(const std::string& what, std::int64_t n, bool equal)
{
    TLevFile file;
    file.hydrophoneID = "H1";
    file.LVXFilename = tagsFileName(what, n);
    file.startTime = tagsFileStart();
    file.dt = 1;
    file.bits = 16;
    file.audioFormat = TWAVAudioFormat::PCM;
    file.bands.init(TMedium::Water);
    file.data.resize(periods);
    for (int p = 0; p < periods; ++p)
        file.data[static_cast<std::size_t>(p)] = {-60.0 + (p % 97) * 0.1, -40.0 + (p % 89) * 0.1};
    file.spectrum.assign(tagBandCount, std::vector<double>(periods));
    for (int b = 0; b < tagBandCount; ++b)
        for (int p = 0; p < periods; ++p)
            file.spectrum[static_cast<std::size_t>(b)][static_cast<std::size_t>(p)] = -80.0 + ((p * 7 + b) % 301) * 0.1;
    const TTagList tags = benchTags(n, equal);
    file.writeXML(&tags, "");
    return file.LVXFilename;
}

void readInto(benchmark::State& state, const std::string& name, TTagList& tags, std::size_t expected)
{
    TStderrMessageBox messages;
    const std::unique_ptr<TLevFile> file = TLevFile::createFromXML(name, tags, messages);
    if (!file || file->dataLength() != periods || tags.size() != expected)
        state.SkipWithError("the level file did not read back whole");
}

// range(0): the tags; range(1): 0 distinct, 1 read again, 2 equal.
void BM_OpenLevFileWithTags(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const int kind = static_cast<int>(state.range(1));
    const bool equal = kind == 2;
    const std::string name = writeTagsFile(equal ? "equal" : "distinct", n, equal);
    TTagList first;
    if (kind == 1)
        readInto(state, name, first, static_cast<std::size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        TTagList tags;
        for (const TTag& t : first)
            tags.add(t);
        state.ResumeTiming();
        readInto(state, name, tags, static_cast<std::size_t>(n));
    }
    state.counters["tags_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove(name);
}

void BM_LevFileWithoutTags(benchmark::State& state)
{
    const std::string name = writeTagsFile("none", 0, false);
    for (auto _ : state) {
        TTagList tags;
        readInto(state, name, tags, 0);
    }
    std::filesystem::remove(name);
}

} // namespace

BENCHMARK(BM_OpenLevFileWithTags)
    ->ArgNames({"tags", "kind"})
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({20000, 2})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_LevFileWithoutTags)->Unit(benchmark::kMillisecond)->Iterations(2);
