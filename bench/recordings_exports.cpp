// Exports of a selection: the sample-level file and a new level file.
//
// One project is generated in memory once: 4 recorders of 2 days each, as
// hourly level files of 1 s periods with 43 third-octave bands (water), all
// calibrated.  The selection is the second day (86400 periods per
// recorder), so a run that visits only the selection's periods costs half
// of one that walks the project.  "extra_MB" is the growth of the process's
// peak resident memory during the export (the project itself excluded),
// "lines_per_s" the sample lines written per second.
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "recordings/Hydrophones.h"
#include "recordings/ProjectExports.h"

#include "PeakResident.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace snv;
using snv::bench::peakResidentKb;
using snv::bench::resetPeakResident;

namespace {

constexpr int recorderCount = 4;
constexpr int hours = 48;
constexpr int periodsPerFile = 3600;
constexpr int bandCount = 43;

TDateTime exportsStart() { return encodeDateTime({2023, 3, 1, 0, 0, 0, 0}); }

std::unique_ptr<TLevFile> exportHourFile(const std::string& id, int hour)
{
    auto file = std::make_unique<TLevFile>();
    file->hydrophoneID = id;
    file->LVXFilename = id + "_" + std::to_string(hour) + ".lvx";
    file->startTime = incMilliSecond(exportsStart(), std::int64_t(hour) * 3600 * 1000);
    file->dt = 1;
    file->bits = 16;
    file->audioFormat = TWAVAudioFormat::PCM;
    file->bands.init(TMedium::Water);
    file->data.resize(periodsPerFile);
    for (int p = 0; p < periodsPerFile; ++p)
        file->data[static_cast<std::size_t>(p)] = {-60.0 + (p % 97) * 0.1, -40.0 + (p % 89) * 0.1};
    file->spectrum.assign(bandCount, std::vector<double>(periodsPerFile));
    for (int b = 0; b < bandCount; ++b)
        for (int p = 0; p < periodsPerFile; ++p)
            file->spectrum[static_cast<std::size_t>(b)][static_cast<std::size_t>(p)] =
                (p + b) % 1009 == 0 ? std::numeric_limits<double>::quiet_NaN() : -80.0 + ((p * 7 + b) % 301) * 0.1;
    return file;
}

THydrophones& exportsProject()
{
    static const std::unique_ptr<THydrophones> p = [] {
        auto made = std::make_unique<THydrophones>();
        TStderrMessageBox messages;
        for (int r = 0; r < recorderCount; ++r) {
            const std::string id = "H" + std::to_string(r + 1);
            for (int hour = 0; hour < hours; ++hour) {
                auto file = exportHourFile(id, hour);
                made->addLevFile(file, messages);
            }
            (*made)[static_cast<std::size_t>(r)].calibration.zero();
        }
        return made;
    }();
    return *p;
}

TTimeRange secondDay()
{
    return {incMilliSecond(exportsStart(), 24LL * 3600 * 1000), incMilliSecond(exportsStart(), 48LL * 3600 * 1000)};
}


std::string outputName(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

TExportScope scopeFor(bool linear)
{
    TExportScope scope;
    scope.selection = secondDay();
    scope.weighting.linear = linear;
    scope.weighting.weightingLabel = linear ? "Lin" : "W";
    if (!linear)
        scope.weighting.addAttenuation({1000, -10});
    return scope;
}

void BM_SampleLevelsFile(benchmark::State& state)
{
    const THydrophones& project = exportsProject();
    const TExportScope scope = scopeFor(state.range(0) != 0);
    const std::string name = outputName("sonivel_bench_levels.txt");
    resetPeakResident();
    const long before = peakResidentKb();
    for (auto _ : state) {
        const std::string error = writeSampleLevelsFile(name, project, {}, scope);
        if (!error.empty())
            state.SkipWithError(error.c_str());
    }
    const double lines = 86400.0 * recorderCount;
    state.counters["extra_MB"] = static_cast<double>(peakResidentKb() - before) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(name)) / (1024.0 * 1024.0);
    state.counters["lines_per_s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove(name);
}

void BM_NewLevFile(benchmark::State& state)
{
    const THydrophones& project = exportsProject();
    const std::string name = outputName("sonivel_bench_new.lvx");
    resetPeakResident();
    const long before = peakResidentKb();
    for (auto _ : state) {
        const TNewLevFileResult result = createNewLevFile(project, secondDay(), "H2", "New", name);
        if (!result.written)
            state.SkipWithError(result.message.c_str());
    }
    state.counters["extra_MB"] = static_cast<double>(peakResidentKb() - before) / 1024.0;
    std::filesystem::remove(name);
}

} // namespace

BENCHMARK(BM_SampleLevelsFile)->ArgName("linear")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NewLevFile)->Unit(benchmark::kMillisecond)->Iterations(2);
