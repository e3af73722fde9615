#include "recordings/LevFile.h"

#include "core/AtomicFile.h"
#include "core/AveragingPeriod.h"
#include "core/Errors.h"
#include "core/Helper.h"
#include "core/MemoryBudget.h"
#include "core/MessageBox.h"
#include "core/MyCompression.h"
#include "core/MyCompressionError.h"
#include "core/Parallel.h"
#include "core/TextCase.h"
#include "recordings/FileDateTime.h"
#include "recordings/FileImage.h"
#include "recordings/LevFileHead.h"
#include "recordings/StoredLevels.h"
#include "recordings/XMLElementText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

namespace snv {

namespace {

constexpr double version1LevelCorrection = -90.309;  // version-1 levels were 20 log10 32768 dB higher

// Why a level file was not read; each message names the file, so that the
// user opening several can tell which one failed.
enum class TReadFailure { None, Header, Version, Levels, Spectrum };

std::string failureMessage(TReadFailure failure, const std::string& file)
{
    switch (failure) {
    case TReadFailure::Header:
        return "Unable to find file header in " + file + ", check file type";
    case TReadFailure::Version:
        return "LVX file " + file + " is corrupt or a currently unsupported version, please recreate";
    case TReadFailure::Levels:
        return "Unable to decompress Leq or Lpk of " + file + ", file may be corrupted";
    case TReadFailure::Spectrum:
        return "Unable to decompress spectrum of " + file + ", file may be corrupted";
    case TReadFailure::None:
        break;
    }
    return {};
}

std::string corruptFileMessage(const std::string& file, const std::string& detail)
{
    return "Unable to read LVX file " + file + ", file may be corrupted: " + detail;
}

// Arrays are compressed and decompressed on a few threads at once.
constexpr unsigned arrayWorkers = 4;

constexpr std::array<const char*, 4> audioFormatNames = {"Invalid", "PCM", "NotUsed1", "IEEE754Float"};

std::string audioFormatName(TWAVAudioFormat format)
{
    const auto index = static_cast<std::size_t>(format);
    return index < audioFormatNames.size() ? audioFormatNames[index] : "Invalid";
}

std::string bandElementName(const TThirdOctaveBands& bands, int index)
{
    return "f" + THelper::floatToStrPnt(bands.nominalFreq(index));
}

// ---- Writing ---------------------------------------------------------------------

void requireUtf8(const std::string& fileName, const std::string& text, const char* what)
{
    if (!isValidUtf8(text))
        throw EFileError("Unable to write file " + fileName + ": the " + what +
                         " is not valid UTF-8 text and cannot be stored");
}

// An array to write: its values, or (a band kept compact) the band row
// whose stored text is written again.
struct TNamedArray {
    std::string tag;
    std::span<const double> values;
    std::optional<std::size_t> storedRow;
    std::optional<std::size_t> bandRow; // the band row it is, for where its text goes
};

// The file being written, counting its bytes.
class TCountingWriter {
public:
    explicit TCountingWriter(TAtomicFileWriter& file) : file_(file) {}
    void write(std::string_view bytes)
    {
        file_.write(bytes);
        written_ += bytes.size();
    }
    std::uint64_t written() const { return written_; }

private:
    TAtomicFileWriter& file_;
    std::uint64_t written_ = 0;
};

// Leq and Lpk, then (inside "spectrum" when withSpectrum) the band rows,
// compressed a few at a time in parallel (stored texts taken from copier)
// and written in order; where each band row's text went into bandTexts.
void writeCompressedArrays(TCountingWriter& file, const std::vector<TNamedArray>& arrays, bool withSpectrum,
                           TStoredBandCopier* copier, std::vector<TStoredLevels::TText>& bandTexts)
{
    for (std::size_t first = 0; first < arrays.size(); first += arrayWorkers) {
        const std::size_t n = std::min<std::size_t>(arrayWorkers, arrays.size() - first);
        auto texts = parallelMap<std::string>(n, arrayWorkers, [&](std::size_t i) {
            const TNamedArray& a = arrays[first + i];
            return a.storedRow ? std::string() : TMyCompression::compressTDoubleDynArrayToBase64(a.values);
        });
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t index = first + i;
            const TNamedArray& a = arrays[index];
            if (a.storedRow)
                texts[i] = copier->bandText(*a.storedRow, a.tag);
            if (index == 2 && withSpectrum)
                file.write("<spectrum>");
            file.write("<" + a.tag + ">");
            if (a.bandRow && *a.bandRow < bandTexts.size())
                bandTexts[*a.bandRow] = {file.written(), texts[i].size()};
            file.write(texts[i]);
            file.write("</" + a.tag + ">");
        }
    }
    if (withSpectrum)
        file.write(arrays.size() == 2 ? "<spectrum></spectrum>" : "</spectrum>");
}

// The tag's span meets the file's: an end lies in the file, or the file lies
// inside the tag.
void appendTag(std::string& out, const TTag& tag)
{
    out += "<tag>";
    appendPlainElement(out, "startTime", formatFileDateTime(tag.startTime));
    appendPlainElement(out, "endTime", formatFileDateTime(tag.endTime));
    appendElement(out, "name", tag.name);
    appendElement(out, "comment", tag.comment);
    appendPlainElement(out, "exclude", tag.exclude ? "-1" : "0");
    out += "</tag>";
}

// ---- Reading ---------------------------------------------------------------------

// The element's text; empty when it is missing or holds none.
std::string_view textOf(const pugi::xml_node& node)
{
    return node ? std::string_view(node.text().get()) : std::string_view();
}

std::int32_t wholeNumber(std::string_view text, const char* what)
{
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw EConvertError("'" + std::string(text) + "' is not a valid whole number (" + what + ")");
    return value;
}

// An embedded calibration level.  One that is not finite calibrates nothing
// and reads as missing, so files written while such levels were taken keep
// their levels.
double calibrationLevel(std::string_view text, const char* what)
{
    double value = 0;
    try {
        value = THelper::strAnyToFloat(text);
    } catch (const EConvertError&) {
        throw EConvertError("'" + std::string(text) + "' is not a valid number (" + what + ")");
    }
    return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

TDateTime fileDateTime(std::string_view text, const char* what)
{
    if (const auto t = parseFileDateTime(text))
        return *t;
    // A series without a start time is written as the missing date.
    if (trimmed(text) == formatFileDateTime(nullDate))
        return nullDate;
    throw EConvertError("'" + std::string(text) + "' is not a valid date and time (" + what + ")");
}

// Date-times are reckoned within 10^9 days of 1899-12-30: a series, or a
// single period, that would end beyond them holds no usable times.
bool endsBeyondTheDates(TDateTime start, std::int64_t periods, double dt)
{
    constexpr double lastDay = 1e9;
    const double days = static_cast<double>(std::max<std::int64_t>(1, periods)) * dt / secsPerDay;
    return !(std::fabs(start) + days <= lastDay);
}

bool booleanValue(std::string_view text)
{
    const std::string_view s = trimmed(text);
    if (THelper::isFloat(s))
        return THelper::strAnyToFloat(s) != 0;
    if (equalsIgnoreCase(s, "true"))
        return true;
    if (equalsIgnoreCase(s, "false"))
        return false;
    throw EConvertError("'" + std::string(text) + "' is not a valid Boolean (exclude)");
}

// Decodes a compressed array into values (bytes: the stream's), the
// memory of both used again; false when the text is not a compressed array.
bool decodeArray(std::string_view text, std::vector<double>& values, std::vector<std::uint8_t>& bytes)
{
    try {
        TMyCompression::decompressDoublesInto(text, values, bytes);
        return true;
    } catch (const ECompressedDataError&) {
        return false;
    }
}

// Files of this many bytes or more decode their arrays on a few threads at
// once; smaller ones on the calling thread (files are read side by side).
constexpr std::size_t parallelDecodeBytes = std::size_t{8} << 20;

void addCorrection(std::vector<double>& values, double correction)
{
    // Version-2 files are taken bit for bit (adding 0 would turn -0 into +0).
    if (correction != 0)
        for (double& v : values)
            v += correction;
}

// A complete tag, or none when one of its five elements is missing or has
// no start, end or exclude text.  Text that is there but does not convert
// is a corrupt file.
std::optional<TTag> tagFromXML(const pugi::xml_node& node)
{
    const pugi::xml_node start = node.child("startTime");
    const pugi::xml_node end = node.child("endTime");
    const pugi::xml_node name = node.child("name");
    const pugi::xml_node comment = node.child("comment");
    const pugi::xml_node exclude = node.child("exclude");
    if (!start || !end || !name || !comment || !exclude)
        return std::nullopt;
    if (trimmed(textOf(start)).empty() || trimmed(textOf(end)).empty() || trimmed(textOf(exclude)).empty())
        return std::nullopt;
    TTag tag;
    tag.startTime = fileDateTime(textOf(start), "tag startTime");
    tag.endTime = fileDateTime(textOf(end), "tag endTime");
    tag.name = textOf(name);
    tag.comment = textOf(comment);
    tag.exclude = booleanValue(textOf(exclude));
    return tag;
}

void readEmbeddedCalibration(const pugi::xml_node& root, TTempCalibration& calibration)
{
    if (const pugi::xml_node cal = root.child("calibration")) {
        if (const auto t = textOf(cal.child("actualSoundLevel")); !trimmed(t).empty())
            calibration.actualLevel = calibrationLevel(t, "actualSoundLevel");
        if (const auto t = textOf(cal.child("wavFileLevel")); !trimmed(t).empty())
            calibration.wavFileLevel = calibrationLevel(t, "wavFileLevel");
    }
}

void readTags(const pugi::xml_node& root, std::vector<TTag>& tagsFound)
{
    for (const pugi::xml_node node : root.child("tags").children())
        if (node.type() == pugi::node_element)
            if (auto tag = tagFromXML(node))
                tagsFound.push_back(std::move(*tag));
}

// The file's version when it is one this reader knows (1 or 2), else 0.
int knownVersion(const pugi::xml_node& root)
{
    const std::string_view versionText = textOf(root.child("version"));
    const double version = THelper::isInt(versionText) ? THelper::strAnyToFloat(versionText) : 0;
    return version == 1 || version == 2 ? static_cast<int>(version) : 0;
}

// The head of a level file as a document of its own: the levels cut off,
// the document closed after the tags.
bool parseHead(pugi::xml_document& doc, const TLevFileHead& head)
{
    const std::string text = head.reachedLevels ? head.text + "</lvx>" : head.text;
    return static_cast<bool>(doc.load_buffer(text.data(), text.size(),
                                             pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8));
}

// A head torn within its tags (or cut at its size limit): the document up to
// the last whole tag, or up to the tags when none is whole, so that no value
// is taken from a cut text.
bool parseHeadUpToLastTag(pugi::xml_document& doc, const std::string& text)
{
    const std::size_t tags = text.find("<tags>");
    if (tags == std::string::npos)
        return false;
    const std::size_t lastTag = text.rfind("</tag>");
    const std::size_t cut = lastTag != std::string::npos && lastTag > tags ? lastTag + 6 : tags + 6;
    const std::string closed = text.substr(0, cut) + "</tags></lvx>";
    return static_cast<bool>(doc.load_buffer(closed.data(), closed.size(),
                                             pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8));
}

// The buffer a document was parsed from in place, its file, and the memory
// the reader's thread keeps for decoding arrays.
struct TDocumentSource {
    const char* base = nullptr;
    std::size_t size = 0;
    std::string fileName;
    TFileIdentity identity;
    TLevFileReadBuffers* buffers = nullptr;
};

// Fills lev from the document, its bands those of medium; what failed, if
// anything.  Conversion errors of element texts are thrown as EConvertError.
TReadFailure readDocument(const pugi::xml_document& doc, const TDocumentSource& source, TLevFile& lev,
                          std::vector<TTag>& tagsFound, TMedium medium)
{
    const pugi::xml_node root = doc.child("lvx");
    if (!root)
        return TReadFailure::Header;
    const int version = knownVersion(root);
    if (version == 0)
        return TReadFailure::Version;
    lev.LVXverLevCorrection = version == 1 ? version1LevelCorrection : 0;

    if (const auto t = textOf(root.child("hydrophoneID")); !t.empty())
        lev.hydrophoneID = t;
    if (const auto t = textOf(root.child("channel")); !t.empty())
        lev.channel = wholeNumber(t, "channel");
    const std::string_view dtText = textOf(root.child("dt"));
    if (!THelper::isFloat(dtText))
        throw EConvertError("the period '" + std::string(dtText) + "' is not a number of seconds (dt)");
    lev.dt = THelper::strAnyToFloat(dtText);
    // Every time of the series is reckoned from the period, and a file holds
    // only a period its levels could have been computed with.
    if (const std::string problem = averagingPeriodProblem(lev.dt); !problem.empty())
        throw EConvertError(problem + " (dt)");
    lev.bits = 16;
    if (const auto t = textOf(root.child("bits")); !t.empty())
        lev.bits = wholeNumber(t, "bits");
    lev.audioFormat = lev.bits == 32 ? TWAVAudioFormat::IEEE754Float : TWAVAudioFormat::PCM;
    const std::string_view formatText = trimmed(textOf(root.child("AudioFormat")));
    for (std::size_t i = 0; i < audioFormatNames.size(); ++i)
        if (equalsIgnoreCase(formatText, audioFormatNames[i]))
            lev.audioFormat = static_cast<TWAVAudioFormat>(i);
    if (const auto t = textOf(root.child("startTime")); !t.empty())
        lev.startTime = fileDateTime(t, "startTime");
    if (const auto t = textOf(root.child("WAVFilename")); !t.empty())
        lev.WAVFilename = t;
    if (const auto t = textOf(root.child("CALFilename")); !t.empty())
        lev.CALFileName = t;

    const pugi::xml_node levels = root.child("levels");
    const std::string_view lengthText = textOf(levels.child("length"));
    const std::int64_t length = lengthText.empty() ? 0 : wholeNumber(lengthText, "length");
    if (endsBeyondTheDates(lev.startTime, length, lev.dt))
        throw EConvertError("periods of '" + std::string(dtText) + "' s end beyond the dates the program reckons with (dt)");

    // Every array at once: Leq, Lpk, then the band rows the file holds.
    lev.bands.init(medium);
    const pugi::xml_node spectrumNode = levels.child("spectrum");
    std::vector<std::string_view> texts = {textOf(levels.child("Leq")), textOf(levels.child("Lpk"))};
    std::vector<int> bandOfText = {-1, -1};
    if (spectrumNode) {
        for (int i = 0; i <= lev.bands.maxBandInd(); ++i) {
            const std::string_view text = textOf(spectrumNode.child(bandElementName(lev.bands, i).c_str()));
            if (!text.empty()) {
                texts.push_back(text);
                bandOfText.push_back(i);
            }
        }
    }
    // Each array's stored length is held against the period count before
    // anything is unpacked: a small file must not unpack into gigabytes.
    const auto claimsLength = [length](std::string_view text) {
        try {
            return static_cast<std::int64_t>(TMyCompression::storedDoubleCount(text)) == length;
        } catch (const ECompressedDataError&) {
            return false;
        }
    };
    if (!claimsLength(texts[0]) || !claimsLength(texts[1]))
        return TReadFailure::Levels;
    const bool rowsClaimLength = std::all_of(texts.begin() + 2, texts.end(), claimsLength);
    if (!rowsClaimLength)
        texts.resize(2);
    // Arrays decode on a few threads at once only in a large file.
    const unsigned workers = source.size >= parallelDecodeBytes ? arrayWorkers : 1;
    // Kept: Leq and Lpk as doubles and a single per band; meanwhile a few
    // arrays decoded as doubles.
    const auto periods = static_cast<std::uint64_t>(std::max<std::int64_t>(length, 0));
    requireMemory(periods * (16 + 4 * (texts.size() - 2)) + periods * 8 * (workers + 2),
                  "The levels of " + source.fileName);
    // The thread's buffers, or (decoding on several threads) each task's own.
    TLevFileReadBuffers ownBuffers;
    TLevFileReadBuffers& buffers = source.buffers && workers == 1 ? *source.buffers : ownBuffers;
    const double correction = lev.LVXverLevCorrection;

    // Leq and Lpk into the series, each value as the file stores it (plus
    // a version-1 correction).
    if (!decodeArray(texts[0], buffers.values, buffers.bytes) || static_cast<std::int64_t>(buffers.values.size()) != length)
        return TReadFailure::Levels;
    addCorrection(buffers.values, correction);
    lev.data.clear();
    lev.data.reserve(buffers.values.size());
    for (const double leq : buffers.values)
        lev.data.push_back(TLeqLpk{leq, std::numeric_limits<double>::quiet_NaN()});
    if (!decodeArray(texts[1], buffers.values, buffers.bytes) || buffers.values.size() != lev.data.size()) {
        lev.data = {};
        return TReadFailure::Levels;
    }
    addCorrection(buffers.values, correction);
    for (std::size_t k = 0; k < lev.data.size(); ++k)
        lev.data[k].Lpk = buffers.values[k];

    readEmbeddedCalibration(root, lev.tempCalibration);

    if (spectrumNode) {
        if (!rowsClaimLength)
            return TReadFailure::Spectrum;
        if (texts.size() > 2) {
            // Each band in single precision, with where its text lies in the
            // file; the rows run from the first to the last band the file
            // holds, as the computation that wrote it had them.
            const int first = bandOfText[2];
            const int last = bandOfText.back();
            const auto rowCount = static_cast<std::size_t>(last - first + 1);
            std::vector<std::vector<float>> rows(rowCount);
            TStoredLevels stored;
            stored.fileName = source.fileName;
            stored.identity = source.identity;
            stored.correction = correction;
            stored.bandTexts.resize(rowCount);
            const auto decodeBand = [&](std::size_t t, TLevFileReadBuffers& scratch) {
                if (!decodeArray(texts[t], scratch.values, scratch.bytes) ||
                    static_cast<std::int64_t>(scratch.values.size()) != length)
                    return false;
                addCorrection(scratch.values, correction);
                const auto row = static_cast<std::size_t>(bandOfText[t] - first);
                std::vector<float>& singles = rows[row];
                singles.reserve(scratch.values.size());
                for (const double v : scratch.values)
                    singles.push_back(singleLevel(v));
                stored.bandTexts[row] = {static_cast<std::uint64_t>(texts[t].data() - source.base), texts[t].size()};
                return true;
            };
            bool ok = true;
            if (workers == 1) {
                for (std::size_t t = 2; t < texts.size() && ok; ++t)
                    ok = decodeBand(t, buffers);
            } else {
                const std::vector<char> decoded =
                    parallelMap<char>(texts.size() - 2, workers, [&](std::size_t i) {
                        TLevFileReadBuffers scratch;
                        return static_cast<char>(decodeBand(i + 2, scratch));
                    });
                ok = std::find(decoded.begin(), decoded.end(), 0) == decoded.end();
            }
            if (!ok)
                return TReadFailure::Spectrum;
            lev.bands.setMaxBandInd(last);
            lev.bands.firstBandRelInd += first;
            lev.takeCompactBands(std::move(rows), std::move(stored));
        }
    }

    readTags(root, tagsFound);
    return TReadFailure::None;
}

} // namespace

bool TLevFile::meetsTag(const TTag& tag) const
{
    return containsTime(tag.startTime) || containsTime(tag.endTime) || isBetween(tag.startTime, tag.endTime);
}

TLevFileUserWorkRead TLevFile::readUserWork(const std::string& filename)
{
    TLevFileUserWorkRead read;
    std::error_code ec;
    if (!std::filesystem::exists(filename, ec))
        return read;
    read.unreadable = true;
    TLevFileHead head;
    try {
        head = readLevFileHead(filename);
    } catch (const EFileError&) {
        return read;
    }
    pugi::xml_document doc;
    bool whole = head.reachedLevels || !head.tooLarge;
    if (!parseHead(doc, head)) {
        whole = false;
        if (!parseHeadUpToLastTag(doc, head.text))
            return read;
    }
    const pugi::xml_node root = doc.child("lvx");
    if (knownVersion(root) == 0)
        return read;
    TLevFileUserWork work;
    work.CALFileName = textOf(root.child("CALFilename"));
    work.WAVFilename = textOf(root.child("WAVFilename"));
    try {
        work.channel = wholeNumber(textOf(root.child("channel")), "channel");
    } catch (const EConvertError&) {
        whole = false;
    }
    try {
        readEmbeddedCalibration(root, work.calibration);
    } catch (const EConvertError&) {
        work.calibration = TTempCalibration{};
        whole = false;
    }
    for (const pugi::xml_node node : root.child("tags").children()) {
        if (node.type() != pugi::node_element)
            continue;
        try {
            if (auto tag = tagFromXML(node))
                work.tags.push_back(std::move(*tag));
        } catch (const EConvertError&) {
            whole = false;
        }
    }
    work.whole = whole;
    read.work = std::move(work);
    read.unreadable = false;
    return read;
}

void TLevFile::writeXML(const TTagList* tags, const std::string& formattedCalibration) const
{
    if (LVXFilename.empty())
        throw EFileError("Unable to write level file: it has no file name");
    requireUtf8(LVXFilename, hydrophoneID, "recorder id");
    requireUtf8(LVXFilename, WAVFilename, "recording's path");
    requireUtf8(LVXFilename, LVXFilename, "level file's path");
    requireUtf8(LVXFilename, CALFileName, "calibration file's path");
    requireUtf8(LVXFilename, formattedCalibration, "calibration");
    // What the reader would refuse is not written.
    if (!isUsableAveragingPeriod(dt) || endsBeyondTheDates(startTime, dataLength(), dt))
        throw EFileError("Unable to write file " + LVXFilename + ": a period of " + THelper::floatToStrPnt(dt) +
                         " s is not one a level file can hold");
    if (data.size() > maxLevFilePeriods)
        throw EFileError("Unable to write file " + LVXFilename + ": its " + std::to_string(data.size()) +
                         " periods are more than the " + std::to_string(maxLevFilePeriods) +
                         " a level file can hold");

    // The file goes out piece by piece: a day of spectra is hundreds of MB.
    // Band levels kept compact are taken from the file that stores them,
    // which must still be the one they were read from or written to.
    std::optional<TStoredBandCopier> copier;
    if (compact_)
        copier.emplace(stored_);
    TAtomicFileWriter atomicFile(LVXFilename);
    TCountingWriter file(atomicFile);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><lvx>";
    appendPlainElement(out, "version", "2");
    appendElement(out, "hydrophoneID", hydrophoneID);
    appendPlainElement(out, "dataLength", std::to_string(dataLength()));
    appendPlainElement(out, "dt", THelper::floatToStrPnt(dt));
    appendPlainElement(out, "bits", std::to_string(bits));
    appendPlainElement(out, "AudioFormat", audioFormatName(audioFormat));
    appendPlainElement(out, "startTime", formatFileDateTime(startTime));
    appendPlainElement(out, "channel", std::to_string(channel));
    appendElement(out, "WAVFilename", WAVFilename);
    appendElement(out, "LVXFilename", LVXFilename);
    appendElement(out, "CALFilename", CALFileName);
    out += formattedCalibration;

    out += "<tags>";
    if (tags) {
        for (const TTag& tag : *tags) {
            if (!meetsTag(tag))
                continue;
            requireUtf8(LVXFilename, tag.name, "name of a tag");
            requireUtf8(LVXFilename, tag.comment, "comment of a tag");
            appendTag(out, tag);
        }
    }
    out += "</tags><levels>";
    appendPlainElement(out, "length", std::to_string(dataLength()));
    file.write(out);

    std::vector<double> leq(data.size()), lpk(data.size());
    for (std::size_t k = 0; k < data.size(); ++k) {
        leq[k] = data[k].Leq;
        lpk[k] = data[k].Lpk;
    }
    std::vector<TNamedArray> arrays = {{"Leq", leq, {}, {}}, {"Lpk", lpk, {}, {}}};
    const auto rows = std::min(bandRowCount(), static_cast<std::size_t>(std::max(bands.bandsLength(), 0)));
    for (std::size_t i = 0; i < rows; ++i) {
        if (bandRow(i).empty())
            continue;
        const std::string tag = bandElementName(bands, static_cast<int>(i));
        if (compact_)
            arrays.push_back({tag, {}, i, i});
        else
            arrays.push_back({tag, spectrum[i], {}, i});
    }
    std::vector<TStoredLevels::TText> bandTexts(bandRowCount());
    writeCompressedArrays(file, arrays, hasSpectrum(), copier ? &*copier : nullptr, bandTexts);
    file.write("</levels></lvx>\r\n");
    atomicFile.commit();
    copier.reset();

    // The band levels are stored here from now on.
    if (const std::optional<TFileIdentity> written = fileIdentityOf(LVXFilename)) {
        stored_ = TStoredLevels{LVXFilename, *written, 0, std::move(bandTexts)};
    } else if (compact_) {
        // Gone again at once: later rewrites cannot take the levels from it.
        stored_.identity = TFileIdentity{};
    }
}

TLevFileRead TLevFile::readXML(const std::string& filename, TMedium medium, TLevFileReadBuffers* buffers)
{
    TLevFileRead read;
    read.file = std::make_unique<TLevFile>();
    read.file->LVXFilename = filename;
    try {
        TFileImage image(filename, buffers ? &buffers->file : nullptr);
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer_inplace(
            image.data(), image.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
        if (!parsed)
            read.failure = corruptFileMessage(
                filename, std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset));
        else
            read.failure = failureMessage(
                readDocument(doc, {image.data(), image.size(), filename, image.identity(), buffers}, *read.file,
                             read.tags, medium),
                filename);
    } catch (const EFileError& e) {
        read.failure = e.what();
    } catch (const EConvertError& e) {
        read.failure = corruptFileMessage(filename, e.what());
    } catch (const ENotEnoughMemory& e) {
        read.failure = e.what();
        read.outOfMemory = true;
    }
    if (!read.failure.empty()) {
        // Nothing of a file that failed is kept: no levels, no spectrum, no tags.
        read.file = std::make_unique<TLevFile>();
        read.file->LVXFilename = filename;
        read.tags.clear();
    }
    return read;
}

std::unique_ptr<TLevFile> TLevFile::createFromXML(const std::string& filename, TTagList& tags, IMessageBox& messages,
                                                  TMedium medium)
{
    TLevFileRead read = readXML(filename, medium);
    if (!read.failure.empty())
        messages.showError(read.failure);
    else
        tags.addStored(read.tags);
    return std::move(read.file);
}

} // namespace snv
