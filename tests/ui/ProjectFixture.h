#pragma once

#include "core/MessageBox.h"
#include "core/DateTime.h"
#include "core/Settings.h"
#include "recordings/Hydrophones.h"
#include "recordings/LevFile.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace snv::test {

inline TDateTime fixtureStart()
{
    return encodeDateTime({2023, 1, 5, 12, 0, 0, 0});
}

// A level file of a recorder made in memory: periods of dt seconds from
// start, levels and band levels (uncalibrated, as stored) from the given
// functions of the period index; NaN leaves a gap.
struct TLevFileSpec {
    std::string id;
    TDateTime start = fixtureStart();
    double dt = 1;
    int periods = 60;
    int bandCount = 43;
    std::string calFileName;
    std::function<double(int)> leq = [](int) { return -60.0; };
    std::function<double(int)> lpk = [](int) { return -40.0; };
    std::function<double(int, int)> band = [](int, int) { return -75.0; };
};

inline std::unique_ptr<TLevFile> makeLevFile(const TLevFileSpec& spec)
{
    auto file = std::make_unique<TLevFile>();
    file->hydrophoneID = spec.id;
    file->LVXFilename = spec.id + "_" + std::to_string(static_cast<long long>(spec.start * 86400)) + ".lvx";
    file->startTime = spec.start;
    file->dt = spec.dt;
    file->CALFileName = spec.calFileName;
    file->bands.init(TMedium::Water);
    file->bands.setMaxBandInd(spec.bandCount - 1);
    file->data.resize(static_cast<std::size_t>(spec.periods));
    for (int i = 0; i < spec.periods; ++i)
        file->data[static_cast<std::size_t>(i)] = {spec.leq(i), spec.lpk(i)};
    file->spectrum.assign(static_cast<std::size_t>(spec.bandCount),
                          std::vector<double>(static_cast<std::size_t>(spec.periods)));
    for (int b = 0; b < spec.bandCount; ++b)
        for (int i = 0; i < spec.periods; ++i)
            file->spectrum[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)] = spec.band(b, i);
    return file;
}

// Adds the file to the project; a recorder's bands follow its file.
inline THydrophone& addRecorderFile(THydrophones& phones, const TLevFileSpec& spec, double calibration)
{
    auto file = makeLevFile(spec);
    TStderrMessageBox messages;
    THydrophone* phone = phones.addLevFile(file, messages);
    if (!phone)
        throw std::runtime_error("the project refused the level file of " + spec.id);
    phone->bands.setMaxBandInd(spec.bandCount - 1);
    phone->calibration.actualLevel = calibration;
    phone->calibration.wavFileLevel = std::isnan(calibration) ? calibration : 0;
    return *phone;
}

} // namespace snv::test
