/*
 * Converts each measurement subfolder of a root folder into level files and WAV files.
 * measurementFolders picks the subfolders, and openMeterStores and meterMeasurementEnd size each
 * measurement. planMeterAudioFile places every audio file on the stores' interval grid from the
 * times in its name, and fitMeterAudioToLevels bounds it to the records held. meterLevelFile then
 * builds the level file that convertMeterLevelsAndAudio writes before the audio is converted.
 * Every refusal becomes a problem text that report both records in the result and shows. One set
 * of written output names is shared by level and WAV files across all folders of a run, so a later
 * file cannot overwrite an earlier one; convertMeterAudio runs only the audio part, with names
 * built from path tokens.
 */
#include "recordings/MeterConversion.h"

#include "core/AveragingPeriod.h"
#include "core/Errors.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/NotANumber.h"
#include "core/PathText.h"
#include "recordings/AudioFileConvert.h"
#include "recordings/Calibration.h"
#include "recordings/DuoFile.h"
#include "recordings/FolderEntry.h"
#include "recordings/LevFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

namespace snv {

namespace {

namespace fs = std::filesystem;

// More periods than any measurement holds: a broken interval must not
// exhaust memory.  No more than a level file holds.
constexpr std::int64_t maxIntervals = 20'000'000;
// Checked at compile time, so a plan accepted here never spans more periods than a level file can
// hold.
static_assert(static_cast<std::size_t>(maxIntervals) <= maxLevFilePeriods);

bool isTokenSeparator(char c) { return c == '/' || c == '\\' || c == '.' || c == '_'; }

// The nth token counted from the end (n = 1 is the last), or an empty string when there are fewer
// than n tokens.
std::string fromEnd(const std::vector<std::string>& tokens, std::size_t n)
{
    return tokens.size() >= n ? tokens[tokens.size() - n] : std::string();
}

// Returns bare names sorted by plain byte comparison, so the order does not depend on the file
// system. An entry whose kind cannot be read is passed over instead of failing the listing, while
// a folder that cannot be opened throws.
std::vector<std::string> sortedEntries(const std::string& folder, bool directories)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        throw EFileError("Unable to list the folder " + folder + ": " + ec.message());
    for (const fs::directory_entry& entry : it) {
        std::error_code kindError;
        const bool wanted = directories ? entry.is_directory(kindError) : entry.is_regular_file(kindError);
        if (wanted && !kindError)
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Makes the path absolute and resolves links and dot parts as far as the path exists, so two
// spellings of one folder compare equal. When that fails, the path is only normalised lexically as
// written.
fs::path comparablePath(const std::string& path)
{
    std::error_code ec;
    fs::path result = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        result = fs::path(path).lexically_normal();
    return result;
}

// folder is destination or one of its parents.
bool holds(const fs::path& folder, const fs::path& destination)
{
    // Compares whole components: folder /data/out holds /data/out/run but not /data/outer, since
    // "out" differs from "outer". An empty component, as a trailing separator gives, is passed
    // over.
    auto f = folder.begin();
    auto d = destination.begin();
    for (; f != folder.end(); ++f, ++d) {
        if (f->empty())
            continue;
        if (d == destination.end() || *f != *d)
            return false;
    }
    return true;
}

bool isMeterAudio(const std::string& name)
{
    // The comparison is case-sensitive, so ".MP3" is not taken.
    return name.ends_with(".mp3") || name.ends_with(".mpeg3");
}

// The recording interval that starts at time, as a whole number held in a double.
double intervalIndex(TDateTime time, TDateTime start, double interval)
{
    // The millisecond difference over the interval in milliseconds, rounded half to even: 150 000
    // ms at 60 s intervals is 2.5 and becomes 2, while 210 000 ms is 3.5 and becomes 4.
    const double millis = static_cast<double>(dateTimeToMillis(time) - dateTimeToMillis(start));
    return roundHalfEven(millis / (interval * 1000.0));
}

// A store's entry, of whatever kind: one that is no readable file is
// reported when it is opened, not passed over as missing.
std::optional<std::string> storePath(const TFolderListing& folder, std::string_view store)
{
    // TEntryKind::Any lets a directory named like a store be found, so it fails when opened and is
    // reported.
    return folder.findPath(std::string(store) + ".bid", TEntryKind::Any);
}

// The store when it fits its measurement; else reported and holding nothing.
TMeterStore fitting(TMeterStore store, const TDuoFile& duo, IMessageBox& messages)
{
    // Without an end time from the folder name, or without a positive finite interval, there is
    // nothing to check against, and the store is kept as it is.
    if (!duo.EndTimeFromName || !(duo.RecordingInterval > 0) || !std::isfinite(duo.RecordingInterval))
        return store;
    const double intervals = intervalIndex(duo.EndTime, duo.StartTime, duo.RecordingInterval);
    // One record beyond the interval count is allowed: a measurement of 3600 intervals accepts a
    // store of 3601 records and refuses one of 3602.
    if (static_cast<double>(store.records()) <= intervals + 1)
        return store;
    const bool broadband = store.kind() == TMeterStore::TKind::Broadband;
    messages.showError(store.fileName() + " holds " + std::to_string(store.records()) +
                         (broadband ? " values" : " records of 36 bands") + ", more than the " +
                         THelper::floatToStrPnt(intervals) + " recording intervals of its measurement from " +
                         formatDateTime("yyyy/mm/dd hh:nn:ss", duo.StartTime) + " to " +
                         formatDateTime("yyyy/mm/dd hh:nn:ss", duo.EndTime) + "; it is not read.");
    // The refused store keeps its name and kind, so later messages still name the right file, but
    // it yields no values.
    return TMeterStore::holdingNothing(store.fileName(), store.kind());
}

std::vector<double> storeRow(const std::optional<TMeterStore>& store, std::int64_t first, std::size_t count,
                             double withoutStore, IMessageBox& messages)
{
    if (!store)
        return std::vector<double>(count, withoutStore);
    // Takes the first row of the read, which for the broadband stores passed here holds the
    // values. Positions the store does not hold come back as NaN.
    return std::move(store->read(first, static_cast<std::int64_t>(count), messages).front());
}

void report(TMeterConversionResult& result, const std::string& problem, IMessageBox& messages)
{
    // Every problem goes both into the result and to the messages.
    result.problems.push_back(problem);
    messages.showError(problem);
}

std::string meterTime(TDateTime time)
{
    return formatDateTime("yyyy/mm/dd hh:nn:ss", time);
}


// Converts one audio file to WAV unless its target was written earlier in the run.
void convertAudio(const std::string& audioFile, const std::string& wavFile, const std::string& ffmpegPath,
                  IProgress* progress, std::set<std::string>& written, TMeterConversionResult& result,
                  IMessageBox& messages)
{
    // written holds every level and WAV name of the run, so a second audio file mapping to the
    // same WAV path is skipped instead of overwriting the first.
    if (!written.insert(wavFile).second) {
        report(result, "Audio file " + audioFile + " skipped: " + wavFile +
                           " was already written from another audio file", messages);
        return;
    }
    // A failed conversion is reported, but the level file already written for it stays.
    const TAudioConversion conversion = convertAudioFile(audioFile, wavFile, ffmpegPath, progress);
    if (conversion.ok)
        result.wavFiles.push_back(conversion.outFilename);
    else
        report(result, conversion.errorText, messages);
}

} // namespace

std::vector<std::string> splitPathTokens(std::string_view path)
{
    // Starts with one empty token, so an empty path gives one empty token, and a leading or
    // doubled separator gives an empty token: "/a/b_c.mp3" gives "", "a", "b", "c", "mp3".
    std::vector<std::string> tokens(1);
    for (char c : path) {
        if (isTokenSeparator(c))
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    return tokens;
}

std::string fileNamePart(std::string_view name)
{
    std::string part(name);
    // The first pass replaces separators and control characters anywhere. The second replaces only
    // the run of dots at the start, stopping at the first other character.
    for (char& c : part)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    for (char& c : part) {
        if (c != '.')
            break;
        c = '_';
    }
    return part;
}

std::vector<std::string> measurementFolders(const std::string& root, const std::string& destination)
{
    // The destination is resolved once and each subfolder is resolved too, so the destination is
    // left out however either path is spelt.
    const fs::path target = comparablePath(destination);
    std::vector<std::string> folders;
    for (const std::string& name : sortedEntries(root, true)) {
        const std::string folder = joinPath(root, name);
        if (!holds(comparablePath(folder), target))
            folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> meterAudioFiles(const std::string& measurementFolder)
{
    const std::optional<std::string> audio =
        TFolderListing(measurementFolder).findPath("Audio", TEntryKind::Directory);
    if (!audio)
        throw EFileError("The measurement folder " + measurementFolder + " has no Audio folder");
    std::vector<std::string> files;
    for (const std::string& name : sortedEntries(*audio, false))
        if (isMeterAudio(name))
            files.push_back(joinPath(*audio, name));
    return files;
}

TMeterAudioPlan planMeterAudioFile(const TDuoFile& duo, TDateTime measurementEnd, const std::string& audioFile,
                                   const std::string& destination)
{
    TMeterAudioPlan plan;
    const double interval = duo.RecordingInterval;
    // The negated comparisons also refuse NaN, which a plain interval <= 0 test would let through.
    if (!(interval > 0) || !std::isfinite(interval)) {
        plan.problem = "Audio file " + audioFile + " skipped: the recording interval of its measurement is " +
                       THelper::floatToStrPnt(interval) + " s";
        return plan;
    }
    // A level file's period is the interval: one no level file can hold is
    // refused here rather than by the writer.
    if (const std::string problem = averagingPeriodProblem(interval); !problem.empty()) {
        plan.problem = "Audio file " + audioFile +
                       " skipped: its measurement's recording intervals are no period a level file can hold (" +
                       problem + ")";
        return plan;
    }
    // For ".../Audio/103000_114500.mp3" the tokens end "103000", "114500", "mp3", so the third and
    // second tokens from the end are the start and end times of day.
    const std::vector<std::string> tokens = splitPathTokens(audioFile);
    const TDateTime startOfDay = std::floor(duo.StartTime);
    const TDateTime startTime = timeOfDayFromToken(fromEnd(tokens, 3));
    // timeOfDayFromToken gives midnight, not NaN, for a token that is not six characters long, so
    // only non-digits or out-of-range fields reach the refusal below.
    const TDateTime endTime = timeOfDayFromToken(fromEnd(tokens, 2));
    if (std::isnan(startTime) || std::isnan(endTime)) {
        plan.problem = "Audio file " + audioFile + " skipped: its name holds no valid times of day (hhnnss_hhnnss)";
        return plan;
    }
    TMeterAudioFile file;
    file.audioFile = audioFile;
    file.fileStart = startOfDay + startTime;
    // Example: a measurement runs from 22:00 to 06:00 the next day, and the file is 003000_013000.
    // 00:30 on the start day is before 22:00, and 00:30 a day later is before 06:00, so the file
    // moves to the next day.
    if (dateTimeToMillis(file.fileStart) < dateTimeToMillis(duo.StartTime) &&
        dateTimeToMillis(file.fileStart + 1) < dateTimeToMillis(measurementEnd))
        file.fileStart += 1;
    // The end is taken on the start's day after any shift. For 233000_003000 the end falls before
    // the start and moves to the next day, one hour after the start.
    file.fileEnd = std::floor(file.fileStart) + endTime;
    if (dateTimeToMillis(file.fileEnd) < dateTimeToMillis(file.fileStart))
        file.fileEnd += 1;
    const double first = intervalIndex(file.fileStart, duo.StartTime, interval);
    const double count = intervalIndex(file.fileEnd, duo.StartTime, interval) - first;
    // Refuses a zero, negative or NaN span, a span longer than maxIntervals, and a first interval
    // too large to convert to int64.
    if (!(count > 0) || count > maxIntervals || !(std::fabs(first) < 1e15)) {
        plan.problem = "Audio file " + audioFile + " skipped: it spans " + THelper::floatToStrPnt(count) +
                       " recording intervals";
        return plan;
    }
    file.firstInterval = static_cast<std::int64_t>(first);
    file.intervals = static_cast<std::int64_t>(count);
    const std::string stamp = formatDateTime("yyyymmddhhnnss", file.fileStart);
    // The site name passes through fileNamePart, so it cannot lead out of destination. Two audio
    // files of one site starting in the same second get the same base name, which the run's
    // written set catches.
    file.baseName = joinPath(destination, fileNamePart(duo.SiteName) + "_" + stamp);
    plan.file = std::move(file);
    return plan;
}

TMeterLevelSpan fitMeterAudioToLevels(const TMeterAudioFile& audio, const TDuoFile& duo, std::int64_t heldIntervals)
{
    TMeterLevelSpan span;
    const std::string skipped = "Audio file " + audio.audioFile + " skipped: ";
    if (heldIntervals <= 0) {
        span.problem = skipped + "its measurement holds no levels to read (LZeq.bid, LZpeak.bid, OctLeq3.bid)";
        return span;
    }
    const std::int64_t first = audio.firstInterval;
    // Example: held 100, first -3, intervals 10 gives end 7.
    const std::int64_t end = std::min(first + audio.intervals, heldIntervals);
    const std::string levels = "the levels of its measurement (" + std::to_string(heldIntervals) +
                               " recording intervals of " + THelper::floatToStrPnt(duo.RecordingInterval) +
                               " s from " + meterTime(duo.StartTime) + ")";
    // Refuses a file that overlaps none of the held range 0 .. heldIntervals - 1: first -5 with 3
    // intervals gives end -2, and first 120 with 100 held gives end 100; both are refused.
    if (end <= std::max<std::int64_t>(first, 0)) {
        span.problem = skipped + "it lies outside " + levels;
        return span;
    }
    // Periods before interval 0 are kept as missing values: first -3 gives 3 of them, allowed
    // while they number no more than the intervals held.
    const std::int64_t before = std::max<std::int64_t>(-first, 0);
    if (before > heldIntervals) {
        span.problem = skipped + "it starts " + THelper::floatToStrPnt(static_cast<double>(before) * duo.RecordingInterval) +
                       " s before " + levels + ", more than they last";
        return span;
    }
    const std::int64_t beyond = first + audio.intervals - end;
    // A notice needs both more than one interval past the held ones and more than one second of
    // them. Two intervals of 1 s give a notice; 8 intervals of 0.125 s, exactly 1 s, do not.
    if (beyond > 1 && static_cast<double>(beyond) * duo.RecordingInterval > 1.0)
        span.notice = "Audio file " + audio.audioFile + " reaches " +
                      THelper::floatToStrPnt(static_cast<double>(beyond) * duo.RecordingInterval) + " s beyond " +
                      levels + "; its level file ends with them";
    TMeterAudioFile bounded = audio;
    // Counted from first, so leading missing periods stay: first -3 and end 7 keep 10 periods.
    bounded.intervals = end - first;
    span.file = std::move(bounded);
    return span;
}

std::int64_t TMeterStores::records() const
{
    std::int64_t most = 0;
    // Absent stores count as nothing. Stores of different lengths do not shorten the count; read
    // fills a shorter store's tail with NaN.
    for (const auto* store : {&leqs, &peaks, &spectra})
        if (*store)
            most = std::max(most, (*store)->records());
    return most;
}

TMeterStores openMeterStores(const std::string& measurementFolder, const TDuoFile& duo, IMessageBox& messages)
{
    using TKind = TMeterStore::TKind;
    const TFolderListing folder(measurementFolder);
    TMeterStores stores;
    // The stores are opened in the order peak, Leq, spectra, which is the order their messages
    // appear in.
    if (auto peaks = storePath(folder, "LZpeak"))
        stores.peaks = fitting(TMeterStore::open(*peaks, TKind::Broadband, messages), duo, messages);
    if (auto leqs = storePath(folder, "LZeq"))
        stores.leqs = fitting(TMeterStore::open(*leqs, TKind::Broadband, messages), duo, messages);
    if (auto spectra = storePath(folder, "OctLeq3"))
        stores.spectra = fitting(TMeterStore::open(*spectra, TKind::ThirdOctave, messages), duo, messages);
    return stores;
}

TDateTime meterMeasurementEnd(const TDuoFile& duo, const TMeterStores& stores)
{
    if (duo.EndTimeFromName)
        return duo.EndTime;
    // Example: 3600 records at 1 s give the start plus 3 600 000 ms. A non-finite or negative
    // product falls back to the start, and the millisecond count is capped at 1e15 to keep the
    // int64 conversion in range.
    const double seconds = static_cast<double>(stores.records()) * duo.RecordingInterval;
    if (!std::isfinite(seconds) || !(seconds >= 0))
        return duo.StartTime;
    return incMilliSecond(duo.StartTime, static_cast<std::int64_t>(std::min(seconds * 1000.0, 1e15)));
}

TLevFile meterLevelFile(const TMeterAudioFile& audio, const TDuoFile& duo, const TMeterStores& stores,
                        IMessageBox& messages)
{
    TLevFile file;
    file.bands.init(TMedium::Air);
    file.bands.minFreqBand(5.5);
    file.bands.maxFreqBand(23000);
    const auto size = static_cast<std::size_t>(audio.intervals);
    const auto bandCount = static_cast<std::size_t>(file.bands.bandsLength());
    // Whatever spectrum is read is then sized to exactly the band count: missing bands are added
    // as NaN rows, and rows beyond the band count are dropped.
    if (stores.spectra)
        file.spectrum = stores.spectra->read(audio.firstInterval, audio.intervals, messages);
    file.spectrum.resize(bandCount, std::vector<double>(size, nan));
    // Without a Leq or peak store, that column holds 0 for every period, not NaN.
    const std::vector<double> leqs = storeRow(stores.leqs, audio.firstInterval, size, 0, messages);
    const std::vector<double> peaks = storeRow(stores.peaks, audio.firstInterval, size, 0, messages);
    file.data.resize(size);
    // Both rows have size entries whatever span the stores hold, since storeRow fills the full
    // width.
    for (std::size_t p = 0; p < size; ++p)
        file.data[p] = {leqs[p], peaks[p]};
    file.hydrophoneID = duo.SiteName;
    file.startTime = audio.fileStart;
    file.dt = duo.RecordingInterval;
    file.bits = 16;
    file.LVXFilename = audio.baseName + ".lvx";
    file.WAVFilename = audio.baseName + ".wav";
    file.CALFileName = "\\Calibrated";
    return file;
}

TMeterConversionResult convertMeterLevelsAndAudio(const std::string& root, const std::string& destination,
                                                  const std::string& ffmpegPath, IProgress* progress,
                                                  IMessageBox& messages)
{
    TMeterConversionResult result;
    const std::vector<std::string> folders = measurementFolders(root, destination);
    if (folders.empty()) {
        report(result, noMeterFoldersMessage, messages);
        return result;
    }
    // One zeroed calibration is serialised once and written into every level file of the run.
    TCalibration calibration;
    calibration.zero();
    const std::string calibrationText = calibration.simpleXML();
    // One TDuoFile is read into again for each folder. Errors thrown by ReadFolder or
    // meterAudioFiles end the whole run, and files already written stay.
    TDuoFile duo;
    std::set<std::string> written;
    for (const std::string& folder : folders) {
        duo.ReadFolder(folder);
        const TMeterStores stores = openMeterStores(folder, duo, messages);
        const TDateTime measurementEnd = meterMeasurementEnd(duo, stores);
        for (const std::string& audioFile : meterAudioFiles(folder)) {
            const TMeterAudioPlan plan = planMeterAudioFile(duo, measurementEnd, audioFile, destination);
            if (!plan.file) {
                report(result, plan.problem, messages);
                continue;
            }
            // Checked against the records of the longest store, not against each store.
            const TMeterLevelSpan span = fitMeterAudioToLevels(*plan.file, duo, stores.records());
            if (!span.file) {
                report(result, span.problem, messages);
                continue;
            }
            if (!span.notice.empty())
                report(result, span.notice, messages);
            const TLevFile levels = meterLevelFile(*span.file, duo, stores, messages);
            // The level file name is checked before writing, so a duplicate writes neither the
            // level file nor its WAV.
            if (!written.insert(levels.LVXFilename).second) {
                report(result, "Audio file " + audioFile + " skipped: " + levels.LVXFilename +
                                   " was already written from another audio file", messages);
                continue;
            }
            // Written before the audio conversion, so a failed conversion still leaves its level
            // file.
            levels.writeXML(nullptr, calibrationText);
            result.levelFiles.push_back(levels.LVXFilename);
            convertAudio(audioFile, levels.WAVFilename, ffmpegPath, progress, written, result, messages);
        }
        // Counts each folder gone through, including those whose audio files were all skipped.
        ++result.folders;
    }
    if (result.levelFiles.empty())
        report(result, "No level file was written from the measurement folders in " + root, messages);
    return result;
}

TMeterConversionResult convertMeterAudio(const std::string& root, const std::string& destination,
                                         const std::string& ffmpegPath, IProgress* progress, IMessageBox& messages)
{
    TMeterConversionResult result;
    // tag persists across folders: a folder path of two tokens or fewer keeps the previous
    // folder's tag, which is empty at the start.
    std::string tag;
    std::set<std::string> written;
    for (const std::string& folder : measurementFolders(root, destination)) {
        const std::vector<std::string> folderTokens = splitPathTokens(folder);
        if (folderTokens.size() > 2)
            tag = fromEnd(folderTokens, 3);
        for (const std::string& audioFile : meterAudioFiles(folder)) {
            // Example: folder D:\meas\Park_North splits into "D:", "meas", "Park", "North", so tag
            // is "meas". The audio file 103000_114500.mp3 adds "114500", giving
            // 01dB-Audio_meas114500.wav.
            const std::string name = "01dB-Audio_" + fileNamePart(tag) + fileNamePart(fromEnd(splitPathTokens(audioFile), 2));
            convertAudio(audioFile, joinPath(destination, name) + ".wav", ffmpegPath, progress, written, result,
                         messages);
        }
        ++result.folders;
    }
    return result;
}

} // namespace snv
