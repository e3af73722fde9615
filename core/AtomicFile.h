#pragma once

#include <string>
#include <string_view>

namespace snv {

// Replaces the file's content with bytes: they are written to a temporary
// file in the same folder, flushed, and renamed over the target, so a failure
// at any point leaves the previous file as it was.  Throws EFileError.
void writeFileAtomically(const std::string& fileName, std::string_view bytes);

// The same for content produced piece by piece: bytes are buffered and
// written to a temporary file in the target's folder; commit flushes, syncs
// and renames it over the target.  Without commit (an exception on the way)
// the temporary file is removed and the target stays as it was.  A save
// that was killed leaves its hidden temporary file; the next successful save
// of the same target removes such leftovers.  Throws EFileError.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(const std::string& fileName);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    void flush();
    void discard() noexcept;

    std::string fileName_;
    std::string tempName_;
    std::string buffer_;
    int fd_ = -1;
};

// The whole file as bytes.  Throws EFileError when it cannot be opened or read.
std::string readFileBytes(const std::string& fileName);

} // namespace snv
