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

// The program-wide settings.  They hold their start values until
// assignSettingsStartValues and loadSettings run at start-up; the set-up and
// options dialogs change them and call saveSettings.  UI thread only.
extern TMedium currentMedium;
extern bool showHints;
extern TAnalysisOptions defaultAnalysisOptions;
extern TEventSettings defaultEventSettings;
extern TDayNightDefinition dayNightDefinition;
extern TFileLocations fileLocations;

// Medium, hints, analysis options, event settings and day-night definition
// get their start values; the file locations are left alone.
void assignSettingsStartValues();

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

TStoredSettings currentStoredSettings();
void applyStoredSettings(const TStoredSettings& settings);

// Writes the eighteen keys of the settings file.  Throws EConvertError when a
// value cannot be stored (a weightings path holding a line break).
void writeSettings(TIniFile& ini, const TStoredSettings& settings,
                   const TFormatSettings& locale = userFormatSettings());
// Reads every key present into settings.  A key whose value does not convert
// leaves its setting as it was and adds one text to the result.
std::vector<std::string> readSettings(const TIniFile& ini, TStoredSettings& settings,
                                      const TFormatSettings& locale = userFormatSettings());

// <program data folder>/Sonivel.ini; empty when the data folder is not known.
std::string settingsFileName();

// Reads the settings file into the program-wide settings, writing it first
// with the present values when it is missing.  Never throws: every problem (a
// file that cannot be read or written, a value that does not convert) leaves
// the settings concerned as they were and is returned as a text for the log.
std::vector<std::string> loadSettings();
std::vector<std::string> loadSettingsFile(const std::string& fileName);

// Writes the program-wide settings into the settings file, keeping every
// other line of it.  Throws EFileError.
void saveSettings();
void saveSettingsFile(const std::string& fileName);

// Reads the date-times of level files whatever the user's locale:
// '/', ':', "yyyy/mm/dd", "hh:nn:ss:zzz".
const TFormatSettings& fixedDateTimeFormat();
// '.' as decimal separator, no thousands separator.
const TFormatSettings& pointFormatSettings();

} // namespace snv
