#include "core/Settings.h"

#include "core/AveragingPeriod.h"
#include "core/Errors.h"
#include "core/Helper.h"
#include "core/IniFile.h"
#include "core/TextCase.h"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

namespace snv {

void assignSettingsStartValues(TProgramSettings& settings)
{
    // The start values are the value's own defaults; only the folders and
    // the locale, which come from the system, stay.
    TProgramSettings start;
    start.fileLocations = std::move(settings.fileLocations);
    start.localFormatSettings = std::move(settings.localFormatSettings);
    settings = std::move(start);
}

TStoredSettings currentStoredSettings(const TProgramSettings& p)
{
    return TStoredSettings{p.fileLocations.WeightingsPath, p.showHints,           p.currentMedium,
                           p.defaultAnalysisOptions,      p.defaultEventSettings, p.dayNightDefinition,
                           p.fileLocations.FFmpegPath};
}

void applyStoredSettings(TProgramSettings& p, const TStoredSettings& settings)
{
    p.fileLocations.WeightingsPath = settings.weightingsPath;
    p.showHints = settings.showHints;
    p.currentMedium = settings.medium;
    p.defaultAnalysisOptions = settings.analysisOptions;
    p.defaultEventSettings = settings.eventSettings;
    p.dayNightDefinition = settings.dayNight;
    p.fileLocations.FFmpegPath = settings.ffmpegPath;
}

namespace {

// Fields whose text form differs from their type's usual one.
struct FolderField {
    std::string* path;
};
struct TimeOfDayField {
    TDateTime* time;
};
// The averaging period: only one the level computation takes, so that a bad
// file is reported once here rather than by every recording processed.
struct PeriodField {
    double* seconds;
};

using Target = std::variant<FolderField, bool*, double*, std::int32_t*, TMedium*, TEventType*,
                            TTriggerSlope*, TimeOfDayField, PeriodField>;

struct Binding {
    const char* section;
    const char* key;
    Target target;
};

// Where ffmpeg is, when it is not to be found on the PATH.
constexpr const char* ffmpegSection = "Settings";
constexpr const char* ffmpegKey = "FFmpegPath";

// The settings file's keys, in the order they are written and read.
std::array<Binding, 18> bindings(TStoredSettings& s)
{
    TAnalysisOptions& a = s.analysisOptions;
    TEventSettings& e = s.eventSettings;
    TDayNightDefinition& d = s.dayNight;
    return {{
        {"Settings", "WeightingsFilePath", FolderField{&s.weightingsPath}},
        {"Settings", "ShowHints", &s.showHints},
        {"Settings", "Medium", &s.medium},
        {"DefaultAnalysisOptions", "LowPass", &a.lowPass},
        {"DefaultAnalysisOptions", "HighPass", &a.highPass},
        {"DefaultAnalysisOptions", "TimePeriod", PeriodField{&a.timePeriod}},
        {"DefaultAnalysisOptions", "LowPassFreq", &a.lowPassFreq},
        {"DefaultAnalysisOptions", "HighPassFreq", &a.highPassFreq},
        {"DefaultAnalysisOptions", "HPfilterOrder", &a.HPfilterOrder},
        {"DefaultAnalysisOptions", "LPfilterOrder", &a.LPfilterOrder},
        // The event-detection switch has always been stored under this key.
        {"DefaultEventSettings", "LowPass", &e.enabled},
        {"DefaultEventSettings", "Threshold", &e.threshold},
        {"DefaultEventSettings", "EventType", &e.eventType},
        {"DefaultEventSettings", "SlopeThreshold", &e.slopeThreshold},
        {"DefaultEventSettings", "TriggerSlope", &e.triggerSlope},
        {"DayNightDefinition", "nightPenaltydB", &d.nightPenaltydB},
        {"DayNightDefinition", "nightStartTime", TimeOfDayField{&d.nightStartTime}},
        {"DayNightDefinition", "nightEndTime", TimeOfDayField{&d.nightEndTime}},
    }};
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string formatTimeOfDay(TDateTime t, const TFormatSettings& locale)
{
    return formatDateTime(locale.longTimePattern, t, locale);
}

std::string textOf(const Target& target, const TFormatSettings& locale)
{
    return std::visit(Overloaded{
                          [](FolderField f) { return *f.path; },
                          [](bool* b) { return std::string(*b ? "-1" : "0"); },
                          [](double* x) { return THelper::floatToStrPnt(*x); },
                          [](std::int32_t* i) { return THelper::floatToStrPnt(*i); },
                          [](TMedium* m) { return mediumName(*m); },
                          [](TEventType* t) { return eventTypeName(*t); },
                          [](TTriggerSlope* s) { return triggerSlopeName(*s); },
                          [&](TimeOfDayField f) { return formatTimeOfDay(*f.time, locale); },
                          [](PeriodField f) { return THelper::floatToStrPnt(*f.seconds); },
                      },
                      target);
}

std::optional<double> finiteNumber(std::string_view text)
{
    if (!THelper::isFloat(text))
        return std::nullopt;
    const double value = THelper::strAnyToFloat(text);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> averagingPeriodOf(std::string_view text)
{
    const std::optional<double> seconds = finiteNumber(text);
    if (!seconds || !isUsableAveragingPeriod(*seconds))
        return std::nullopt;
    return seconds;
}

// A number (0 false, any other true) or True / False in any letter case.
std::optional<bool> booleanOf(std::string_view text)
{
    if (THelper::isFloat(text))
        return THelper::strAnyToFloat(text) != 0;
    if (equalsIgnoreCase(text, "True"))
        return true;
    if (equalsIgnoreCase(text, "False"))
        return false;
    return std::nullopt;
}

std::optional<std::int32_t> integerOf(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Hours and minutes, optionally seconds and milliseconds, separated by the
// locale's time separator (':' and '.' are read too).
std::optional<TDateTime> timeOfDayOf(std::string_view text, const TFormatSettings& locale)
{
    std::array<int, 4> parts{};
    std::size_t count = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            value = value * 10 + (text[i++] - '0');
        if (i == start || count == parts.size())
            return std::nullopt;
        parts[count++] = value;
        if (i == text.size())
            break;
        const char c = text[i++];
        if (c != locale.timeSeparator && c != ':' && c != '.')
            return std::nullopt;
    }
    const auto [hour, minute, second, millis] = parts;
    if (count < 2 || hour > 23 || minute > 59 || second > 59 || millis > 999)
        return std::nullopt;
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millis) / millisPerDay;
}

// Stores the converted text; false when it does not convert.
bool storeText(const Target& target, std::string_view text, const TFormatSettings& locale)
{
    auto store = [](auto* field, const auto& value) {
        if (value)
            *field = *value;
        return value.has_value();
    };
    return std::visit(Overloaded{
                          [&](FolderField f) {
                              // An empty value names no folder.
                              if (!text.empty())
                                  *f.path = std::string(text);
                              return true;
                          },
                          [&](bool* b) { return store(b, booleanOf(text)); },
                          [&](double* x) { return store(x, finiteNumber(text)); },
                          [&](std::int32_t* n) { return store(n, integerOf(text)); },
                          [&](TMedium* m) { return store(m, mediumFromName(text)); },
                          [&](TEventType* t) { return store(t, eventTypeFromName(text)); },
                          [&](TTriggerSlope* s) { return store(s, triggerSlopeFromName(text)); },
                          [&](TimeOfDayField f) { return store(f.time, timeOfDayOf(text, locale)); },
                          [&](PeriodField f) { return store(f.seconds, averagingPeriodOf(text)); },
                      },
                      target);
}

std::string expectedForm(const Target& target, const TFormatSettings& locale)
{
    return std::visit(Overloaded{
                          [](FolderField) { return std::string("a folder"); },
                          [](bool*) { return std::string("a Boolean (-1, 0, True or False)"); },
                          [](double*) { return std::string("a number"); },
                          [](std::int32_t*) { return std::string("a whole number"); },
                          [](TMedium*) { return std::string("Water or Air"); },
                          [](TEventType*) { return std::string("LeqThreshold or LpkThreshold"); },
                          [](TTriggerSlope*) { return std::string("Rising or Falling"); },
                          [&](TimeOfDayField) {
                              return "a time of day like " + formatTimeOfDay(22.0 / 24.0, locale);
                          },
                          [](PeriodField) {
                              return "an averaging period the level computation takes (1 ms to " +
                                     THelper::floatToStrPnt(maxAveragingPeriod) +
                                     " s, or below 1 ms a whole number of samples)";
                          },
                      },
                      target);
}

// Outside text as it may appear in a log line: control characters shown as
// '?', long texts shortened.
std::string printable(std::string_view text)
{
    constexpr std::size_t maxLength = 80;
    std::string out;
    for (char c : text.substr(0, maxLength))
        out += static_cast<unsigned char>(c) < ' ' || c == '\x7f' ? '?' : c;
    if (text.size() > maxLength)
        out += "...";
    return out;
}

} // namespace

void writeSettings(TIniFile& ini, const TStoredSettings& settings, const TFormatSettings& locale)
{
    TStoredSettings copy = settings;
    for (const Binding& b : bindings(copy))
        ini.writeString(b.section, b.key, textOf(b.target, locale));
    if (!settings.ffmpegPath.empty())
        ini.writeString(ffmpegSection, ffmpegKey, settings.ffmpegPath);
}

std::vector<std::string> readSettings(const TIniFile& ini, TStoredSettings& settings,
                                      const TFormatSettings& locale)
{
    std::vector<std::string> problems;
    for (const Binding& b : bindings(settings)) {
        const std::optional<std::string> text = ini.readString(b.section, b.key);
        if (!text || storeText(b.target, *text, locale))
            continue;
        problems.push_back("[" + std::string(b.section) + "] " + b.key + "=" + printable(*text)
                           + " is not " + expectedForm(b.target, locale) + "; the setting keeps "
                           + textOf(b.target, locale));
    }
    if (const std::optional<std::string> path = ini.readString(ffmpegSection, ffmpegKey))
        settings.ffmpegPath = std::string(trimmed(*path));
    return problems;
}

std::string settingsFileName(const TFileLocations& locations)
{
    if (locations.SonivelDataPath.empty())
        return {};
    return joinPath(locations.SonivelDataPath, "Sonivel.ini");
}

std::vector<std::string> loadSettings(TProgramSettings& settings)
{
    const std::string fileName = settingsFileName(settings.fileLocations);
    if (fileName.empty())
        return {"The program's data folder is not known: the settings file is neither read nor "
                "written, and the settings keep their start values"};
    return loadSettingsFile(fileName, settings);
}

std::vector<std::string> loadSettingsFile(const std::string& fileName, TProgramSettings& program)
{
    namespace fs = std::filesystem;
    const std::string prefix = "Settings file " + fileName + ": ";
    std::error_code ec;
    if (fs::status(fileName, ec).type() == fs::file_type::not_found) {
        try {
            saveSettingsFile(fileName, program);
        } catch (const EFileError& e) {
            return {prefix + "not written. " + e.what()};
        }
    }
    TIniFile ini;
    try {
        ini = TIniFile::fromFile(fileName);
    } catch (const EFileError& e) {
        return {prefix + "cannot be read, the settings keep their start values. " + e.what()};
    }
    TStoredSettings settings = currentStoredSettings(program);
    std::vector<std::string> problems = readSettings(ini, settings, program.localFormatSettings);
    applyStoredSettings(program, settings);
    for (std::string& problem : problems)
        problem = prefix + problem;
    return problems;
}

void saveSettings(const TProgramSettings& settings)
{
    const std::string fileName = settingsFileName(settings.fileLocations);
    if (fileName.empty())
        throw EFileError("The program's data folder is not known: the settings are not saved.");
    saveSettingsFile(fileName, settings);
}

void saveSettingsFile(const std::string& fileName, const TProgramSettings& settings)
{
    TIniFile ini = TIniFile::fromFile(fileName);
    try {
        writeSettings(ini, currentStoredSettings(settings), settings.localFormatSettings);
    } catch (const EConvertError& e) {
        throw EFileError("Settings file " + fileName + " not written. " + e.what());
    }
    ini.saveToFile(fileName);
}

const TFormatSettings& fixedDateTimeFormat()
{
    static const TFormatSettings format{'.', '/', ':', "yyyy/mm/dd", "hh:nn:ss:zzz"};
    return format;
}

const TFormatSettings& pointFormatSettings()
{
    static const TFormatSettings format = TFormatSettings::invariant();
    return format;
}

} // namespace snv
