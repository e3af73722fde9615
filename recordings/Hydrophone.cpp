#include "recordings/Hydrophone.h"

#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/TextCase.h"
#include "dsp/Weighting.h"
#include "recordings/LevelEnergy.h"
#include "recordings/ProjectGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool hasStart(const TLevFile& file) { return !std::isnan(file.startTime) && file.startTime != nullDate; }

// Periods of length dt in a span of seconds; 0 when either is unusable.
std::int64_t periodsIn(double seconds, double dt)
{
    const double n = wholePeriods(seconds / dt);
    return dt > 0 && n > 0 && n < 9e15 ? static_cast<std::int64_t>(n) : 0;
}

// Energy sums of the weighted band levels of periods first ... first +
// sums.size() - 1 of a file, bands in rising order; only bands with a
// value add to a period's sum.
void weightedPeriodSums(const TLevFile& file, std::int64_t first, double calibrationFactor,
                        std::span<const double> linearGains, std::span<double> sums)
{
    std::fill(sums.begin(), sums.end(), 0.0);
    std::vector<double> energies(sums.size());
    const std::size_t bandCount = std::min({static_cast<std::size_t>(std::max(file.bands.bandsLength(), 0)),
                                            file.spectrum.size(), linearGains.size()});
    for (std::size_t b = 0; b < bandCount; ++b) {
        const std::vector<double>& row = file.spectrum[b];
        const auto from = static_cast<std::size_t>(first);
        if (from >= row.size())
            continue;
        const std::span<const double> levels = std::span(row).subspan(from, std::min(sums.size(), row.size() - from));
        energiesOfLevels(levels, calibrationFactor, energies);
        const double gain = linearGains[b];
        for (std::size_t k = 0; k < levels.size(); ++k)
            if (!std::isnan(levels[k]))
                sums[k] += energies[k] * gain;
    }
}

std::vector<double> linearGains(std::span<const double> weightsdB)
{
    std::vector<double> gains(weightsdB.size());
    for (std::size_t i = 0; i < gains.size(); ++i)
        gains[i] = std::pow(10.0, 0.1 * weightsdB[i]);
    return gains;
}

} // namespace

THydrophone::THydrophone(TMedium medium) { bands.init(medium); }

THydrophone::~THydrophone() = default;

TLevFile& THydrophone::levFileForEdit(std::size_t i)
{
    invalidateTimeline();
    return files_[i];
}

bool THydrophone::addLevFile(std::unique_ptr<TLevFile>& levFile)
{
    if (!levFile)
        return false;
    if (!files_.empty() && std::fabs(levFile->dt - dt()) > dt() / 1000) {
        showMessage(differentPeriodMessage(levFile->LVXFilename));
        return false;
    }
    if (levFileLoaded(*levFile)) {
        showMessage(alreadyLoadedMessage(levFile->LVXFilename));
        return false;
    }
    const TTempCalibration embedded = levFile->tempCalibration;
    files_.add(std::move(levFile));
    invalidateTimeline();
    if (embedded.isOK() && !calibration.isOK()) {
        calibration.actualLevel = embedded.actualLevel;
        calibration.wavFileLevel = embedded.wavFileLevel;
    }
    return true;
}

bool THydrophone::levFileLoaded(const TLevFile& levFile) const
{
    return levFileLoaded(levFile.LVXFilename);
}

bool THydrophone::levFileLoaded(const std::string& lvxFileName) const
{
    return std::any_of(files_.begin(), files_.end(),
                       [&](const TLevFile& f) { return equalsIgnoreCase(f.LVXFilename, lvxFileName); });
}

std::string differentPeriodMessage(const std::string& lvxFileName)
{
    return "Unable to add .lev file with different sampling period: " + lvxFileName;
}

std::string alreadyLoadedMessage(const std::string& lvxFileName)
{
    return "LVX file" + lvxFileName + " has already been loaded";
}

std::string THydrophone::id() const
{
    if (files_.empty())
        return {};
    std::string result = files_[0].hydrophoneID;
    std::erase(result, '\0');
    return result;
}

