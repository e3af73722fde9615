/*
 * Gives a file's stored band-level texts for writing them out again, checked against the file as
 * it was first read. The copier opens the file and refuses it when its identity differs from the
 * one recorded in TStoredLevels. bandText returns the recorded bytes directly when no correction
 * applies and they are plain base64 ending just before a '<'. Otherwise it parses the whole file
 * once, decodes the band's element, adds the correction and encodes it again. Every mismatch or
 * decoding failure throws the same file error.
 */
#include "recordings/StoredLevels.h"

#include "core/Errors.h"
#include "core/MyCompression.h"
#include "core/MyCompressionError.h"
#include "core/RegularFile.h"
#include "recordings/FileImage.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace snv {

namespace {

// The base64 alphabet, '=' padding and whitespace. Any other byte sends the band to the reparsed
// text.
bool isPlainBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=' || c == ' ' || c == '\t' || c == '\n';
}

[[noreturn]] void changedSinceRead(const TStoredLevels& stored)
{
    throw EFileError("Unable to write file " + stored.fileName +
                     ": its band levels are taken from the file as it was opened, and the file has been changed "
                     "or removed since");
}

// count bytes from offset of the file; fewer at its end.
std::string readBytes(int fd, std::uint64_t offset, std::size_t count, const std::string& fileName)
{
    // A short read at the file's end shrinks the string to the bytes received.
    std::string bytes(count, '\0');
    const std::size_t got = readFileBytes(fd, bytes.data(), offset, count, fileName);
    bytes.resize(got);
    return bytes;
}

} // namespace

// The document is parsed in place inside the image's buffer, so image is declared before doc.
// Destruction then removes doc first.
struct TStoredBandCopier::TReparsed {
    explicit TReparsed(const std::string& fileName) : image(fileName)
    {
        const pugi::xml_parse_result parsed =
            doc.load_buffer_inplace(image.data(), image.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                                    pugi::encoding_utf8);
        if (!parsed)
            throw EFileError("Unable to read file " + fileName + ": " + parsed.description());
    }
    TFileImage image;
    pugi::xml_document doc;
};

TStoredBandCopier::TStoredBandCopier(const TStoredLevels& stored) : stored_(stored)
{
    try {
        // A file that cannot be opened is reported as changed since it was read.
        fd_ = openRegularFile(stored.fileName);
    } catch (const EFileError&) {
        changedSinceRead(stored);
    }
    const std::optional<TFileIdentity> now = fileIdentityOf(fd_);
    if (!now || !(*now == stored.identity)) {
        ::close(fd_);
        changedSinceRead(stored);
    }
}

TStoredBandCopier::~TStoredBandCopier()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string TStoredBandCopier::bandText(std::size_t b, const std::string& elementName)
{
    if (b >= stored_.bandTexts.size() || stored_.bandTexts[b].empty())
        return {};
    if (stored_.correction == 0) {
        // The bytes as they stand, when the reader took them as they stand:
        // the text ends where the file's next markup begins.
        const TStoredLevels::TText& text = stored_.bandTexts[b];
        // One byte more than the text is read: it must be the '<' of the next markup for the text
        // to be whole. A truncated file fails this check.
        std::string bytes = readBytes(fd_, text.offset, static_cast<std::size_t>(text.length) + 1, stored_.fileName);
        const bool whole = bytes.size() == text.length + 1 && bytes.back() == '<';
        if (whole) {
            bytes.pop_back();
            bool plain = true;
            for (const char c : bytes)
                plain = plain && isPlainBase64(c);
            if (plain)
                return bytes;
        }
    }
    return textAsWritten(b, elementName);
}

std::string TStoredBandCopier::textAsWritten(std::size_t b, const std::string& elementName)
{
    // The file is parsed only once and reused for every later band. Its image must still have the
    // identity recorded at the first read.
    if (!reparsed_) {
        reparsed_ = std::make_unique<TReparsed>(stored_.fileName);
        if (!(reparsed_->image.identity() == stored_.identity))
            changedSinceRead(stored_);
    }
    // A missing element gives an empty text, which decodes to no levels.
    const pugi::xml_node node = reparsed_->doc.child("lvx").child("levels").child("spectrum").child(elementName.c_str());
    try {
        std::vector<double> levels = TMyCompression::decompressTDoubleDynArrayFromBase64(node.text().get());
        // No levels where the first read found text means the file no longer matches.
        if (levels.empty() && b < stored_.bandTexts.size() && !stored_.bandTexts[b].empty())
            changedSinceRead(stored_);
        if (stored_.correction != 0)
            for (double& v : levels)
                v += stored_.correction;
        return TMyCompression::compressTDoubleDynArrayToBase64(levels);
    } catch (const ECompressedDataError&) {
        changedSinceRead(stored_);
    }
}

} // namespace snv
