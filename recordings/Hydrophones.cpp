/*
 * Keeps the project's list of recorders, sends each incoming level file to the recorder whose id
 * it matches or to a new one, and derives the project's span and period grid from the recorders'
 * start and end times. periodGrid() puts period 0 at the earliest recorder start and steps by the
 * first recorder's dt. totalSamples, startEndIndexWithTimeRange and selectedPeriodRange all map
 * times to period indices through that grid, so they rely on startTime and endTime skipping null
 * times. Colours are handed out in list order through coloured_. Sample reading, WAV export and
 * saving are passed to the chosen recorder.
 */
#include "recordings/Hydrophones.h"

#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/NotANumber.h"
#include "dsp/DSP.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace snv {

namespace {

// Packed as AARRGGBB, which colourByte unpacks with shifts of 24, 16, 8 and 0; indices past these
// 26 entries get random colours in defaultColor.
constexpr std::array<std::uint32_t, 26> defaultColors = {
    0xFF00C1DE, 0xFFFF595A, 0xFFF5CE3E, 0xFF38BE14, 0xFF8D9EBC, 0xFFFF661A, 0xFFBA3ABA,
    0xFFEB194B, 0xFF198C8C, 0xFF00FFFF, 0xFFFF00FF, 0xFF071EE4, 0xFF803F2A, 0xFF9E8732,
    0xFF7AD688, 0xFF91D622, 0xFFC94823, 0xFF0B6613, 0xFFDA9BFA, 0xFF579580, 0xFF8F5C70,
    0xFF657387, 0xFF443500, 0xFFAC4050, 0xFFFFE100, 0xFFCDC574};

// One 8-bit channel of a packed colour scaled to 0 ... 1; for example, shift 16 of 0xFF800000
// gives 128 / 255 ≈ 0.502.
float colourByte(std::uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; }

// Both NaN and nullDate count as no time, so a recorder without data neither sets nor blocks the
// ends of the span.
bool isNull(TDateTime t) { return std::isnan(t) || t == nullDate; }

} // namespace

// Delegates with one draw from the system's random source as the colour seed.
THydrophones::THydrophones() : THydrophones(std::random_device{}()) {}

THydrophones::THydrophones(std::uint_fast32_t colourSeed) : colourRandom_(colourSeed) {}

THydrophones::~THydrophones() = default;

// ---- Recorders and level files ----------------------------------------------------

THydrophone* THydrophones::addLevFile(std::unique_ptr<TLevFile>& levFile, IMessageBox& messages)
{
    // An empty pointer adds nothing and shows no message.
    if (!levFile)
        return nullptr;
    // The first file fixes the period, and later ones must agree within a thousandth: with dt 1 s,
    // 0.9995 passes and 1.002 is refused. With no recorders dt() is NaN, so the empty check must
    // come first.
    if (!phones_.empty() && std::fabs(levFile->dt - dt()) > dt() / 1000) {
        messages.showError(differentPeriodMessage(levFile->LVXFilename));
        return nullptr;
    }
    // A further file from a known recorder id goes to that recorder, whose own addLevFile decides
    // on duplicates; the recorder is returned either way.
    if (THydrophone* phone = phoneMatchingLevFile(*levFile)) {
        phone->addLevFile(levFile, messages);
        return phone;
    }
    // The bands are copied before the call because that call may take the file out of levFile;
    // they are applied only when the new recorder accepts the file.
    auto phone = std::make_unique<THydrophone>(levFile->bands.medium);
    const TThirdOctaveBands fileBands = levFile->bands;
    if (phone->addLevFile(levFile, messages))
        phone->bands = fileBands;
    // The new recorder is kept in the list whether or not it accepted the file.
    phones_.push_back(std::move(phone));
    return phones_.back().get();
}

bool THydrophones::canTakeLevFile(const std::string& lvxFileName, double levFileDt, IMessageBox* report) const
{
    // Written as !(... <= ...) so that a NaN period is refused too, since any comparison with NaN
    // is false.
    if (!phones_.empty() && !(std::fabs(levFileDt - dt()) <= dt() / 1000)) {
        if (report)
            report->showError(differentPeriodMessage(lvxFileName));
        return false;
    }
    // The name is looked up in every recorder, not only in the one the file's id would select.
    for (const auto& phone : phones_)
        if (phone->levFileLoaded(lvxFileName)) {
            if (report)
                report->showError(alreadyLoadedMessage(lvxFileName));
            return false;
        }
    return true;
}