bool THydrophone::idMatch(const std::string& otherId) const
{
    // Ids read from recordings may be padded with NUL characters.
    std::string other = otherId;
    std::erase(other, '\0');
    return equalsIgnoreCase(other, id());
}

double THydrophone::dt() const { return files_.empty() ? nan : files_[0].dt; }

TDateTime THydrophone::startTime() const
{
    TDateTime result = nullDate;
    for (const TLevFile& f : files_)
        if (hasStart(f) && (result == nullDate || f.startTime < result))
            result = f.startTime;
    return result;
}

TDateTime THydrophone::endTime() const
{
    TDateTime result = nullDate;
    for (const TLevFile& f : files_) {
        if (!hasStart(f))
            continue;
        const TDateTime end = f.endTime();
        if (!std::isnan(end) && (result == nullDate || end > result))
            result = end;
    }
    return result;
}

double THydrophone::totalTimeSeconds() const
{
    const TDateTime start = startTime();
    const TDateTime end = endTime();
    if (start == nullDate || end == nullDate)
        return 0;
    return THelper::secsBetween(end, start);
}

std::int64_t THydrophone::startSampleForFile(const TLevFile& levFile) const
{
    const double index = wholePeriods(THelper::secsBetween(levFile.startTime, startTime()) / dt());
    return std::isfinite(index) ? static_cast<std::int64_t>(index) : 0;
}

bool THydrophone::hasDataForTimeRange(const TTimeRange& ts) const
{
    const auto within = [&](TDateTime t) { return ts.startTime <= t && t <= ts.endTime; };
    return std::any_of(files_.begin(), files_.end(), [&](const TLevFile& f) {
        if (!hasStart(f))
            return false;
        const TDateTime end = f.endTime();
        return within(f.startTime) || within(end) || (f.startTime <= ts.startTime && end >= ts.endTime);
    });
}

bool THydrophone::timeHasData(TDateTime atime) const
{
    return std::any_of(files_.begin(), files_.end(),
                       [&](const TLevFile& f) { return f.containsTime(atime); });
}

TAlphaColorF THydrophone::colorPk() const { return {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1.0f}; }

// ---- Look-ups -----------------------------------------------------------------------

const TLevFileTimeline& THydrophone::timeline() const
{
    if (!timeline_) {
        std::vector<const TLevFile*> files;
        files.reserve(files_.size());
        for (const TLevFile& f : files_)
            files.push_back(&f);
        timeline_.emplace(files);
    }
    return *timeline_;
}

const TLevFile* THydrophone::fileAt(TDateTime time, std::int64_t& period) const
{
    if (std::isnan(time))
        return nullptr;
    const std::int64_t t = dateTimeToMillis(time);
    const TLevFileTimeline& line = timeline();
    const int index = line.fileAt(t);
    if (index < 0)
        return nullptr;
    period = line.span(index).periodAt(t);
    return &files_[static_cast<std::size_t>(index)];
}

TLeqLpk THydrophone::getSample(TDateTime time) const
{
    std::int64_t period = 0;
    const TLevFile* file = calibration.isOK() ? fileAt(time, period) : nullptr;
    if (!file)
        return TLeqLpk::withVal(nan);
    return file->data[static_cast<std::size_t>(period)].calibrated(calibration.calibrationFactor());
}

double THydrophone::spectrumAtTime(TDateTime time, int bandIndex) const
{
    std::int64_t period = 0;
    const TLevFile* file = calibration.isOK() ? fileAt(time, period) : nullptr;
    if (!file || bandIndex < 0 || bandIndex > file->bands.maxBandInd() ||
        static_cast<std::size_t>(bandIndex) >= file->spectrum.size())
        return nan;
    const std::vector<double>& row = file->spectrum[static_cast<std::size_t>(bandIndex)];
    if (static_cast<std::size_t>(period) >= row.size())
        return nan;
    return row[static_cast<std::size_t>(period)] + calibration.calibrationFactor();
}

std::vector<double> THydrophone::weightArray(const TWeighting& weighting) const
{
    std::vector<double> w(static_cast<std::size_t>(std::max(bands.bandsLength(), 0)));
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = weighting.weighting(bands.centreFreq(static_cast<int>(i)));
    return w;
}

