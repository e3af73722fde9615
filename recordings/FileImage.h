#pragma once

#include "core/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace snv {

// count bytes of the open file fd from offset into data, retrying where the
// system reads less; the bytes read, fewer only at the end of the file.
// Throws EFileError naming fileName when the system refuses.
std::size_t readFileBytes(int fd, char* data, std::uint64_t offset, std::size_t count, const std::string& fileName);

// Memory a reader keeps from file to file, so that reading many files asks
// the system for fresh memory only when a file is larger than all before.
class TFileBuffer {
public:
    // At least n bytes, their content undefined.
    char* reserve(std::size_t n);

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
};

// The whole content of a file in private, writable memory, for parsing in
// place.  A large file is read in a few parts at once.  Unlike a mapping of
// the file itself, a file that shrinks or a network share that goes away
// while it is read gives an error, not a crash.
class TFileImage {
public:
    // Throws EFileError when the file cannot be opened or read.  With a
    // buffer, the content goes into it (valid while the image lives and the
    // buffer is not reserved again); without one, into memory of its own.
    explicit TFileImage(const std::string& fileName, TFileBuffer* buffer = nullptr);
    ~TFileImage();
    TFileImage(const TFileImage&) = delete;
    TFileImage& operator=(const TFileImage&) = delete;

    char* data() { return data_; }
    std::size_t size() const { return size_; }
    // The file as it was when it was read.
    const TFileIdentity& identity() const { return identity_; }

private:
    TFileIdentity identity_;
    char* data_ = nullptr;
    std::size_t size_ = 0;     // bytes read
    std::size_t mapped_ = 0;   // bytes of memory held, none in a buffer
};

} // namespace snv
