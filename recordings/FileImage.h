#pragma once

#include "core/FileIdentity.h"

#include <cstddef>
#include <string>

namespace snv {

// The whole content of a file in private, writable memory, for parsing in
// place.  A large file is read in a few parts at once.  Unlike a mapping of
// the file itself, a file that shrinks or a network share that goes away
// while it is read gives an error, not a crash.
class TFileImage {
public:
    // Throws EFileError when the file cannot be opened or read.
    explicit TFileImage(const std::string& fileName);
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
    std::size_t mapped_ = 0;   // bytes of memory held
};

} // namespace snv