THydrophone* THydrophones::phoneMatchingLevFile(const TLevFile& levFile) const
{
    return phoneMatchingId(levFile.hydrophoneID);
}

THydrophone* THydrophones::phoneMatchingId(const std::string& id) const
{
    const int index = phoneIndexMatchingId(id);
    // The -1 from the index search becomes nullptr.
    return index < 0 ? nullptr : phones_[static_cast<std::size_t>(index)].get();
}

int THydrophones::phoneIndexMatchingId(const std::string& id) const
{
    // The first recorder in list order whose idMatch accepts the id wins.
    for (std::size_t i = 0; i < phones_.size(); ++i)
        if (phones_[i]->idMatch(id))
            return static_cast<int>(i);
    return -1;
}

THydrophone* THydrophones::maxBandPhone() const
{
    THydrophone* best = nullptr;
    // A recorder with maxBandInd 0 or less never qualifies, and the strict > keeps the earlier one
    // on a tie: maxBandInd values 3, 5, 5 pick the second recorder.
    for (const auto& phone : phones_)
        if (phone->bands.maxBandInd() > 0 && (!best || phone->bands.maxBandInd() > best->bands.maxBandInd()))
            best = phone.get();
    return best;
}

THydrophone* THydrophones::activeSpectrogram() const
{
    // Only the first flagged recorder is returned.
    for (const auto& phone : phones_)
        if (phone->activeSpectrogram)
            return phone.get();
    return nullptr;
}

bool THydrophones::anyVisibleSeries() const
{
    return std::any_of(phones_.begin(), phones_.end(),
                       [](const auto& phone) { return phone->visibleLeq || phone->visibleLpk; });
}

bool THydrophones::anyCalibrated() const
{
    return std::any_of(phones_.begin(), phones_.end(), [](const auto& phone) { return phone->calibration.isOK(); });
}

std::vector<THydrophone*> THydrophones::phonesWithDataForTimeRange(const TTimeRange& ts) const
{
    std::vector<THydrophone*> result;
    for (const auto& phone : phones_)
        if (phone->hasDataForTimeRange(ts))
            result.push_back(phone.get());
    return result;
}

void THydrophones::levFilesAcrossTimeRange(const TTimeRange& ts, std::vector<const TLevFile*>& levFileArray,
                                           std::vector<THydrophone*>& phoneArray)
{
    // Both outputs are cleared first and then filled together, so they always have the same length
    // and line up by index.
    levFileArray.clear();
    phoneArray.clear();
    for (THydrophone* phone : phonesWithDataForTimeRange(ts)) {
        for (std::size_t i = 0; i < phone->count(); ++i) {
            const TLevFile& file = phone->levFile(i);
            // A file meets the range when either end of ts falls inside it or it lies between
            // them; a file covering all of ts is caught by the first test.
            if (file.containsTime(ts.startTime) || file.containsTime(ts.endTime) ||
                file.isBetween(ts.startTime, ts.endTime)) {
                levFileArray.push_back(&file);
                phoneArray.push_back(phone);
            }
        }
    }
}

void THydrophones::generateColors()
{
    // Starting at coloured_ paints only the recorders added since the last call. The table entry
    // comes from the list position, so a recorder's default colour depends on where it sits in the
    // list.
    for (std::size_t i = coloured_; i < phones_.size(); ++i)
        phones_[i]->color = defaultColor(static_cast<int>(i));
    coloured_ = phones_.size();
}

TAlphaColorF THydrophones::defaultColor(int ind)
{
    if (ind >= 0 && ind < static_cast<int>(defaultColors.size())) {
        const std::uint32_t c = defaultColors[static_cast<std::size_t>(ind)];
        return {colourByte(c, 16), colourByte(c, 8), colourByte(c, 0), colourByte(c, 24)};
    }
    // Channels are drawn from 0 ... 254 with alpha fixed at 1. Each draw advances colourRandom_,
    // so the colours repeat only for the same seed and the same order of calls.
    std::uniform_int_distribution<int> byte(0, 254);
    const float r = static_cast<float>(byte(colourRandom_)) / 255.0f;
    const float g = static_cast<float>(byte(colourRandom_)) / 255.0f;
    const float b = static_cast<float>(byte(colourRandom_)) / 255.0f;
    return {r, g, b, 1.0f};
}