double THydrophone::LeqWeightedAtTime(TDateTime time, const TWeighting& weighting) const
{
    std::int64_t period = 0;
    const TLevFile* file = calibration.isOK() ? fileAt(time, period) : nullptr;
    if (!file || !file->hasSpectrum())
        return nan;
    return file->LeqWeighted(static_cast<int>(period), calibration.calibrationFactor(), weightArray(weighting));
}

// ---- Series ---------------------------------------------------------------------------

namespace {

// The levels of the periods of one file that fall within the spans, whose
// element 0 is the file's period -offset (offset: the file's first period
// counted from the spans' first element).  Weighted levels only when
// weighteds is not empty.
void writeFileLevels(const TLevFile& file, std::int64_t offset, double calibrationFactor,
                     std::span<const double> gains, std::span<double> leqs, std::span<double> lpeaks,
                     std::span<double> weighteds, std::vector<double>& sums)
{
    const std::int64_t from = std::max<std::int64_t>(0, -offset);
    const std::int64_t to = std::min<std::int64_t>(file.dataLength(), static_cast<std::int64_t>(leqs.size()) - offset);
    if (from >= to)
        return;
    const bool weighted = !weighteds.empty() && !file.spectrum.empty() && !file.spectrum[0].empty();
    if (weighted) {
        sums.resize(static_cast<std::size_t>(to - from));
        weightedPeriodSums(file, from, calibrationFactor, gains, sums);
    }
    for (std::int64_t k = from; k < to; ++k) {
        const auto idx = static_cast<std::size_t>(offset + k);
        const TLeqLpk levels = file.data[static_cast<std::size_t>(k)].calibrated(calibrationFactor);
        leqs[idx] = levels.Leq;
        lpeaks[idx] = levels.Lpk;
        if (weighteds.empty())
            continue;
        double w = nan;
        // A period beyond the first band's row has no weighted level.
        if (weighted && static_cast<std::size_t>(k) < file.spectrum[0].size()) {
            const double sum = sums[static_cast<std::size_t>(k - from)];
            w = sum > 0 ? 10.0 * std::log10(sum) : nan;
        }
        weighteds[idx] = w;
    }
}

} // namespace

std::size_t THydrophone::periodCount() const
{
    return static_cast<std::size_t>(periodsIn(totalTimeSeconds(), dt()));
}

std::vector<double> THydrophone::weightGains(const TWeighting& weighting) const
{
    return linearGains(weightArray(weighting));
}

void THydrophone::periodLevels(std::int64_t first, std::span<double> leqs, std::span<double> lpeaks,
                               std::span<double> weighteds, std::span<const double> gains) const
{
    if (!calibration.isOK())
        return;
    std::fill(leqs.begin(), leqs.end(), nan);
    std::fill(lpeaks.begin(), lpeaks.end(), nan);
    std::fill(weighteds.begin(), weighteds.end(), nan);
    const TDateTime start = startTime();
    const double period = dt();
    const double f = calibration.calibrationFactor();
    std::vector<double> sums;
    // Later files first, so that where files overlap the earlier one is
    // written last and wins, as in every look-up.
    for (std::size_t i = files_.size(); i-- > 0;) {
        const TLevFile& file = files_[i];
        const double index = std::floor(THelper::secsBetween(file.startTime, start) / period);
        const std::int64_t s = std::isfinite(index) ? static_cast<std::int64_t>(index) : 0;
        writeFileLevels(file, s - first, f, gains, leqs, lpeaks, weighteds, sums);
    }
}

