#pragma once

#include "core/DateTime.h"
#include "core/PeriodGrid.h"
#include "core/Progress.h"
#include "core/ThirdOctaveBands.h"
#include "core/TimeRange.h"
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

// What the project frame's band spectrogram is drawn from: the byte cache of
// one recorder over the project span, held where the recorder has levels
// (with a segment's copies decimated by 10, 100 and 1000), and the level
// ranges.  The span to paint is the caller's.
struct TSpectrogramParams {
    std::int32_t numTimeSlices = 0; // periods of the project span
    // Row r: the period r periods after cacheStartTime; rows between the
    // recorder's recordings are not held (0).
    TSpectrogramRows cache;
    TDateTime cacheStartTime = nullDate;
    TDateTime cacheEndTime = nullDate;
    // The project's period at the load, s; NaN for a cache made otherwise.
    double cachePeriod = std::numeric_limits<double>::quiet_NaN();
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

    // Empties the caches; the other fields stay.
    void clear();

    // Builds the caches and level ranges of the recorder of the given id
    // (letter case ignored; the last match wins) over the project span,
    // holding the rows within gaps of up to joinGap periods between its
    // recordings and none of a longer gap.  When
    // progress lets messages through, a handler may start another load: this
    // one then stops and leaves the caches to it.  A
    // project without such a recorder, or whose span holds fewer than two
    // periods, leaves empty caches, so nothing is drawn.  An uncalibrated
    // recorder gives a cache of no-data cells.  progress may be nullptr.
    // Throws ENotEnoughMemory, leaving empty caches, when the cache cannot
    // fit.
    void loadCache(const THydrophones& hydrophones, const std::string& hydrophoneID, IProgress* progress);
    static constexpr std::int64_t joinGap = 1 << 16;

    // The colour scale for the current weighting: the lowest and highest
    // weighted band levels, 1 dB beyond them at each end.  Bands without any
    // level take no part.  999 and -999 when the cache holds no level.
    void calcMinMaxWeightedLevs();

    // Seconds per cache row: the project's period (the cached span over the
    // rows when that is not known); NaN when the cache is empty.
    double dt() const;
    // The cache rows of a shown span's start and end, counted from the
    // cache's first row: the period of the project's grid holding the time,
    // so a time before the cache gives a negative row.  0 when a time is
    // missing or the cache is empty.
    std::int64_t displayStartInd(const TTimeRange& shown) const;
    std::int64_t displayEndInd(const TTimeRange& shown) const;
    // displayEndInd - displayStartInd + 1, or 0 when that difference is not
    // positive (or a time of the span is missing).
    std::int64_t displayLength(const TTimeRange& shown) const;


private:
    // Per band range and the overall and weighted ranges from the lowest
    // level - 1 (255: none) and the highest level (0: none) of each band.
    void setLevelRanges(std::span<const std::uint8_t> lowMinusOne, std::span<const std::uint8_t> high);
    std::int64_t rowOfTime(TDateTime t) const;
    TPeriodGrid rows() const;
    bool displaySpanKnown(const TTimeRange& shown) const;

    std::uint64_t loadGeneration_ = 0; // counts loads, so a load overtaken by another stops
};

} // namespace snv
