// The batch converter's level part for one audio file of a measurement
// folder: opening its meter stores and taking the audio file's hour of Leq,
// peak and third-octave levels (3600 intervals of 1 s).
//
// The stores are sparse files of 1 MiB to 4 GiB (Arg: MiB of LZeq.bid; the
// third-octave store is 36 times as large, up to 144 GiB), so making them
// costs no disk.  Only the hour the audio file needs is read: "extra_MB",
// the growth of the process's peak resident memory, and the time stay the
// same whatever the size of the stores.  The reference beside it decodes the
// LZeq store whole (ProcessBinaryFile), as the converter once decoded all
// three stores.
#include "core/MessageBox.h"
#include "recordings/DuoFile.h"
#include "recordings/LevFile.h"
#include "recordings/MeterConversion.h"
#include "recordings/MeterStores.h"

#include "PeakResident.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using namespace snv;
using snv::bench::peakResidentKb;
using snv::bench::resetPeakResident;

namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// A measurement folder from 12:00 with sparse stores of the given size.
fs::path measurementFolder(std::int64_t leqMiB)
{
    const fs::path folder = fs::temp_directory_path() / "sonivel_bench_meter" / "20190312_120000";
    fs::create_directories(folder / "settings" / "configuration");
    fs::create_directories(folder / "Audio");
    writeText(folder / "settings" / "infos.xml",
              "<Infos><SiteName>SITE</SiteName><ActiveConfiguration>Config1</ActiveConfiguration></Infos>");
    writeText(folder / "settings" / "configuration" / "Config1.xml",
              "<Configuration><Param><RecordingInterval>1</RecordingInterval></Param></Configuration>");
    writeText(folder / "Audio" / "130000_140000.mp3", "");
    const auto bytes = static_cast<std::uintmax_t>(leqMiB) << 20;
    for (const char* store : {"LZeq.bid", "LZpeak.bid"}) {
        writeText(folder / store, "");
        fs::resize_file(folder / store, bytes);
    }
    writeText(folder / "OctLeq3.bid", "");
    fs::resize_file(folder / "OctLeq3.bid", bytes * 36);
    return folder;
}


void BM_MeterLevelsOfAnHour(benchmark::State& state)
{
    const fs::path folder = measurementFolder(state.range(0));
    const std::string audio = (folder / "Audio" / "130000_140000.mp3").string();
    TDuoFile duo;
    duo.ReadFolder(folder.string());
    TStderrMessageBox messages;
    resetPeakResident();
    const long before = peakResidentKb();
    for (auto _ : state) {
        const TMeterStores stores = openMeterStores(folder.string(), duo, messages);
        const TMeterAudioPlan plan = planMeterAudioFile(duo, meterMeasurementEnd(duo, stores), audio, folder.string());
        const TLevFile levels = meterLevelFile(*plan.file, duo, stores, messages);
        benchmark::DoNotOptimize(levels.data.data());
    }
    state.counters["extra_MB"] = static_cast<double>(peakResidentKb() - before) / 1024.0;
    fs::remove_all(folder.parent_path());
}

void BM_WholeLZeqStore(benchmark::State& state)
{
    const fs::path folder = measurementFolder(state.range(0));
    TStderrMessageBox messages;
    resetPeakResident();
    const long before = peakResidentKb();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessBinaryFile((folder / "LZeq.bid").string(), messages).data());
    state.counters["extra_MB"] = static_cast<double>(peakResidentKb() - before) / 1024.0;
    fs::remove_all(folder.parent_path());
}

// A measurement whose stores hold 10 records of 4.33 ms or 20 ms (Arg:
// the interval in microseconds) with an audio file named to last a day:
// the names claim millions of intervals, the stores hold 10.  The level
// file is bounded by the stores (fitMeterAudioToLevels); the reference
// beside it takes every interval the names claim, as the converter once
// did (1.3 GB at 20 ms, 6 GB at 4.33 ms).
fs::path shortStoresFolder(std::int64_t intervalMicroseconds)
{
    const fs::path folder = fs::temp_directory_path() / "sonivel_bench_meter_short" / "20190312_120000";
    fs::create_directories(folder / "settings" / "configuration");
    fs::create_directories(folder / "Audio");
    writeText(folder / "settings" / "infos.xml",
              "<Infos><SiteName>SITE</SiteName><ActiveConfiguration>Config1</ActiveConfiguration></Infos>");
    writeText(folder / "settings" / "configuration" / "Config1.xml",
              "<Configuration><Param><RecordingInterval>" + std::to_string(intervalMicroseconds / 1e6) +
                  "</RecordingInterval></Param></Configuration>");
    writeText(folder / "Audio" / "120000_115959.mp3", "");
    writeText(folder / "LZeq.bid", std::string(2 * 10, '\x10'));
    writeText(folder / "LZpeak.bid", std::string(2 * 10, '\x20'));
    writeText(folder / "OctLeq3.bid", std::string(72 * 10, '\x08'));
    return folder;
}

void meterLevelsOfShortStores(benchmark::State& state, bool bounded)
{
    const fs::path folder = shortStoresFolder(state.range(0));
    const std::string audio = (folder / "Audio" / "120000_115959.mp3").string();
    TDuoFile duo;
    duo.ReadFolder(folder.string());
    TStderrMessageBox messages;
    resetPeakResident();
    const long before = peakResidentKb();
    std::int64_t periods = 0;
    for (auto _ : state) {
        const TMeterStores stores = openMeterStores(folder.string(), duo, messages);
        const TMeterAudioPlan plan = planMeterAudioFile(duo, meterMeasurementEnd(duo, stores), audio, folder.string());
        TMeterAudioFile file = *plan.file;
        if (bounded)
            file = *fitMeterAudioToLevels(file, duo, stores.records()).file;
        const TLevFile levels = meterLevelFile(file, duo, stores, messages);
        periods = levels.dataLength();
        benchmark::DoNotOptimize(levels.data.data());
    }
    state.counters["periods"] = static_cast<double>(periods);
    state.counters["extra_MB"] = static_cast<double>(peakResidentKb() - before) / 1024.0;
    fs::remove_all(folder.parent_path());
}

void BM_MeterLevelsOfShortStores(benchmark::State& state) { meterLevelsOfShortStores(state, true); }
void BM_MeterLevelsAsTheNamesClaim(benchmark::State& state) { meterLevelsOfShortStores(state, false); }

} // namespace

BENCHMARK(BM_MeterLevelsOfShortStores)->ArgName("interval_us")->Arg(4330)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeterLevelsAsTheNamesClaim)->ArgName("interval_us")->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WholeLZeqStore)->ArgName("LZeq_MiB")->Arg(1)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeterLevelsOfAnHour)->ArgName("LZeq_MiB")->Arg(1)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
