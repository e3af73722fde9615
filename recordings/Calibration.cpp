/*
 * Reads and writes the calibration that relates a recorder's uncalibrated levels to physical ones.
 * readFromCALFile parses a .cal XML file with pugixml, accepts only version 1 or 2 with two finite
 * levels, and leaves the object cleared whenever it returns false after finding the file. The
 * write functions check the levels first, build the XML text with appendElement, and only then
 * pass it to writeFileAtomically, so refused levels write nothing. simpleXML gives the short
 * embedded form and folds a version-1 correction into the stored wav level.
 */
#include "recordings/Calibration.h"

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "core/TextCase.h"
#include "recordings/LevFile.h"
#include "recordings/TempCalibration.h"
#include "recordings/XMLElementText.h"

#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <optional>

namespace snv {

namespace {

constexpr double version1Correction = 90.309;  // 20 log10 32768, rounded as stored
const char* const header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calibration>";

void writeCalibrationText(const std::string& filename, const std::string& text)
{
    // The UTF-8 check covers the whole text, names and path included, before anything touches the
    // disk; the text then gets a CRLF line end.
    if (!isValidUtf8(text))
        throw EFileError("Unable to write file " + filename + ": a name or path is not valid UTF-8 text");
    writeFileAtomically(filename, text + "\r\n");
}

// A calibration file holds two finite levels, or none is written: the
// reader takes nothing else.
void requireFiniteLevels(const std::string& filename, double actualSoundLevel, double wavFileLevel)
{
    if (!std::isfinite(actualSoundLevel) || !std::isfinite(wavFileLevel))
        throw EFileError("Unable to write file " + filename + ": a calibration level is not a finite number");
    // Two finite levels can still be refused by isCalibratingPair, which is why this test follows
    // the finiteness test and has its own message.
    if (!isCalibratingPair(actualSoundLevel, wavFileLevel))
        throw EFileError("Unable to write file " + filename +
                         ": the calibration levels give no finite calibration factor");
}

void appendLevels(std::string& out, double actualSoundLevel, double wavFileLevel)
{
    appendElement(out, "actualSoundLevel", THelper::floatToStrPnt(actualSoundLevel));
    appendElement(out, "wavFileLevel", THelper::floatToStrPnt(wavFileLevel));
}

// A level of a calibration file: a finite number, or why it is not one.
struct TLevelRead {
    double value = 0;
    std::string problem;
};

TLevelRead levelOf(const pugi::xml_node& root, const char* name, const std::string& filename)
{
    // A missing element and an element holding only blanks both give empty text here, and so the
    // same "holds no" message.
    const std::string_view text = trimmed(root.child(name).text().get());
    if (text.empty())
        return {0, "Calibration file " + filename + " holds no " + name + ", try recreating"};
    // NAN and INF spellings count as numbers so that they reach the finiteness test below and get
    // the "not a finite number" message rather than "not a number".
    const bool number = THelper::isFloat(text) || equalsIgnoreCase(text, "NAN") || equalsIgnoreCase(text, "INF") ||
                        equalsIgnoreCase(text, "-INF") || equalsIgnoreCase(text, "+INF");
    if (!number)
        return {0, "Calibration level " + std::string(name) + " in " + filename + " is not a number, try recreating"};
    const double value = THelper::strAnyToFloat(text);
    if (!std::isfinite(value))
        return {0, "Calibration level in " + filename + " is not a finite number, try recreating"};
    return {value, {}};
}

} // namespace

void TCalibration::clear()
{
    actualLevel = std::numeric_limits<double>::quiet_NaN();
    wavFileLevel = std::numeric_limits<double>::quiet_NaN();
    calibVerLevCorrection = 0;
}

void TCalibration::zero()
{
    actualLevel = 0;
    wavFileLevel = 0;
    calibVerLevCorrection = 0;
}

// An infinite level (a silent reference, a number beyond the doubles) gives
// no factor that calibrates anything, and nor do two finite levels whose
// difference lies beyond the doubles (1e308 against -1e308).
bool TCalibration::isOK() const { return isCalibratingPair(actualLevel, wavFileLevel, calibVerLevCorrection); }

double TCalibration::calibrationFactor() const { return actualLevel - wavFileLevel + calibVerLevCorrection; }

std::string TCalibration::simpleXML() const
{
    if (!isOK())
        return {};
    std::string out = "<calibration>";
    appendElement(out, "version", "2");
    // The correction moves into the written wav level so a version-2 reader gets the same factor:
    // actual 120, wav -10 and correction 90.309 give 220.309; the fragment stores wav -100.309,
    // and 120 - (-100.309) + 0 is again 220.309.
    appendLevels(out, actualLevel, wavFileLevel - calibVerLevCorrection);
    out += "</calibration>";
    return out;
}

bool TCalibration::readFromCALFile(const std::string& filename, IMessageBox& messages)
{
    std::error_code ec;
    // An empty name or no entry at all returns false before clear(), keeping the current
    // calibration; an entry that exists but is not a regular file goes on to the read and its
    // error handling.
    if (filename.empty() || !(std::filesystem::is_regular_file(filename, ec) || isPresentButNotRegular(filename)))
        return false;
    // A file that is there replaces the calibration whole: what it does not
    // hold stays missing instead of keeping an older value.
    clear();
    std::string bytes;
    try {
        bytes = readFileBytes(filename);
    } catch (const EFileError& e) {
        messages.showError(e.what());
        return false;
    }
    pugi::xml_document doc;
    // Parsing in place rewrites bytes, and the nodes point into that buffer; bytes is declared
    // before doc, so it outlives every node read below.
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node root = parsed ? doc.child("calibration") : pugi::xml_node();
    if (!root) {
        messages.showError("Unable to find file header in " + filename + ", check file type");
        return false;
    }
    const pugi::xml_node versionNode = root.child("version");
    const char* versionText = versionNode.text().get();
    // A missing version element gives empty text, so version 0 and the version error.
    const double version = versionNode && THelper::isInt(versionText) ? THelper::strAnyToFloat(versionText) : 0;
    if (version != 1 && version != 2) {
        messages.showError("Calibration file " + filename + " is incorrect version, try recreating");
        return false;
    }
    // The correction is set before the levels so that isOK below judges the factor the file means.
    calibVerLevCorrection = version == 1 ? version1Correction : 0;
    // Both levels are needed: a file missing one, or holding text or a NaN
    // where a level belongs, calibrates nothing and says so.
    for (const auto& [name, level] : {std::pair<const char*, double*>{"actualSoundLevel", &actualLevel},
                                      std::pair<const char*, double*>{"wavFileLevel", &wavFileLevel}}) {
        const TLevelRead read = levelOf(root, name, filename);
        // clear() also undoes an actualLevel already stored when only wavFileLevel fails, and the
        // version correction with it.
        if (!read.problem.empty()) {
            clear();
            messages.showError(read.problem);
            return false;
        }
        *level = read.value;
    }
    if (!isOK()) {
        clear();
        messages.showError("Calibration levels in " + filename + " give no finite calibration factor, try recreating");
        return false;
    }
    return true;
}

std::string TCalibration::writeCALFile(const TLevFile& levFile, double actualSoundLevel, double wavFileLevel,
                                       const TFormatSettings& format)
{
    const std::string filename = getCALFileName(levFile);
    // The name is worked out first so a refusal can name the file that would have been written;
    // the check comes before any text is built.
    requireFiniteLevels(filename, actualSoundLevel, wavFileLevel);
    std::string text = header;
    appendElement(text, "version", "2");
    appendElement(text, "wavFilename", levFile.WAVFilename);
    appendElement(text, "lvxFilename", levFile.LVXFilename);
    appendElement(text, "phoneID", levFile.hydrophoneID);
    appendElement(text, "startTime", formatDateTime("yyyy/mm/dd hh:nn:ss", levFile.startTime, format));
    appendLevels(text, actualSoundLevel, wavFileLevel);
    text += "</calibration>";
    writeCalibrationText(filename, text);
    return filename;
}

std::string TCalibration::writeCALFile(const TLevFile& levFile, double inputLevel, const TTimeRange& timeSelection,
                                       const TFormatSettings& format)
{
    // A selection whose average is NaN or infinite reaches requireFiniteLevels and throws
    // EFileError there, naming the .cal file.
    return writeCALFile(levFile, inputLevel, levFile.averageLevelWithTimeSelection(timeSelection), format);
}

std::string TCalibration::writeDefaultCALFile(const std::string& filename, double actualSoundLevel,
                                              double wavFileLevel)
{
    requireFiniteLevels(filename, actualSoundLevel, wavFileLevel);
    std::string text = header;
    appendElement(text, "version", "2");
    appendLevels(text, actualSoundLevel, wavFileLevel);
    text += "</calibration>";
    writeCalibrationText(filename, text);
    return filename;
}

std::string TCalibration::getCALFileName(const TLevFile& levFile)
{
    // Only the extension changes and the folder stays: "rec.wav" becomes "rec.cal", and a name
    // with no extension gets ".cal" appended.
    return std::filesystem::path(levFile.WAVFilename).replace_extension(".cal").string();
}

} // namespace snv
