#pragma once

#include "core/DateTime.h"
#include "core/PeriodGrid.h"
#include "core/Progress.h"
#include "core/ThirdOctaveBands.h"
#include "recordings/SpectrogramCache.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace snv {

class TColourMap;
class THydrophones;
class TWeighting;

// The state of the project frame's band spectrogram: the byte cache of one
// recorder over the project span with its copies decimated by 10, 100 and
// 1000, the level ranges, and the span to paint.
struct TSpectrogramParams {
    // Drag state of the record's own drag operations (the frame pans and
    // zooms through its chart instead).
    std::int32_t zoom = 0;
    TDateTime centerTime = std::numeric_limits<double>::quiet_NaN();
    bool mouseDown = false;
    float mouseX = std::numeric_limits<float>::quiet_NaN();

    std::int64_t drawMillis = 0;   // stamp of the latest load or draw request
    TDateTime scrollUpdateTime = 0; // moment of the last redraw caused by panning
    std::int32_t numTimeSlices = 0; // rows of cache
    TSpectrogramCache cache;        // row r: the period r periods after cacheStartTime
    TSpectrogramCache cacheZoom10;   // row i: per band the highest of cache rows 10i ... 10i+9
    TSpectrogramCache cacheZoom100;  // the same over cacheZoom10
    TSpectrogramCache cacheZoom1000; // the same over cacheZoom100
    TDateTime cacheStartTime = nullDate;
    TDateTime cacheEndTime = nullDate;
    // The project's period at the load, s; NaN for a cache made otherwise.
    double cachePeriod = std::numeric_limits<double>::quiet_NaN();
    TDateTime displayStartTime = nullDate; // the span to paint
    TDateTime displayEndTime = nullDate;
    TThirdOctaveBands bands; // of the loaded recorder
    double minLev = 999;     // lowest cached level over all bands, 999 when none
    double maxLev = -999;    // highest cached level over all bands, -999 when none
    double minWeightedLev = 999;  // bottom of the colour scale
    double maxWeightedLev = -999; // top of the colour scale
    const TColourMap* colourMap = nullptr; // not owned
    std::vector<double> minLevBands; // per band the lowest cached level, 999 when none
    std::vector<double> maxLevBands; // per band the highest cached level, -999 when none
    std::array<double, 256> levToPowLookup{}; // 10^(i/10)
    const TWeighting* weighting = nullptr; // added to every band level; not owned

    // Forgets the drag state and empties the caches; the other fields stay.
    void clear();

    // Builds the caches and level ranges of the recorder of the given id
    // (letter case ignored; the last match wins) over the project span.  When
    // progress lets messages through, a handler may start another load: this
    // one then stops and leaves the caches to it.  A
    // project without such a recorder, or whose span holds fewer than two
    // periods, leaves empty caches, so nothing is drawn.  An uncalibrated
    // recorder gives a cache of no-data cells.  progress may be nullptr.
    void loadCache(const THydrophones& hydrophones, const std::string& hydrophoneID, IProgress* progress);

    // The colour scale for the current weighting: the lowest and highest
    // weighted band levels, 1 dB beyond them at each end.  Bands without any
    // level take no part.  999 and -999 when the cache holds no level.
    void calcMinMaxWeightedLevs();

    // Seconds per cache row: the project's period (the cached span over the
    // rows when that is not known); NaN when the cache is empty.
    double dt() const;
    // The cache rows of the display span's start and end, counted from the
    // cache's first row: the period of the project's grid holding the time,
    // so a time before the cache gives a negative row.  0 when a time is
    // missing or the cache is empty.
    std::int64_t displayStartInd() const;
    std::int64_t displayEndInd() const;
    // displayEndInd - displayStartInd + 1, or 0 when that difference is not
    // positive (or a display time is missing).
    std::int64_t displayLength() const;

    // The cache with its decimated copies, for reading maxima over rows.
    TSpectrogramPyramid pyramid() const;

    double getZoom() const;
    void onMouseDown(float x);
    void onMouseUp();
    // Moves centerTime by the drag from mouseX to x over a span drawn width
    // pixels wide; true when centerTime changed.
    bool onMouseMove(float x, TDateTime startTime, TDateTime endTime, float width);

private:
    // Per band range and the overall and weighted ranges from the lowest
    // level - 1 (255: none) and the highest level (0: none) of each band.
    void setLevelRanges(std::span<const std::uint8_t> lowMinusOne, std::span<const std::uint8_t> high);
    std::int64_t rowOfTime(TDateTime t) const;
    TPeriodGrid rows() const;
    bool displaySpanKnown() const;

    std::uint64_t loadGeneration_ = 0; // counts loads, so a load overtaken by another stops
};

} // namespace snv
