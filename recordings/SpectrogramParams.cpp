#include "recordings/SpectrogramParams.h"

#include "core/Helper.h"
#include "core/MemoryBudget.h"
#include "core/NotANumber.h"
#include "core/TimeRange.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

constexpr double noLowest = 999;
constexpr double noHighest = -999;
constexpr std::size_t progressRows = 10000;

// The recorder the id names, the last match winning; nullptr when none.
const THydrophone* recorderWithId(const THydrophones& hydrophones, const std::string& id)
{
    const THydrophone* found = nullptr;
    for (std::size_t i = 0; i < hydrophones.count(); ++i)
        if (hydrophones[i].idMatch(id))
            found = &hydrophones[i];
    return found;
}

// The number of project periods whose time lies within the project span.
std::int64_t periodsWithinSpan(const THydrophones& hydrophones)
{
    const TTimeRange span(hydrophones.startTime(), hydrophones.endTime());
    std::int64_t si = 0;
    std::int64_t ei = 0;
    hydrophones.startEndIndexWithTimeRange(span, si, ei);
    const TPeriodGrid grid = hydrophones.periodGrid();
    if (!span.timeWithinBounds(grid.timeOf(si)))
        ++si;
    if (!span.timeWithinBounds(grid.timeOf(ei)))
        --ei;
    return si <= ei ? ei - si + 1 : 0;
}

// Per band the lowest and highest level other than 0 of every row.  The
// lowest is kept as level - 1 in a byte, so that 0 (no value) counts as 255.
struct TBandExtremes {
    explicit TBandExtremes(std::size_t bands) : lowMinusOne(bands, 255), high(bands, 0) {}

    void add(std::span<const std::uint8_t> row)
    {
        const std::size_t n = std::min(row.size(), high.size());
        std::uint8_t* low = lowMinusOne.data();
        std::uint8_t* top = high.data();
        for (std::size_t b = 0; b < n; ++b) {
            low[b] = std::min(low[b], static_cast<std::uint8_t>(row[b] - 1));
            top[b] = std::max(top[b], row[b]);
        }
    }

    std::vector<std::uint8_t> lowMinusOne;
    std::vector<std::uint8_t> high;
};

double bandWeight(const TWeighting* weighting, const TThirdOctaveBands& bands, std::size_t b)
{
    return weighting ? weighting->weighting(bands.centreFreq(static_cast<int>(b))) : 0.0;
}

} // namespace

void TSpectrogramParams::clear()
{
    cache.clear();
}

void TSpectrogramParams::loadCache(const THydrophones& hydrophones, const std::string& hydrophoneID,
                                   IProgress* progress)
{
    const std::uint64_t generation = ++loadGeneration_;
    const std::int64_t rows = periodsWithinSpan(hydrophones);
    const THydrophone* recorder = recorderWithId(hydrophones, hydrophoneID);
    if (rows == 0 || !recorder) {
        // A cache of another recorder or project would be drawn as this one's.
        numTimeSlices = 0;
        clear();
        return;
    }
    numTimeSlices = static_cast<std::int32_t>(std::min<std::int64_t>(rows, std::numeric_limits<std::int32_t>::max()));

    const TThirdOctaveBands recorderBands = recorder->bands;
    const auto bandCount = static_cast<std::size_t>(std::max(recorderBands.bandsLength(), 0));
    // Row r is the project's period r.  Filled in place, reusing the memory
    // of the previous load.  Readers in between (while progress lets
    // messages through) read within the rows of each copy, so they at worst
    // draw a mixture of the two loads.
    const TPeriodGrid project = hydrophones.periodGrid();
    std::vector<TRowSpan> held;
    if (recorder->calibration.isOK())
        for (const TPeriodSpan& span : recorder->periodSpans(project, joinGap))
            held.push_back({span.first, span.last});
    std::uint64_t heldRows = 0;
    for (const TRowSpan& span : held)
        heldRows += static_cast<std::uint64_t>(std::max<std::int64_t>(
            std::min<std::int64_t>(span.last, numTimeSlices - 1) - std::max<std::int64_t>(span.first, 0) + 1, 0));
    // With its decimated copies a cache holds a ninth more.
    const std::uint64_t cells = heldRows * bandCount;
    const std::string refusal = memoryRefusal(cells + cells / 9, "The spectrogram of " + recorder->id());
    if (!refusal.empty()) {
        numTimeSlices = 0;
        clear();
        throw ENotEnoughMemory(refusal + " It is not shown.");
    }
    cache.reset(numTimeSlices, bandCount, held);
    if (progress) {
        progress->setMaximum(numTimeSlices);
        progress->setPosition(0);
    }
    recorder->allSamplesSpectrumByte(cache, project);

    TBandExtremes extremes(bandCount);
    std::size_t rowsRead = 0;
    for (const TSpectrogramRows::TSegment& segment : cache.segments())
        for (std::size_t r = 0; r < segment.rows.rows(); ++r, ++rowsRead) {
            extremes.add(segment.rows.row(r));
            if (progress && rowsRead % progressRows == 0) {
                progress->setPosition(static_cast<double>(segment.first) + static_cast<double>(r));
                progress->processMessages();
                if (loadGeneration_ != generation)
                    return; // a later load ran in between and holds the caches now
            }
        }

    bands = recorderBands;
    setLevelRanges(extremes.lowMinusOne, extremes.high);
    cacheStartTime = hydrophones.startTime();
    cacheEndTime = hydrophones.endTime();
    cachePeriod = hydrophones.dt();
    cache.decimate();
    for (std::size_t i = 0; i < levToPowLookup.size(); ++i)
        levToPowLookup[i] = std::pow(10.0, static_cast<double>(i) / 10.0);
}