void THydrophone::allSamplesLeqLpkTime(std::vector<double>& Leqs, std::vector<double>& Lpeaks,
                                       std::vector<double>& LeqWeighteds, std::vector<TDateTime>& phoneTimeValues,
                                       double phoneStartIndex, TDateTime startTime, const TWeighting& weighting,
                                       IProgress* pb) const
{
    if (!calibration.isOK())
        return;
    if (pb) {
        pb->setPosition(0);
        pb->setMaximum(static_cast<double>(files_.size()));
    }
    const double period = dt();
    const std::size_t n = periodCount();
    Leqs.assign(n, nan);
    Lpeaks.assign(n, nan);
    LeqWeighteds.assign(n, nan);
    phoneTimeValues.resize(n);
    // Element i is the recorder's period i, which starts phoneStartIndex + i
    // periods after the project's start (index + 1 in the 1-based counting
    // of indexToOverallTime).
    const auto first = static_cast<std::int64_t>(std::floor(phoneStartIndex));
    for (std::size_t i = 0; i < n; ++i)
        phoneTimeValues[i] = THelper::indexToOverallTime(first + static_cast<std::int64_t>(i) + 1, period, startTime);

    const std::vector<double> gains = weightGains(weighting);
    const double f = calibration.calibrationFactor();
    std::vector<double> sums;
    // Later files first, so that where files overlap the earlier one is
    // written last and wins, as in every look-up.
    int done = 0;
    for (std::size_t i = files_.size(); i-- > 0;) {
        const TLevFile& file = files_[i];
        writeFileLevels(file, startSampleForFile(file), f, gains, Leqs, Lpeaks, LeqWeighteds, sums);
        if (pb) {
            pb->setPosition(++done);
            pb->processMessages();
        }
    }
}

namespace {

// The band bytes of every file into rows startSampleForPhone + period, rows
// reached through rowOf (a span per row, as many bands as the row holds).
// Files are worked in blocks of periods so the rows written stay in cache.
template <class RowOf>
void writeSpectrumBytes(const THydrophone& phone, std::size_t b, std::int64_t rows, std::int64_t startSampleForPhone,
                        RowOf rowOf)
{
    const TLevFileList& files = phone.levFiles();
    const double f = phone.calibration.calibrationFactor();
    for (std::int64_t r = 0; r < rows; ++r) {
        std::span<std::uint8_t> row = rowOf(r);
        std::fill_n(row.begin(), std::min(b, row.size()), std::uint8_t{0});
    }
    constexpr std::int64_t block = 2048;
    // Later files first: where files overlap the earlier one wins.
    for (std::size_t k = files.size(); k-- > 0;) {
        const TLevFile& file = files[k];
        const std::int64_t c = startSampleForPhone + phone.startSampleForFile(file);
        const std::int64_t from = std::max<std::int64_t>(0, -c);
        const std::int64_t to = std::min<std::int64_t>(file.dataLength(), rows - c);
        for (std::int64_t j0 = from; j0 < to; j0 += block) {
            const std::int64_t j1 = std::min(to, j0 + block);
            for (std::size_t i = 0; i < b; ++i) {
                const std::vector<double>* band = i < file.spectrum.size() ? &file.spectrum[i] : nullptr;
                const auto bandLength = band ? static_cast<std::int64_t>(band->size()) : 0;
                for (std::int64_t j = j0; j < j1; ++j) {
                    std::span<std::uint8_t> row = rowOf(c + j);
                    if (i >= row.size())
                        continue;
                    std::uint8_t value = 0;
                    if (j < bandLength) {
                        const double level = (*band)[static_cast<std::size_t>(j)];
                        const double v = roundHalfEven(level + f);
                        if (v >= 1 && v <= 255) // false for NaN
                            value = static_cast<std::uint8_t>(v);
                    }
                    row[i] = value;
                }
            }
        }
    }
}

} // namespace

void THydrophone::allSamplesSpectrumByte(std::vector<std::vector<std::uint8_t>>& spectrumByteArray,
                                         std::int64_t startSampleForPhone) const
{
    if (!calibration.isOK() || files_.empty())
        return;
    const auto b = static_cast<std::size_t>(std::max(files_[0].bands.bandsLength(), 0));
    const auto rowOf = [&](std::int64_t r) {
        return std::span<std::uint8_t>(spectrumByteArray[static_cast<std::size_t>(r)]);
    };
    writeSpectrumBytes(*this, b, static_cast<std::int64_t>(spectrumByteArray.size()), startSampleForPhone, rowOf);
}

namespace {

// The byte of a calibrated band level: whole decibels 1 ... 255, else 0 (NaN
// included).  Adding and taking away 1.5 * 2^52 rounds halves to even under
// the default rounding mode, as roundHalfEven does, without a library call;
// any level too large for that lies outside 1 ... 255 either way.
inline std::uint8_t levelByte(double level)
{
    constexpr double roundingShift = 6755399441055744.0;
    const double v = (level + roundingShift) - roundingShift;
    return v >= 1 && v <= 255 ? static_cast<std::uint8_t>(v) : std::uint8_t{0};
}

} // namespace

