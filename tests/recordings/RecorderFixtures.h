#pragma once

#include "core/MessageBox.h"
#include "core/DateTime.h"
#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"
#include "recordings/LevFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace snv::test {

inline constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// 2023-01-05 12:00:00 plus whole seconds (and milliseconds).
inline TDateTime T0(double seconds = 0)
{
    return incMilliSecond(encodeDateTime({2023, 1, 5, 12, 0, 0, 0}), static_cast<std::int64_t>(std::llround(seconds * 1000)));
}

// A level file of the given Leq series (Lpk 10 dB above), with bandLevels as
// every band's level in every period when given (the water bands from
// 12.5 Hz, as many as bandLevels holds).
inline std::unique_ptr<TLevFile> levFile(const std::string& id, TDateTime start, double dt, std::vector<double> leqs,
                                         std::vector<double> bandLevels = {}, const std::string& name = {})
{
    auto lev = std::make_unique<TLevFile>();
    lev->hydrophoneID = id;
    lev->startTime = start;
    lev->dt = dt;
    lev->bits = 16;
    lev->audioFormat = TWAVAudioFormat::PCM;
    lev->LVXFilename = name.empty() ? id + "_" + std::to_string(start) + ".lvx" : name;
    for (double l : leqs)
        lev->data.push_back({l, l + 10});
    lev->bands.init(TMedium::Water);
    if (!bandLevels.empty()) {
        lev->bands.setMaxBandInd(static_cast<int>(bandLevels.size()) - 1);
        for (double b : bandLevels)
            lev->spectrum.push_back(std::vector<double>(leqs.size(), b));
    } else {
        lev->bands.setMaxBandInd(0);
    }
    return lev;
}

inline std::unique_ptr<TLevFile> constantFile(const std::string& id, TDateTime start, double dt, int periods,
                                              double leq, std::vector<double> bandLevels = {})
{
    return levFile(id, start, dt, std::vector<double>(static_cast<std::size_t>(periods), leq), std::move(bandLevels));
}

// The linear weighting, labelled "Lin".
inline TWeighting unweighted()
{
    TWeighting w;
    w.linear = true;
    w.weightingLabel = "Lin";
    return w;
}

// Adds the file to the project and calibrates its recorder with factor 0.
inline THydrophone& addCalibrated(THydrophones& project, std::unique_ptr<TLevFile> file)
{
    TStderrMessageBox messages;
    THydrophone* phone = project.addLevFile(file, messages);
    phone->calibration.zero();
    return *phone;
}

// A tag list as a sorted list of texts (times in whole milliseconds, name,
// comment, exclusion): equal lists hold the same tags as often, in any order.
inline std::vector<std::string> tagTexts(const TTagList& tags)
{
    std::vector<std::string> texts;
    for (const TTag& t : tags)
        texts.push_back(std::to_string(dateTimeToMillis(t.startTime)) + " " +
                        std::to_string(dateTimeToMillis(t.endTime)) + " " + t.name + " / " + t.comment +
                        (t.exclude ? " excluded" : ""));
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace snv::test
