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

} // namespace

BENCHMARK(BM_WholeLZeqStore)->ArgName("LZeq_MiB")->Arg(1)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeterLevelsOfAnHour)->ArgName("LZeq_MiB")->Arg(1)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
