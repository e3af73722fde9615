#pragma once

// The benchmarks' long project: 4 recorders of 30 days each, as hourly level
// files of 1 s periods with 43 third-octave bands (water) and a few missing
// values, all calibrated (about 4 GB of levels, made in some 15 s).

#include "core/MessageBox.h"
#include "core/Settings.h"
#include "recordings/Hydrophones.h"

#include "SyntheticLevels.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace snv::bench {

constexpr int recorderCount = 4;
constexpr int days = 30;
constexpr int periodsPerFile = 3600;
constexpr int bandCount = 43;

inline TDateTime projectStart() { return encodeDateTime({2023, 1, 1, 0, 0, 0, 0}); }

// Levels around 100 dB with an occasional gap.
struct Levels : SyntheticLevels {
    explicit Levels(std::uint64_t seed) : SyntheticLevels(seed, 1000) {}
};

inline std::unique_ptr<TLevFile> hourFile(const std::string& id, int hour, Levels& levels)
{
    auto file = std::make_unique<TLevFile>();
    file->hydrophoneID = id;
    file->LVXFilename = id + "_" + std::to_string(hour) + ".lvx";
    file->startTime = incMilliSecond(projectStart(), std::int64_t(hour) * 3600 * 1000);
    file->dt = 1;
    file->bands.init(TMedium::Water);
    file->data.resize(periodsPerFile);
    for (TLeqLpk& d : file->data)
        d = {levels.next() - 150, levels.next() - 130};
    file->spectrum.assign(bandCount, std::vector<double>(periodsPerFile));
    for (auto& row : file->spectrum)
        for (double& v : row)
            v = levels.next() - 165;
    return file;
}

// Fills an empty project with the first `recorders` recorders, calibrated.
inline void fillProject(THydrophones& made, int recorders = recorderCount)
{
    TStderrMessageBox messages;
    for (int r = 0; r < recorders; ++r) {
        Levels levels(static_cast<std::uint64_t>(r + 1));
        const std::string id = "H" + std::to_string(r + 1);
        for (int hour = 0; hour < days * 24; ++hour) {
            auto file = hourFile(id, hour, levels);
            made.addLevFile(file, messages);
        }
        made[static_cast<std::size_t>(r)].calibration.actualLevel = 170;
        made[static_cast<std::size_t>(r)].calibration.wavFileLevel = 0;
    }
}

// A formula weighting (the costliest kind to evaluate).
inline TWeighting noaaLowFrequency()
{
    TWeighting w;
    w.isFormula = true;
    w.formulaName = "MarineMammal";
    w.setSeaMammalParams(1, 2, 0.2, 19, 0.13, 179);
    return w;
}

} // namespace snv::bench