// ---- Span and grid ---------------------------------------------------------------

TDateTime THydrophones::startTime() const
{
    // nullDate serves both as "none found yet" and as the result when no recorder has a start.
    TDateTime result = nullDate;
    for (const auto& phone : phones_) {
        const TDateTime t = phone->startTime();
        if (!isNull(t) && (result == nullDate || t < result))
            result = t;
    }
    return result;
}

TDateTime THydrophones::endTime() const
{
    TDateTime result = nullDate;
    for (const auto& phone : phones_) {
        // Recorders without a start are skipped before their end is read, so the end comes only
        // from recorders that also count for startTime.
        if (isNull(phone->startTime()))
            continue;
        const TDateTime t = phone->endTime();
        if (!isNull(t) && (result == nullDate || t > result))
            result = t;
    }
    return result;
}

double THydrophones::totalTimeSeconds() const
{
    const TDateTime start = startTime();
    const TDateTime end = endTime();
    // With no dated recorder the span is 0 seconds rather than a difference of null dates.
    if (start == nullDate || end == nullDate)
        return 0;
    return THelper::secsBetween(end, start);
}

// The first recorder's period stands for all of them, which addLevFile keeps within a thousandth.
double THydrophones::dt() const { return phones_.empty() ? nan : phones_.front()->dt(); }

TPeriodGrid THydrophones::periodGrid() const
{
    const TDateTime start = startTime();
    // A default grid when there is no start; callers check usable() before indexing with it.
    return start == nullDate ? TPeriodGrid() : TPeriodGrid(start, dt());
}

std::int64_t THydrophones::totalSamples() const
{
    const TDateTime end = endTime();
    // No end means no periods.
    if (end == nullDate)
        return 0;
    // A span that does not end on the grid ends in a period cut short,
    // which holds the last period of the recorder that ends last.
    return std::max<std::int64_t>(0, periodGrid().firstPeriodFrom(dateTimeToMillis(end)));
}

std::int64_t THydrophones::startSampleForPhone(const THydrophone& phone) const
{
    const TDateTime start = phone.startTime();
    // A recorder without a start maps to period 0.
    return start == nullDate || std::isnan(start) ? 0 : periodGrid().periodsUntil(dateTimeToMillis(start));
}

void THydrophones::startEndIndexWithTimeRange(const TTimeRange& tr, std::int64_t& startInd,
                                              std::int64_t& endInd) const
{
    // The first period is 0 and the last totalSamples - 1, also for a
    // selection reaching beyond either end of the project.
    startInd = 0;
    // An endInd of -1 below a startInd of 0 is the empty range that is returned when the grid or
    // the selection is unusable.
    endInd = -1;
    const TPeriodGrid grid = periodGrid();
    if (!grid.usable() || std::isnan(tr.startTime) || std::isnan(tr.endTime))
        return;
    // start is read once for both ends. A selection starting before it keeps startInd 0, and one
    // ending before it leaves endInd at -1.
    const TDateTime start = startTime();
    // The last whole period before t: the one before the period holding t.
    const auto index = [&](TDateTime t) { return grid.periodsUntil(dateTimeToMillis(t)) - 1; };
    // index() can go negative for a start in period 0, so it is clamped at 0.
    if (start <= tr.startTime)
        startInd = std::max<std::int64_t>(0, index(tr.startTime));
    // A selection to the project's end reaches its last period, also one
    // cut short by the end.
    if (dateTimeToMillis(endTime()) <= dateTimeToMillis(tr.endTime))
        endInd = totalSamples() - 1;
    else if (tr.endTime >= start)
        endInd = index(tr.endTime);
}

