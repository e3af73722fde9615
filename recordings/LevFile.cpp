/*
 * Answers time and level queries on a level series and reads the recording's samples for a time
 * selection. Time lookups go through containsTime, which compares whole milliseconds between
 * startTime and endTime; periodIndexAt then maps a time to a period on the period grid. getSample,
 * spectrumAtTime and the weighted Leq functions read data or band rows at that index. Band rows
 * live either as doubles in spectrum or as floats in compactSpectrum_, and bandRow hides which
 * form holds them. The sample readers and the WAV export check the selection against the file's
 * span and the recording's presence, then hand millisecond offsets from startTime to TWAVReader.
 */
#include "recordings/LevFile.h"

#include "core/Helper.h"
#include "core/NotANumber.h"
#include "recordings/LevFileComputation.h"
#include "recordings/WAVReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

namespace snv {

namespace {

// An empty name is refused before touching the filesystem, and the error_code overload turns a
// failing check into false instead of an exception.
bool fileExists(const std::string& name)
{
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// Whole milliseconds between two times as a window offset or length.
int windowMillis(TDateTime a, TDateTime b)
{
    // The count is capped at INT_MAX, so a span too long for an int cannot overflow the cast.
    return static_cast<int>(std::min(THelper::millisBetween(a, b), static_cast<double>(INT_MAX)));
}

} // namespace

TLevFile::TLevFile()
{
    // Starts with no embedded calibration, as the header promises.
    tempCalibration.init();
}

TLevFile::~TLevFile() = default;
TLevFile::TLevFile(TLevFile&&) noexcept = default;
TLevFile& TLevFile::operator=(TLevFile&&) noexcept = default;

TDateTime TLevFile::endTime() const
{
    if (std::isnan(dt))
        return nullDate;
    const TDateTime start = startTime == nullDate ? startTime + 1e-6 : startTime;
    // The end of the last period to the millisecond, where the period grid
    // puts the next one: a fraction of a second dropped here would leave the
    // last periods out of the recorder's span, its chart and any selection
    // of it.
    std::int64_t millis = TPeriodGrid::fromMillis(0, dt).offsetOf(dataLength());
    // With dataLength() 1000 and dt 0.1, the span is 100000 ms; a NaN span falls back to 0 ms, so
    // the end equals the start.
    if (millis == TPeriodGrid::noTime) {
        // A period beyond reason (only a corrupt file holds one) carries the
        // end to the edge of the range of dates, no further.
        constexpr double longestSpanMillis = 1e9 * secsPerDay * 1000;
        const double span = roundHalfEven(dataLength() * dt * 1000);
        const double limited = std::isnan(span) ? 0.0 : std::clamp(span, -longestSpanMillis, longestSpanMillis);
        millis = static_cast<std::int64_t>(limited);
    }
    return incMilliSecond(start, millis);
}

TBandRow TLevFile::bandRow(std::size_t band) const
{
    if (compact_)
        return band < compactSpectrum_.size() ? TBandRow(std::span<const float>(compactSpectrum_[band])) : TBandRow();
    return band < spectrum.size() ? TBandRow(std::span<const double>(spectrum[band])) : TBandRow();
}

void TLevFile::takeCompactBands(std::vector<std::vector<float>> rows, TStoredLevels stored)
{
    // Only one form may hold levels: bandRowCount and bandRow read compactSpectrum_ once compact_
    // is set.
    spectrum.clear();
    compactSpectrum_ = std::move(rows);
    stored_ = std::move(stored);
    compact_ = true;
}

bool TLevFile::compactBands()
{
    if (compact_)
        return true;
    // The texts the writer recorded must stand for these very rows.
    if (!stored_.known() || stored_.bandTexts.size() != spectrum.size())
        return false;
    // The file on disk must still be the one the writer recorded, since writeXML takes the stored
    // band texts again from it.
    const std::optional<TFileIdentity> now = fileIdentityOf(stored_.fileName);
    if (!now || !(*now == stored_.identity))
        return false;
    // The float rows are built before spectrum is touched, so an allocation failure here leaves
    // the double rows intact.
    std::vector<std::vector<float>> rows(spectrum.size());
    for (std::size_t b = 0; b < rows.size(); ++b) {
        rows[b].resize(spectrum[b].size());
        std::transform(spectrum[b].begin(), spectrum[b].end(), rows[b].begin(), singleLevel);
    }
    spectrum = TMatrix();
    compactSpectrum_ = std::move(rows);
    compact_ = true;
    return true;
}

bool TLevFile::containsTime(TDateTime time) const
{
    if (std::isnan(time) || std::isnan(startTime))
        return false;
    // Whole milliseconds let a time a fraction of a millisecond past endTime still count as
    // inside.
    const std::int64_t t = dateTimeToMillis(time);
    return dateTimeToMillis(startTime) <= t && t <= dateTimeToMillis(endTime());
}

bool TLevFile::isBetween(TDateTime start, TDateTime finish) const
{
    // Strict at both ends: a file starting exactly at start is not between.
    return start < startTime && finish > endTime();
}

int TLevFile::periodIndexAt(TDateTime time) const
{
    const TPeriodGrid grid = periodGrid();
    if (!grid.usable() || std::isnan(time))
        return -1;
    const std::int64_t index = grid.periodAtTime(time);
    // A time before the start gives a negative index, and an index at or past INT_MAX does not
    // fit; both map to -1.
    return index >= 0 && index < INT_MAX ? static_cast<int>(index) : -1;
}

TLeqLpk TLevFile::getSample(TDateTime time) const
{
    if (containsTime(time)) {
        const int index = periodIndexAt(time);
        // containsTime admits time == endTime, whose index equals dataLength(). With 10 periods
        // that is index 10, so this bound turns it into NaN levels.
        if (index >= 0 && index < dataLength())
            return data[static_cast<std::size_t>(index)];
    }
    return TLeqLpk::withVal(nan);
}

double TLevFile::spectrumAtTime(TDateTime time, int bandIndex, double calibrationFactor) const
{
    if (bandIndex < 0 || bandIndex > bands.maxBandInd() || !containsTime(time) || !hasSpectrum())
        return nan;
    const int index = periodIndexAt(time);
    // The file may hold fewer band rows than the band set has bands, so both limits are checked.
    if (index < 0 || static_cast<std::size_t>(bandIndex) >= bandRowCount())
        return nan;
    const TBandRow row = bandRow(static_cast<std::size_t>(bandIndex));
    if (static_cast<std::size_t>(index) >= row.size())
        return nan;
    return row[static_cast<std::size_t>(index)] + calibrationFactor;
}

double TLevFile::LeqWeighted(int periodIndex, double calibrationFactor,
                             std::span<const double> weightingArray) const
{
    // The first row's length bounds the period index; shorter rows are handled in the loop.
    if (!hasSpectrum() || periodIndex < 0 || static_cast<std::size_t>(periodIndex) >= bandRow(0).size())
        return nan;
    const auto k = static_cast<std::size_t>(periodIndex);
    // The smallest of the three limits wins, so a short weighting array leaves the higher bands
    // out.
    const std::size_t numBands = std::min({static_cast<std::size_t>(bands.bandsLength()), bandRowCount(),
                                           weightingArray.size()});
    double sum = 0;
    for (std::size_t i = 0; i < numBands; ++i) {
        // Rows shorter than the first (bands a file does not hold) add nothing.
        const TBandRow row = bandRow(i);
        if (k >= row.size() || std::isnan(row[k]))
            continue;
        // Two bands at 60 dB with zero weights and factor sum to 2e6, giving 63.01 dB.
        sum += std::pow(10.0, (row[k] + weightingArray[i] + calibrationFactor) / 10.0);
    }
    return sum > 0 ? 10.0 * std::log10(sum) : nan;
}

double TLevFile::LeqWeightedAtTime(TDateTime time, double calibrationFactor,
                                   std::span<const double> weightingArray) const
{
    if (!containsTime(time) || !hasSpectrum())
        return nan;
    // periodIndexAt may give -1 or dataLength(); LeqWeighted's bounds check turns both into NaN.
    return LeqWeighted(periodIndexAt(time), calibrationFactor, weightingArray);
}

double TLevFile::averageLevelWithTimeSelection(const TTimeRange& timeSelection) const
{
    // Either end past the series' length in seconds makes the whole selection unanswerable.
    if (!timeSelection.exists() || timeSelection.startTime > totalTimeSeconds() ||
        timeSelection.endTime > totalTimeSeconds())
        return nan;
    // The ends go to the nearest period starts on the file's own grid, whole
    // periods counted exactly: 0.035 s over 0.01 s is a hair below 3.5.
    const TPeriodGrid grid = TPeriodGrid::fromMillis(0, dt);
    if (!grid.usable())
        return nan;
    // Times go in as milliseconds; first and last are period indices and may lie before or past
    // the series.
    const std::int64_t first = grid.nearestPeriodStart(timeSelection.startTime * 1000);
    const std::int64_t last = grid.nearestPeriodStart(timeSelection.endTime * 1000);
    if (last < first)
        return nan;
    // A selection reaching into the last half period, or starting before the
    // file, rounds to periods outside the series: those are skipped.
    const std::int64_t from = std::max<std::int64_t>(first, 0);
    // With 100 periods, an end rounding to index 100 is clipped to 99.
    const std::int64_t to = std::min<std::int64_t>(last, dataLength() - 1);
    if (to < from)
        return nan;
    double sum = 0;
    for (std::int64_t j = from; j <= to; ++j)
        sum += std::pow(10.0, data[static_cast<std::size_t>(j)].Leq / 10.0);
    // An energy mean: 60 dB and 70 dB average to 10·log10(5.5e6) = 67.40 dB, not 65 dB.
    return 10.0 * std::log10(sum / static_cast<double>(to - from + 1));
}

bool TLevFile::selectionIsInFile(TDateTime exportStart, TDateTime exportEnd) const
{
    // Either end inside is enough here, while exportSelectedAsWAV needs both.
    return containsTime(exportStart) || containsTime(exportEnd);
}

namespace {

// result and fs are reset first, so every early return leaves an empty result and a NaN rate.
// error is set here only on those returns; otherwise the reader sets it. The window is the offset
// from startTime to exportStart and the length from exportStart to exportEnd, in milliseconds.
template <class Samples, class Read>
void readSelection(const TLevFile& file, TDateTime exportStart, TDateTime exportEnd, double& fs,
                   Samples& result, TWAVReadError& error, bool inFile, Read read)
{
    result.clear();
    fs = nan;
    if (!inFile) {
        error = TWAVReadError::TNotInTimeRange;
        return;
    }
    if (!fileExists(file.WAVFilename)) {
        error = TWAVReadError::TFileNotFound;
        return;
    }
    read(file.WAVFilename, file.channel, windowMillis(exportStart, file.startTime),
         windowMillis(exportEnd, exportStart), fs, result, error);
}

} // namespace

void TLevFile::selectedSamples16(TDateTime exportStart, TDateTime exportEnd, double& fs,
                                 std::vector<std::int16_t>& result, TWAVReadError& error) const
{
    // The generic lambda forwards to the reader of this sample width, so one template serves every
    // format.
    readSelection(*this, exportStart, exportEnd, fs, result, error, selectionIsInFile(exportStart, exportEnd),
                  [](auto&&... args) { TWAVReader::selectedSamples16(args...); });
}

void TLevFile::selectedSamples24(TDateTime exportStart, TDateTime exportEnd, double& fs, TInteger24Array& result,
                                 TWAVReadError& error) const
{
    readSelection(*this, exportStart, exportEnd, fs, result, error, selectionIsInFile(exportStart, exportEnd),
                  [](auto&&... args) { TWAVReader::selectedSamples24(args...); });
}

void TLevFile::selectedSamples32PCM(TDateTime exportStart, TDateTime exportEnd, double& fs,
                                    std::vector<std::int32_t>& result, TWAVReadError& error) const
{
    readSelection(*this, exportStart, exportEnd, fs, result, error, selectionIsInFile(exportStart, exportEnd),
                  [](auto&&... args) { TWAVReader::selectedSamples32PCM(args...); });
}

void TLevFile::selectedSamples32(TDateTime exportStart, TDateTime exportEnd, double& fs, std::vector<float>& result,
                                 TWAVReadError& error) const
{
    readSelection(*this, exportStart, exportEnd, fs, result, error, selectionIsInFile(exportStart, exportEnd),
                  [](auto&&... args) { TWAVReader::selectedSamples32(args...); });
}

bool TLevFile::exportSelectedAsWAV(TDateTime exportStart, TDateTime exportEnd, const std::string& outFilename) const
{
    // Both ends must lie in the file and the recording must exist; otherwise no copy is attempted.
    if (!containsTime(exportStart) || !containsTime(exportEnd) || !fileExists(WAVFilename))
        return false;
    return TWAVReader::copyWAV(WAVFilename, outFilename, windowMillis(exportStart, startTime),
                               windowMillis(exportEnd, exportStart));
}

} // namespace snv
