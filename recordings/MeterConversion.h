#pragma once

#include "core/DateTime.h"
#include "core/Progress.h"
#include "recordings/DuoTypes.h"
#include "recordings/MeterStores.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snv {

class IMessageBox;
class TDuoFile;
class TLevFile;

// Batch conversion of 01dB/ACOEM measurement folders: each direct subfolder
// of a root folder is one measurement; each of its audio files becomes a level
// file (.lvx) holding that stretch of the meter's Z-weighted Leq, peak and
// third-octave stores, and a WAV conversion of the audio through ffmpeg.

// A path split at '/', '\', '.' and '_', empty parts kept.
std::vector<std::string> splitPathTokens(std::string_view path);

// A name with every path separator and control character replaced by '_',
// so that it cannot lead a file out of the folder it is placed in, and its
// leading dots too, so that a file named after it is not hidden ("." gives
// "_", "../.." gives "___..").
std::string fileNamePart(std::string_view name);

// The direct subfolders of root in name order, without the destination
// folder or a folder that holds it.  EFileError when root cannot be listed.
std::vector<std::string> measurementFolders(const std::string& root, const std::string& destination);

// The files of a measurement folder's Audio subfolder whose extension is
// exactly ".mp3" or ".mpeg3", in name order.  EFileError without an Audio folder.
std::vector<std::string> meterAudioFiles(const std::string& measurementFolder);

// One audio file placed in the measurement's stores.
struct TMeterAudioFile {
    std::string audioFile;
    TDateTime fileStart = 0;
    TDateTime fileEnd = 0;
    std::int64_t firstInterval = 0; // of the stores
    std::int64_t intervals = 0;
    std::string baseName;           // destination + "/" + site + "_" + yyyymmddhhnnss
};

// The stores a measurement folder holds, read by position; a store without
// its file stays empty.
struct TMeterStores {
    std::optional<TMeterStore> leqs;    // LZeq.bid
    std::optional<TMeterStore> peaks;   // LZpeak.bid
    std::optional<TMeterStore> spectra; // OctLeq3.bid

    // The records of the longest store; 0 without stores.
    std::int64_t records() const;
};

// Opens the stores of the measurement duo has read.  An entry named like a
// store that is no readable file is reported to messages as the decoders
// report it.  When the folder's name gives the measurement's end, a store
// holding more than one record beyond the measurement's recording intervals
// does not belong to it: it is reported and read as missing.
TMeterStores openMeterStores(const std::string& measurementFolder, const TDuoFile& duo, IMessageBox& messages);

// The measurement's end: the end time its folder's name gives, else its start
// plus the records of its longest store times the recording interval.
TDateTime meterMeasurementEnd(const TDuoFile& duo, const TMeterStores& stores);

// The audio file's place, or why it is skipped (problem set).  The file's
// name ends hhnnss_hhnnss: its start and end times of day on the day the
// measurement starts.  A start before the measurement's start lies on the
// next day (a night measurement past midnight) when that puts it inside the
// measurement (before measurementEnd); otherwise it stays on the start day,
// its periods before the measurement's start missing.  An end before the
// start lies on the day after the start.
struct TMeterAudioPlan {
    std::optional<TMeterAudioFile> file;
    std::string problem;
};
TMeterAudioPlan planMeterAudioFile(const TDuoFile& duo, TDateTime measurementEnd, const std::string& audioFile,
                                   const std::string& destination);

// The audio file's periods bounded by the levels its measurement holds, the
// recording intervals 0 .. heldIntervals - 1 of its stores, so that what a
// conversion holds follows its stores and not the span its names claim:
// - an audio file that meets none of them, or a measurement without levels,
//   is skipped (problem set);
// - its periods end with the last interval held, and an audio file reaching
//   more than a second and an interval beyond them is reported (notice set);
// - its missing periods before the first interval are kept (they keep the
//   level file on the audio's time line), but no more of them than the
//   intervals held: an audio file starting further before them is skipped.
struct TMeterLevelSpan {
    std::optional<TMeterAudioFile> file;
    std::string problem;
    std::string notice;
};
TMeterLevelSpan fitMeterAudioToLevels(const TMeterAudioFile& audio, const TDuoFile& duo, std::int64_t heldIntervals);

// The level file of one audio file: air bands 6.3 Hz .. 20 kHz, one period
// per recording interval.  Leq and peak are 0 when the folder has no such
// store; an interval the stores do not hold is a missing (NaN) value.  Read
// errors are shown in messages.
TLevFile meterLevelFile(const TMeterAudioFile& audio, const TDuoFile& duo, const TMeterStores& stores,
                        IMessageBox& messages);

struct TMeterConversionResult {
    int folders = 0;
    std::vector<std::string> levelFiles;
    std::vector<std::string> wavFiles;
    std::vector<std::string> problems; // each was also shown in the messages
};

inline constexpr const char* noMeterFoldersMessage = "Source Directory doesn't contain 01dB information.";

// Levels and audio of every measurement folder below root, written to
// destination.  A folder that cannot be read (no settings, infos or
// configuration, no Audio folder, a name that holds no date) ends the run
// with EFileError or EConvertError; what was written before stays.  A run
// that writes no level file says so.
TMeterConversionResult convertMeterLevelsAndAudio(const std::string& root, const std::string& destination,
                                                  const std::string& ffmpegPath, IProgress* progress,
                                                  IMessageBox& messages);

// Only the audio: "01dB-Audio_" + the third-last part of the measurement
// folder's path + the second-last part of the audio file's path, as WAV.
TMeterConversionResult convertMeterAudio(const std::string& root, const std::string& destination,
                                         const std::string& ffmpegPath, IProgress* progress, IMessageBox& messages);

} // namespace snv
