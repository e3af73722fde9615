#pragma once

#include "core/DateTime.h"
#include "core/WAVTypes.h"

#include <cstdint>
#include <vector>

namespace snv {

// The samples read from one recording for one part of a window that spans
// several recordings.  Exactly one array is filled, chosen by bits and
// audioFormat: samples24 for 24 bits, samples32PCM for 32-bit integers,
// samples32 for 32-bit floats, samples16 for any other depth.
struct TSampleGroup {
    TSampleGroup(std::int32_t bits, TWAVAudioFormat audioFormat) : bits(bits), audioFormat(audioFormat) {}

    std::int32_t bits = 16;
    TWAVAudioFormat audioFormat = TWAVAudioFormat::PCM;
    std::vector<std::int16_t> samples16;
    TInteger24Array samples24;
    std::vector<float> samples32;
    std::vector<std::int32_t> samples32PCM;
    TDateTime startTime = 0; // time of the first sample
    double fs = 0;           // Hz

    std::int64_t nSamples() const;
    // startTime plus the whole milliseconds the samples last.
    TDateTime endTime() const;
    // Sample i as its raw value (a 24- or 32-bit integer as its integer value).
    float rawSample(std::size_t i) const;
};

// The parts of one window, in reading order, and the span they cover.
struct TSampleGroups {
    std::vector<TSampleGroup> groups;
    TDateTime startTime = 0;
    TDateTime endTime = 0;

    // One series from the earliest group start to the latest group end at
    // the first group's rate: each group's raw values at their offset, later
    // groups over earlier ones, gaps 0.  Sets startTime and endTime.
    std::vector<float> stitchSamples();
};

} // namespace snv
