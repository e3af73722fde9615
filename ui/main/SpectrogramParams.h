#pragma once

#include "core/DateTime.h"
#include "core/ThirdOctaveBands.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace snv {

class TColourMap;
class TWeighting;

// One row per period of the project span, one byte per band: the level in
// whole decibels 1 ... 255, 0 where there is no data.
using TSpectrogramCache = std::vector<std::vector<std::uint8_t>>;

// The state of the project frame's band spectrogram: the byte cache of one
// recorder over the project span with its decimated copies, the level ranges
// and the span to paint.
struct TSpectrogramParams {
    std::int32_t zoom = 0;
    TDateTime centerTime = std::numeric_limits<double>::quiet_NaN();
    bool mouseDown = false;
    float mouseX = std::numeric_limits<float>::quiet_NaN();
    std::int64_t drawMillis = 0;
    TDateTime scrollUpdateTime = 0;
    std::int32_t numTimeSlices = 0;
    TSpectrogramCache cache;
    TSpectrogramCache cacheZoom10;   // row i: per band the maximum of cache rows 10i ... 10i+9
    TSpectrogramCache cacheZoom100;  // the same over cacheZoom10
    TSpectrogramCache cacheZoom1000; // the same over cacheZoom100
    TDateTime cacheStartTime = nullDate;
    TDateTime cacheEndTime = nullDate;
    TDateTime displayStartTime = nullDate;
    TDateTime displayEndTime = nullDate;
    TThirdOctaveBands bands;
    double minLev = 999;
    double maxLev = -999;
    double minWeightedLev = 0;
    double maxWeightedLev = 0;
    const TColourMap* colourMap = nullptr; // the frame's, not owned
    std::vector<double> minLevBands;
    std::vector<double> maxLevBands;
    std::array<double, 256> levToPowLookup{};
    const TWeighting* weighting = nullptr; // the frame's current weighting, not owned

    // Forgets the drag state and the caches; the other fields stay.
    void clear();
};

} // namespace snv
