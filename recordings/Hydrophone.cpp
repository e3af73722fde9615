#include "recordings/Hydrophone.h"

#include "core/Helper.h"
#include "core/MemoryBudget.h"
#include "core/MessageBox.h"
#include "core/NotANumber.h"
#include "core/TextCase.h"
#include "dsp/Weighting.h"
#include "recordings/LevelEnergy.h"

#include <algorithm>
#include <exception>
#include <cmath>
#include <limits>

namespace snv {

namespace {

bool hasStart(const TLevFile& file) { return !std::isnan(file.startTime) && file.startTime != nullDate; }

// Energy sums of the weighted band levels of periods first ... first +
// sums.size() - 1 of a file, bands in rising order; only bands with a
// value add to a period's sum.
void weightedPeriodSums(const TLevFile& file, std::int64_t first, double calibrationFactor,
                        std::span<const double> linearGains, std::span<double> sums)
{
    std::fill(sums.begin(), sums.end(), 0.0);
    std::vector<double> energies(sums.size());
    const std::size_t bandCount = std::min({static_cast<std::size_t>(std::max(file.bands.bandsLength(), 0)),
                                            file.bandRowCount(), linearGains.size()});
    for (std::size_t b = 0; b < bandCount; ++b) {
        const TBandRow levels = file.bandRow(b).subrow(static_cast<std::size_t>(first), sums.size());
        if (levels.empty())
            continue;
        const double gain = linearGains[b];
        levels.visit([&](auto values) {
            energiesOfLevels(values, calibrationFactor, energies);
            for (std::size_t k = 0; k < values.size(); ++k)
                if (!std::isnan(values[k]))
                    sums[k] += energies[k] * gain;
        });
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

bool THydrophone::addLevFile(std::unique_ptr<TLevFile>& levFile, IMessageBox& messages)
{
    if (!levFile)
        return false;
    if (!files_.empty() && std::fabs(levFile->dt - dt()) > dt() / 1000) {
        messages.showError(differentPeriodMessage(levFile->LVXFilename));
        return false;
    }
    if (levFileLoaded(*levFile)) {
        messages.showError(alreadyLoadedMessage(levFile->LVXFilename));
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
    return "LVX file " + lvxFileName + " has already been loaded";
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

TPeriodGrid THydrophone::periodGrid() const
{
    const TDateTime start = startTime();
    return start == nullDate ? TPeriodGrid() : TPeriodGrid(start, dt());
}

std::int64_t THydrophone::startSampleForFile(const TLevFile& levFile) const
{
    const TPeriodGrid grid = periodGrid();
    if (!grid.usable() || !std::isfinite(levFile.startTime))
        return 0;
    return grid.periodAtTime(levFile.startTime);
}

bool THydrophone::hasDataForTimeRange(const TTimeRange& ts) const
{
    if (std::isnan(ts.startTime) || std::isnan(ts.endTime))
        return false;
    // In whole milliseconds, as every look-up of the selection: a selection
    // dragged to a hair before a file's start ends where it starts.
    const std::int64_t from = dateTimeToMillis(ts.startTime);
    const std::int64_t to = dateTimeToMillis(ts.endTime);
    const auto within = [&](std::int64_t t) { return from <= t && t <= to; };
    return std::any_of(files_.begin(), files_.end(), [&](const TLevFile& f) {
        if (!hasStart(f))
            return false;
        const std::int64_t start = dateTimeToMillis(f.startTime);
        const std::int64_t end = dateTimeToMillis(f.endTime());
        return within(start) || within(end) || (start <= from && end >= to);
    });
}

bool THydrophone::timeHasData(TDateTime atime) const
{
    return std::any_of(files_.begin(), files_.end(),
                       [&](const TLevFile& f) { return f.containsTime(atime); });
}

TAlphaColorF THydrophone::colorPk() const { return {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1.0f}; }

// ---- Look-ups -----------------------------------------------------------------------

std::shared_ptr<const TLevFileTimeline> THydrophone::timeline(const TPeriodGrid& reference) const
{
    std::lock_guard lock(timelineMutex_);
    if (!timeline_ || !(timeline_->reference() == reference)) {
        std::vector<const TLevFile*> files;
        files.reserve(files_.size());
        for (const TLevFile& f : files_)
            files.push_back(&f);
        timeline_ = std::make_shared<const TLevFileTimeline>(files, reference);
    }
    return timeline_;
}

std::shared_ptr<const TLevFileTimeline> THydrophone::timeline() const { return timeline(periodGrid()); }

std::vector<TPeriodSpan> THydrophone::periodSpans(const TPeriodGrid& reference, std::int64_t joinGap) const
{
    std::vector<TPeriodSpan> spans;
    for (const TLevFileTimeline::Segment& s : timeline(reference)->periodSegments()) {
        if (!spans.empty() && s.first - spans.back().last - 1 <= joinGap)
            spans.back().last = std::max(spans.back().last, s.last);
        else
            spans.push_back({s.first, s.last});
    }
    return spans;
}

void THydrophone::invalidateTimeline()
{
    std::lock_guard lock(timelineMutex_);
    timeline_.reset();
}

const TLevFile* THydrophone::fileAt(TDateTime time, std::int64_t& period) const
{
    if (std::isnan(time))
        return nullptr;
    const std::int64_t t = dateTimeToMillis(time);
    const std::shared_ptr<const TLevFileTimeline> line = timeline();
    const int index = line->fileAt(t);
    if (index < 0)
        return nullptr;
    period = line->span(index).periodAt(t);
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
        static_cast<std::size_t>(bandIndex) >= file->bandRowCount())
        return nan;
    const TBandRow row = file->bandRow(static_cast<std::size_t>(bandIndex));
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

// The levels of a run of periods of one file, its periods k0 ... k0 +
// length - 1, into elements idx0 ... of the spans.  Weighted levels only
// when weighteds is not empty.
void writeRunLevels(const TLevFile& file, std::int64_t k0, std::size_t idx0, std::int64_t length,
                    double calibrationFactor, std::span<const double> gains, std::span<double> leqs,
                    std::span<double> lpeaks, std::span<double> weighteds, std::vector<double>& sums)
{
    const bool weighted = !weighteds.empty() && file.hasSpectrum() && !file.bandRow(0).empty();
    if (weighted) {
        sums.resize(static_cast<std::size_t>(length));
        weightedPeriodSums(file, k0, calibrationFactor, gains, sums);
    }
    for (std::int64_t m = 0; m < length; ++m) {
        const auto idx = idx0 + static_cast<std::size_t>(m);
        const auto k = static_cast<std::size_t>(k0 + m);
        const TLeqLpk levels = file.data[k].calibrated(calibrationFactor);
        leqs[idx] = levels.Leq;
        lpeaks[idx] = levels.Lpk;
        if (weighteds.empty())
            continue;
        double w = nan;
        // A period beyond the first band's row has no weighted level.
        if (weighted && k < file.bandRow(0).size()) {
            const double sum = sums[static_cast<std::size_t>(m)];
            w = sum > 0 ? 10.0 * std::log10(sum) : nan;
        }
        weighteds[idx] = w;
    }
}

} // namespace

std::size_t THydrophone::periodCount() const
{
    const TPeriodGrid grid = periodGrid();
    const TDateTime end = endTime();
    if (!grid.usable() || end == nullDate || std::isnan(end))
        return 0;
    return static_cast<std::size_t>(grid.periodsUntil(dateTimeToMillis(end)));
}

std::size_t THydrophone::periodCount(const TPeriodGrid& reference, std::int64_t first) const
{
    const TDateTime end = endTime();
    if (!reference.usable() || end == nullDate || std::isnan(end))
        return 0;
    const std::int64_t last = reference.periodAt(dateTimeToMillis(end) - 1);
    return last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
}

std::vector<double> THydrophone::weightGains(const TWeighting& weighting) const
{
    return linearGains(weightArray(weighting));
}

void THydrophone::periodLevels(const TPeriodGrid& reference, std::int64_t first, std::span<double> leqs,
                               std::span<double> lpeaks, std::span<double> weighteds,
                               std::span<const double> gains) const
{
    if (!calibration.isOK())
        return;
    std::fill(leqs.begin(), leqs.end(), nan);
    std::fill(lpeaks.begin(), lpeaks.end(), nan);
    std::fill(weighteds.begin(), weighteds.end(), nan);
    if (leqs.empty())
        return;
    const double f = calibration.calibrationFactor();
    std::vector<double> sums;
    const auto last = first + static_cast<std::int64_t>(leqs.size()) - 1;
    timeline(reference)->forEachRun(first, last, [&](int file, std::int64_t k0, std::int64_t i0, std::int64_t length) {
        writeRunLevels(files_[static_cast<std::size_t>(file)], k0, static_cast<std::size_t>(i0 - first), length, f,
                       gains, leqs, lpeaks, weighteds, sums);
    });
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
    // The periods phoneStartIndex ... of the project's grid, which starts at
    // startTime, to the one holding the recorder's last millisecond: each
    // that a file answers, with what the recorder reads for it, and of each
    // stretch that none answers only its first, without levels.
    const TPeriodGrid project(startTime, dt());
    const auto first = static_cast<std::int64_t>(std::floor(phoneStartIndex));
    const auto end = first + static_cast<std::int64_t>(periodCount(project, first));
    std::vector<TPeriodSpan> shown;
    std::int64_t next = first;
    std::size_t n = 0;
    for (const TPeriodSpan& span : periodSpans(project, 0)) {
        const std::int64_t from = std::max(span.first, first);
        const std::int64_t to = std::min(span.last, end - 1);
        if (to < from)
            continue;
        if (from > next) {
            shown.push_back({next, next}); // a stretch without levels: its first period
            ++n;
        }
        shown.push_back({from, to});
        n += static_cast<std::size_t>(to - from + 1);
        next = to + 1;
    }
    if (next < end) {
        shown.push_back({next, next});
        ++n;
    }
    Leqs.assign(n, nan);
    Lpeaks.assign(n, nan);
    LeqWeighteds.assign(n, nan);
    phoneTimeValues.resize(n);
    const std::vector<double> gains = weightGains(weighting);
    std::size_t at = 0;
    for (const TPeriodSpan& span : shown) {
        const auto count = static_cast<std::size_t>(span.count());
        for (std::size_t i = 0; i < count; ++i)
            phoneTimeValues[at + i] = project.timeOf(span.first + static_cast<std::int64_t>(i));
        periodLevels(project, span.first, std::span(Leqs).subspan(at, count), std::span(Lpeaks).subspan(at, count),
                     std::span(LeqWeighteds).subspan(at, count), gains);
        at += count;
    }
    if (pb) {
        pb->setPosition(static_cast<double>(files_.size()));
        pb->processMessages();
    }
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

// The band bytes of the reference periods first ... first + rows - 1 into
// rows 0 ... rows - 1, reached through rowOf (a span per row, as many bands
// as the row holds), b bands each.  Rows no file answers stay 0.  A run is
// worked in blocks of periods so that the rows written stay in cache while
// every band is written.
template <class RowOf>
void writeBandBytes(const THydrophone& phone, const TPeriodGrid& reference, std::int64_t first, std::int64_t rows,
                    std::size_t b, RowOf rowOf)
{
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::span<std::uint8_t> row = rowOf(r);
        std::fill_n(row.begin(), std::min(b, row.size()), std::uint8_t{0});
    }
    if (rows <= 0)
        return;
    const double f = phone.calibration.calibrationFactor();
    constexpr std::int64_t block = 2048;
    const auto write = [&](int fileIndex, std::int64_t k0, std::int64_t i0, std::int64_t length) {
        const TLevFile& file = phone.levFile(static_cast<std::size_t>(fileIndex));
        const std::int64_t r0 = i0 - first;
        for (std::int64_t m0 = 0; m0 < length; m0 += block) {
            const std::int64_t m1 = std::min(length, m0 + block);
            for (std::size_t i = 0; i < b; ++i) {
                const TBandRow row = i < file.bandRowCount() ? file.bandRow(i) : TBandRow();
                // The periods of the block the band's row holds; 0 beyond.
                const std::int64_t withLevels =
                    std::clamp<std::int64_t>(static_cast<std::int64_t>(row.size()) - k0, m0, m1);
                for (std::int64_t m = withLevels; m < m1; ++m) {
                    const std::span<std::uint8_t> cells = rowOf(r0 + m);
                    if (i < cells.size())
                        cells[i] = 0;
                }
                if (withLevels == m0)
                    continue;
                row.subrow(static_cast<std::size_t>(k0 + m0), static_cast<std::size_t>(withLevels - m0))
                    .visit([&](auto levels) {
                        for (std::size_t m = 0; m < levels.size(); ++m) {
                            const std::span<std::uint8_t> cells = rowOf(r0 + m0 + static_cast<std::int64_t>(m));
                            if (i < cells.size())
                                cells[i] = levelByte(levels[m] + f);
                        }
                    });
            }
        }
    };
    phone.timeline(reference)->forEachRun(first, first + rows - 1, write);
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
    // Row r is the recorder's period r - startSampleForPhone.
    writeBandBytes(*this, periodGrid(), -startSampleForPhone, static_cast<std::int64_t>(spectrumByteArray.size()), b,
                   rowOf);
}

void THydrophone::allSamplesSpectrumByte(TSpectrogramRows& cache, const TPeriodGrid& project) const
{
    if (!calibration.isOK() || files_.empty())
        return;
    const std::size_t stride = cache.bands();
    const std::size_t b = std::min(static_cast<std::size_t>(std::max(files_[0].bands.bandsLength(), 0)), stride);
    for (TSpectrogramRows::TSegment& segment : cache.segments()) {
        std::uint8_t* cells = segment.rows.cells().data();
        const auto rowOf = [&](std::int64_t r) {
            return std::span<std::uint8_t>(cells + static_cast<std::size_t>(r) * stride, stride);
        };
        writeBandBytes(*this, project, segment.first, static_cast<std::int64_t>(segment.rows.rows()), b, rowOf);
    }
}

std::vector<TLeqLpk> THydrophone::allLevsInTimeSelection(const TTimeRange& tr) const
{
    const TPeriodGrid selection(tr.startTime, dt());
    if (!selection.usable() || std::isnan(tr.endTime))
        return {};
    const std::int64_t n = selection.periodsUntil(dateTimeToMillis(tr.endTime));
    requireMemory(static_cast<std::uint64_t>(std::max<std::int64_t>(n, 0)) * sizeof(TLeqLpk),
                  "The levels of each of the " + std::to_string(n) + " periods of the selection");
    std::vector<TLeqLpk> result(static_cast<std::size_t>(n));
    for (std::int64_t c = 0; c < n; ++c)
        result[static_cast<std::size_t>(c)] = getSample(selection.timeOf(c));
    return result;
}

std::vector<TLeqLpk> THydrophone::allSamples() const
{
    if (!calibration.isOK())
        return {};
    const std::size_t n = periodCount();
    requireMemory(static_cast<std::uint64_t>(n) * 4 * sizeof(double),
                  "The levels of each of the " + std::to_string(n) + " periods of the recorder's span");
    std::vector<double> leqs(n), lpeaks(n);
    periodLevels(periodGrid(), 0, leqs, lpeaks, {}, {});
    std::vector<TLeqLpk> result(n);
    for (std::size_t i = 0; i < n; ++i)
        result[i] = TLeqLpk{leqs[i], lpeaks[i]};
    return result;
}

// ---- Files ------------------------------------------------------------------------------

std::string THydrophone::saveAll(const TTagList& tags, IProgress* progressBar) const
{
    const std::string formatted = calibration.simpleXML();
    if (progressBar) {
        progressBar->setPosition(0);
        progressBar->setMaximum(static_cast<double>(files_.size()));
    }
    std::string failures;
    int done = 0;
    for (const TLevFile& file : files_) {
        try {
            file.writeXML(&tags, formatted);
        } catch (const std::exception& e) {
            failures += (failures.empty() ? "" : "\n") + std::string(e.what());
        }
        if (progressBar) {
            progressBar->setPosition(++done);
            progressBar->processMessages();
        }
    }
    return failures;
}

} // namespace snv
