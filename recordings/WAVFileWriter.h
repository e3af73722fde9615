#pragma once

#include "core/AtomicFile.h"
#include "recordings/WAVInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace snv {

// The 44-byte header of a plain WAV file: format tag, info's channels and
// rate, bytesPerSample per sample, dataBytes of samples.
std::array<std::uint8_t, 44> wavFileHeader(const TWAVInfo& info, int formatTag, int bytesPerSample,
                                           std::uint32_t dataBytes);

// Writes a WAV file as a stream: the header first, then the samples as they
// come.  Everything goes to a temporary file in the target's folder that
// commit() renames over the target; a writer destroyed before commit removes
// its temporary file and leaves the target as it was.  Failures throw
// EFileError.
class TWAVFileWriter {
public:
    TWAVFileWriter(const std::string& fileName, const TWAVInfo& info, int formatTag, int bytesPerSample,
                   std::uint64_t dataBytes);

    void append(const void* bytes, std::size_t n);
    void appendZeros(std::uint64_t n);
    // Checks that the promised number of sample bytes came, then makes the
    // file permanent.
    void commit();

private:
    std::string fileName_;
    TAtomicFileWriter file_;
    std::uint64_t expected_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace snv
