#pragma once

#include "core/AnalysisOptions.h"
#include "core/DateTime.h"
#include "core/DayNightDefinition.h"
#include "core/EventSettings.h"
#include "core/FileLocations.h"
#include "core/FormatSettings.h"
#include "core/Medium.h"

#include <string>
#include <vector>

namespace snv {

class TIniFile;

// The program-wide settings as one value.  The program holds one of them,
// made at start-up (start values, then the settings file) and handed to the
// windows that read or change it; the set-up and options dialogs change it
// and write the settings file.  Tests make as many as they like.
struct TProgramSettings {
    TMedium currentMedium = TMedium::Water;
    bool showHints = true;
    TAnalysisOptions defaultAnalysisOptions;
    TEventSettings defaultEventSettings;
    TDayNightDefinition dayNightDefinition;
    TFileLocations fileLocations;
    // The user's locale: the night times of the settings file, and the
    // numbers and date-times the windows show and export.
    TFormatSettings localFormatSettings;
};

// Medium, hints, analysis options, event settings and day-night definition
// get their start values; the file locations and the locale are left alone.
void assignSettingsStartValues(TProgramSettings& settings);

// Everything the settings file holds, as one value.
struct TStoredSettings {
    std::string weightingsPath;
    bool showHints = true;
    TMedium medium = TMedium::Water;
    TAnalysisOptions analysisOptions;
    TEventSettings eventSettings;
    TDayNightDefinition dayNight;
    std::string ffmpegPath; // optional key, written only when set

    bool operator==(const TStoredSettings&) const = default;
};

TStoredSettings currentStoredSettings(const TProgramSettings& program);
void applyStoredSettings(TProgramSettings& program, const TStoredSettings& settings);

// Writes the eighteen keys of the settings file.  Throws EConvertError when a
// value cannot be stored (a weightings path holding a line break).
void writeSettings(TIniFile& ini, const TStoredSettings& settings,
                   const TFormatSettings& locale = TFormatSettings{});
// Reads every key present into settings.  A key whose value does not convert
// leaves its setting as it was and adds one text to the result.
std::vector<std::string> readSettings(const TIniFile& ini, TStoredSettings& settings,
                                      const TFormatSettings& locale = TFormatSettings{});

// <program data folder>/Sonivel.ini; empty when the data folder is not known.
std::string settingsFileName(const TFileLocations& locations);

// Reads the settings file of the settings' data folder into them, writing it
// first with the present values when it is missing.  Never throws: every
// problem (a file that cannot be read or written, a value that does not
// convert) leaves the settings concerned as they were and is returned as a
// text for the log.
std::vector<std::string> loadSettings(TProgramSettings& settings);
std::vector<std::string> loadSettingsFile(const std::string& fileName, TProgramSettings& settings);

// Writes the settings into the settings file of their data folder, keeping
// every other line of it.  Throws EFileError.
void saveSettings(const TProgramSettings& settings);
void saveSettingsFile(const std::string& fileName, const TProgramSettings& settings);

// Reads the date-times of level files whatever the user's locale:
// '/', ':', "yyyy/mm/dd", "hh:nn:ss:zzz".
const TFormatSettings& fixedDateTimeFormat();
// '.' as decimal separator, no thousands separator.
const TFormatSettings& pointFormatSettings();

} // namespace snv
