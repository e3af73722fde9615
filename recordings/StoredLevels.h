#pragma once

#include "core/FileIdentity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace snv {

// Where the band levels of a level file lie in the file on disk.  A level
// file keeps its band levels in single precision once they are stored, and
// a rewrite (new tags, a calibration, a recording located) takes each band's
// stored text from the file again, so that the levels stay as they were
// stored, bit for bit.
struct TStoredLevels {
    // A band's compressed text: length bytes from offset (as the reader
    // found it, entities and line ends already resolved; the file's own
    // bytes may be more).  Empty for a band the file holds no element of.
    struct TText {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool empty() const { return length == 0; }
    };

    std::string fileName;
    TFileIdentity identity; // the file as the texts were found in it
    // dB the reader added to every stored level (version-1 files); a band
    // is then written again from its decoded levels.
    double correction = 0;
    std::vector<TText> bandTexts; // per band row of the level file

    bool known() const { return !fileName.empty(); }
};

// The stored texts of the bands of a level file, for writing it again: the
// file is opened once and must still be the one the texts were found in.  A
// text whose bytes in the file are plain Base64 is copied as it stands;
// otherwise (or with a correction) the file is read again and the band
// decoded, corrected and encoded anew.  Throws EFileError when the file is
// gone, has changed, or a text cannot be read.
class TStoredBandCopier {
public:
    explicit TStoredBandCopier(const TStoredLevels& stored);
    ~TStoredBandCopier();
    TStoredBandCopier(const TStoredBandCopier&) = delete;
    TStoredBandCopier& operator=(const TStoredBandCopier&) = delete;

    // The text to store for band row b, whose element the file names
    // elementName; empty when the file holds none.
    std::string bandText(std::size_t b, const std::string& elementName);

private:
    std::string textAsWritten(std::size_t b, const std::string& elementName);

    struct TReparsed;
    const TStoredLevels& stored_;
    int fd_ = -1;
    std::unique_ptr<TReparsed> reparsed_; // the file read again, when a text needs it
};

} // namespace snv
