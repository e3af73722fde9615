#pragma once

// Level files of a long survey, written once by the project's own writer
// into a folder under the temporary directory and kept for later runs: each
// recorder's days as 10-minute files of 0.1 s periods with the 36 bands of a
// 96 kHz recording in water (12.5 Hz to 40 kHz), levels around 100 dB with an
// occasional gap, calibrated in the file.  A survey of deployments places its
// days where asked (day 0 the first day).

#include "recordings/Calibration.h"
#include "recordings/LevFile.h"

#include "SyntheticLevels.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace snv::bench {

constexpr double surveyPeriod = 0.1;
constexpr int surveyPeriodsPerFile = 6000; // 10 minutes
constexpr int surveyFilesPerDay = 144;
constexpr int surveyBandCount = 36;        // bands -19 ... 16
constexpr std::int64_t surveyPeriodsPerDay = std::int64_t(surveyPeriodsPerFile) * surveyFilesPerDay;

inline TDateTime surveyStart() { return encodeDateTime({2023, 1, 1, 0, 0, 0, 0}); }

// Levels around 100 dB with an occasional gap.
struct SurveyLevels : SyntheticLevels {
    explicit SurveyLevels(std::uint64_t seed) : SyntheticLevels(seed, 100000) {}
};

inline std::string surveyFileName(const std::string& folder, int recorder, int day, int file)
{
    return folder + "/H" + std::to_string(recorder + 1) + "_d" + std::to_string(day) + "_" + std::to_string(file) +
           ".lvx";
}

// Writes one 10-minute level file of a recorder.
inline void writeSurveyFile(const std::string& name, int recorder, int day, int file, const std::string& calibration)
{
    SurveyLevels levels(static_cast<std::uint64_t>(recorder) * 1000003 + static_cast<std::uint64_t>(day) * 1009 +
                        static_cast<std::uint64_t>(file) + 1);
    TLevFile lev;
    lev.hydrophoneID = "H" + std::to_string(recorder + 1);
    lev.LVXFilename = name;
    lev.WAVFilename = name.substr(0, name.size() - 4) + ".wav";
    lev.startTime = incMilliSecond(surveyStart(), (std::int64_t(day) * surveyFilesPerDay + file) * 600 * 1000);
    lev.dt = surveyPeriod;
    lev.bits = 24;
    lev.audioFormat = TWAVAudioFormat::PCM;
    lev.bands = {-19, -19 + surveyBandCount - 1, TMedium::Water};
    lev.data.resize(surveyPeriodsPerFile);
    for (TLeqLpk& d : lev.data)
        d = {levels.next() - 170, levels.next() - 150};
    lev.spectrum.assign(surveyBandCount, std::vector<double>(surveyPeriodsPerFile));
    for (auto& row : lev.spectrum)
        for (double& v : row)
            v = levels.next() - 185;
    lev.writeXML(nullptr, calibration);
}

// The files of `recorders` recorders over the given days, written when the
// folder does not hold them yet; their names, recorder by recorder.
inline std::vector<std::string> surveyFiles(int recorders, const std::vector<int>& days)
{
    std::string key = std::to_string(recorders) + "r";
    for (int d : days)
        key += "_" + std::to_string(d);
    const std::string folder = (std::filesystem::temp_directory_path() / ("sonivel-survey-" + key)).string();
    const std::string stamp = folder + "/complete";
    std::vector<std::string> names;
    for (int r = 0; r < recorders; ++r)
        for (int day : days)
            for (int f = 0; f < surveyFilesPerDay; ++f)
                names.push_back(surveyFileName(folder, r, day, f));
    if (std::filesystem::exists(stamp))
        return names;
    std::filesystem::create_directories(folder);
    TCalibration calibration;
    calibration.actualLevel = 170;
    calibration.wavFileLevel = 0;
    const std::string fragment = calibration.simpleXML();
    for (int r = 0; r < recorders; ++r)
        for (int day : days)
            for (int f = 0; f < surveyFilesPerDay; ++f)
                writeSurveyFile(surveyFileName(folder, r, day, f), r, day, f, fragment);
    std::ofstream(stamp) << "written\n";
    return names;
}

} // namespace snv::bench