void TSpectrogramParams::setLevelRanges(std::span<const std::uint8_t> lowMinusOne, std::span<const std::uint8_t> high)
{
    const std::size_t bandCount = high.size();
    minLevBands.assign(bandCount, noLowest);
    maxLevBands.assign(bandCount, noHighest);
    minLev = noLowest;
    maxLev = noHighest;
    minWeightedLev = noLowest;
    maxWeightedLev = noHighest;
    for (std::size_t b = 0; b < bandCount; ++b) {
        if (high[b] == 0)
            continue; // no level in this band
        minLevBands[b] = lowMinusOne[b] + 1.0;
        maxLevBands[b] = high[b];
        minLev = std::min(minLev, minLevBands[b]);
        maxLev = std::max(maxLev, maxLevBands[b]);
        const double w = bandWeight(weighting, bands, b);
        minWeightedLev = std::min(minWeightedLev, minLevBands[b] + w);
        maxWeightedLev = std::max(maxWeightedLev, maxLevBands[b] + w);
    }
}

void TSpectrogramParams::calcMinMaxWeightedLevs()
{
    minWeightedLev = noLowest;
    maxWeightedLev = noHighest;
    const std::size_t bandCount = std::min(minLevBands.size(), maxLevBands.size());
    for (std::size_t b = 0; b < bandCount; ++b) {
        if (maxLevBands[b] == noHighest)
            continue;
        const double w = bandWeight(weighting, bands, b);
        if (minLevBands[b] + w < minWeightedLev)
            minWeightedLev = minLevBands[b] + w;
        if (maxLevBands[b] + w > maxWeightedLev)
            maxWeightedLev = maxLevBands[b] + w;
    }
    minWeightedLev -= 1;
    maxWeightedLev += 1;
}

double TSpectrogramParams::dt() const
{
    if (cache.empty())
        return nan;
    if (std::isfinite(cachePeriod))
        return cachePeriod;
    return THelper::secsBetween(cacheStartTime, cacheEndTime) / static_cast<double>(cache.rows());
}

TPeriodGrid TSpectrogramParams::rows() const { return cache.empty() ? TPeriodGrid() : TPeriodGrid(cacheStartTime, dt()); }

std::int64_t TSpectrogramParams::rowOfTime(TDateTime t) const
{
    const TPeriodGrid grid = rows();
    if (!std::isfinite(t) || !grid.usable())
        return 0;
    // Far beyond any cache either way; keeps the row count in range.
    constexpr std::int64_t farRows = 1000000000000000;
    return std::clamp(grid.periodAtTime(t), -farRows, farRows);
}

bool TSpectrogramParams::displaySpanKnown(const TTimeRange& shown) const
{
    return !cache.empty() && std::isfinite(shown.startTime) && std::isfinite(shown.endTime);
}

std::int64_t TSpectrogramParams::displayStartInd(const TTimeRange& shown) const { return rowOfTime(shown.startTime); }

std::int64_t TSpectrogramParams::displayEndInd(const TTimeRange& shown) const { return rowOfTime(shown.endTime); }

std::int64_t TSpectrogramParams::displayLength(const TTimeRange& shown) const
{
    if (!displaySpanKnown(shown))
        return 0;
    const std::int64_t difference = displayEndInd(shown) - displayStartInd(shown);
    return difference > 0 ? difference + 1 : 0;
}



} // namespace snv