void THydrophone::allSamplesSpectrumByte(TSpectrogramCache& cache, std::int64_t startSampleForPhone) const
{
    if (!calibration.isOK() || files_.empty())
        return;
    const std::size_t stride = cache.bands();
    const std::size_t b = std::min(static_cast<std::size_t>(std::max(files_[0].bands.bandsLength(), 0)), stride);
    const auto rows = static_cast<std::int64_t>(cache.rows());
    std::uint8_t* cells = cache.cells().data();
    for (std::int64_t r = 0; r < rows; ++r)
        std::fill_n(cells + static_cast<std::size_t>(r) * stride, b, std::uint8_t{0});
    const double f = calibration.calibrationFactor();
    constexpr std::int64_t block = 2048; // periods whose rows stay in cache while every band is written
    // Later files first: where files overlap the earlier one wins.
    for (std::size_t k = files_.size(); k-- > 0;) {
        const TLevFile& file = files_[k];
        const std::int64_t c = startSampleForPhone + startSampleForFile(file);
        const std::int64_t from = std::max<std::int64_t>(0, -c);
        const std::int64_t to = std::min<std::int64_t>(file.dataLength(), rows - c);
        for (std::int64_t j0 = from; j0 < to; j0 += block) {
            const std::int64_t j1 = std::min(to, j0 + block);
            for (std::size_t i = 0; i < b; ++i) {
                std::uint8_t* cell = cells + static_cast<std::size_t>(c + j0) * stride + i;
                const double* levels = i < file.spectrum.size() ? file.spectrum[i].data() : nullptr;
                const std::int64_t withLevels =
                    levels ? std::clamp<std::int64_t>(static_cast<std::int64_t>(file.spectrum[i].size()), j0, j1) : j0;
                for (std::int64_t j = j0; j < withLevels; ++j, cell += stride)
                    *cell = levelByte(levels[j] + f);
                for (std::int64_t j = withLevels; j < j1; ++j, cell += stride)
                    *cell = 0;
            }
        }
    }
}

std::vector<TLeqLpk> THydrophone::allLevsInTimeSelection(const TTimeRange& tr) const
{
    const double period = dt();
    const auto n = static_cast<std::size_t>(periodsIn(tr.totalSeconds(), period));
    std::vector<TLeqLpk> result(n);
    for (std::size_t c = 0; c < n; ++c) {
        const auto offset = static_cast<std::int64_t>(roundHalfEven(static_cast<double>(c) * period * 1000));
        result[c] = getSample(incMilliSecond(tr.startTime, offset));
    }
    return result;
}

std::vector<TLeqLpk> THydrophone::allSamples() const
{
    if (!calibration.isOK())
        return {};
    const auto n = static_cast<std::int64_t>(periodsIn(totalTimeSeconds(), dt()));
    std::vector<TLeqLpk> result(static_cast<std::size_t>(n), TLeqLpk::withVal(nan));
    const double f = calibration.calibrationFactor();
    for (std::size_t i = files_.size(); i-- > 0;) {
        const TLevFile& file = files_[i];
        const std::int64_t s = startSampleForFile(file);
        for (std::int64_t k = std::max<std::int64_t>(0, -s); k < file.dataLength() && s + k < n; ++k)
            result[static_cast<std::size_t>(s + k)] = file.data[static_cast<std::size_t>(k)].calibrated(f);
    }
    return result;
}

// ---- Files ------------------------------------------------------------------------------

void THydrophone::saveAll(const TTagList& tags, IProgress* progressBar) const
{
    const std::string formatted = calibration.simpleXML();
    if (progressBar) {
        progressBar->setPosition(0);
        progressBar->setMaximum(static_cast<double>(files_.size()));
    }
    int done = 0;
    for (const TLevFile& file : files_) {
        file.writeXML(&tags, formatted);
        if (progressBar) {
            progressBar->setPosition(++done);
            progressBar->processMessages();
        }
    }
}

} // namespace snv