void THydrophones::selectedPeriodRange(const TTimeRange& tr, std::int64_t& first, std::int64_t& last) const
{
    std::int64_t startInd = 0;
    std::int64_t endInd = -1;
    // These candidates are then narrowed to the periods whose start time lies in [trStart, trEnd).
    startEndIndexWithTimeRange(tr, startInd, endInd);
    first = 0;
    last = -1;
    const TPeriodGrid grid = periodGrid();
    if (!grid.usable() || std::isnan(tr.startTime) || std::isnan(tr.endTime))
        return;
    const std::int64_t trStart = dateTimeToMillis(tr.startTime);
    const std::int64_t trEnd = dateTimeToMillis(tr.endTime);
    // noTime marks an index that has no start time, and such an index never counts as within.
    const auto within = [&](std::int64_t ind) {
        const std::int64_t t = grid.startOf(ind);
        return t != TPeriodGrid::noTime && trStart <= t && t < trEnd;
    };
    // The times rise with the index: only the ends of the range can lie outside.
    first = startInd;
    last = endInd;
    // Trims from both ends: if candidates 4 ... 9 have only 5 ... 8 starting inside the selection,
    // the result is 5 ... 8.
    while (first <= last && !within(first))
        ++first;
    while (last >= first && !within(last))
        --last;
    if (first <= last)
        return;
    // From the period holding the selection's start to the one holding the
    // last instant before its end, as the level chart draws them.
    const std::int64_t periods = totalSamples();
    // This fallback covers a selection that holds no period start; one lying inside period 7 gives
    // 7 ... 7. Using trEnd - 1 keeps an end that falls exactly on a boundary out of the next
    // period, and the clamps keep both indices within 0 ... totalSamples - 1.
    first = std::max<std::int64_t>(0, grid.periodAt(trStart));
    last = std::min(periods - 1, grid.periodAt(trEnd - 1));
}

TDateTime THydrophones::visibleLeqLpkStartTime() const
{
    TDateTime result = nullDate;
    for (const auto& phone : phones_) {
        // The same minimum as startTime, over only the recorders that show Leq or Lpk.
        if (!phone->visibleLeq && !phone->visibleLpk)
            continue;
        const TDateTime t = phone->startTime();
        if (!isNull(t) && (result == nullDate || t < result))
            result = t;
    }
    return result;
}

TDateTime THydrophones::visibleLeqLpkEndTime() const
{
    TDateTime result = nullDate;
    for (const auto& phone : phones_) {
        // The same maximum as endTime, over only the recorders that show Leq or Lpk.
        if ((!phone->visibleLeq && !phone->visibleLpk) || isNull(phone->startTime()))
            continue;
        const TDateTime t = phone->endTime();
        if (!isNull(t) && (result == nullDate || t > result))
            result = t;
    }
    return result;
}

TDateTime THydrophones::timeAtPortion(double p) const
{
    const TDateTime start = startTime();
    // Linear in the date value: p 0 gives the start, 1 the end and 0.5 the midpoint, while p
    // outside 0 ... 1 extrapolates.
    return start + p * (endTime() - start);
}

double THydrophones::startDelay(const THydrophone& phone) const
{
    // Seconds between the project's start and this recorder's start.
    return THelper::secsBetween(phone.startTime(), startTime());
}

// ---- Samples, export, saving -------------------------------------------------------

void THydrophones::selectedSamples(int phoneIndex, const TTimeRange& ts, TTimeRange& actualTimeRange, double& fs,
                                   std::string& hydrophoneId, std::vector<float>& result, TWAVReadError& error,
                                   TLevFileList* wavFilePatches, IMessageBox& messages, std::size_t budgetBytes)
{
    // Outputs are cleared first, so an invalid index leaves an empty id and no samples.
    hydrophoneId.clear();
    result.clear();
    if (phoneIndex < 0 || phoneIndex >= static_cast<int>(phones_.size()))
        return;
    THydrophone& phone = *phones_[static_cast<std::size_t>(phoneIndex)];
    hydrophoneId = phone.id();
    phone.selectedSamples(ts.startTime, ts.endTime, actualTimeRange.startTime, actualTimeRange.endTime, fs, result,
                          error, wavFilePatches, messages, budgetBytes);
    // A leaky differentiator with coefficient 0.99998 removes the DC offset, in place, from
    // whatever samples were read.
    TDSP::leakyDifferentiator(0.99998, std::span<float>(result));
}

bool THydrophones::exportSelectedAsWAV(int phoneIndex, const TTimeRange& ts, const std::string& outFilename) const
{
    // An invalid index gives false without touching any file.
    if (phoneIndex < 0 || phoneIndex >= static_cast<int>(phones_.size()))
        return false;
    return phones_[static_cast<std::size_t>(phoneIndex)]->exportSelectedAsWAV(ts.startTime, ts.endTime, outFilename);
}

std::string THydrophones::saveAll(IProgress* progressBar) const
{
    std::string failures;
    for (const auto& phone : phones_)
        if (const std::string more = phone->saveAll(tags, progressBar); !more.empty())
            failures += (failures.empty() ? "" : "\n") + more;
    return failures;
}

} // namespace snv
