#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace snv {

// A file opened read-only, read at explicit offsets; closed when the object
// goes.  Failures of the system throw EFileError.
class TWAVInputFile {
public:
    explicit TWAVInputFile(const std::string& fileName);
    ~TWAVInputFile();
    TWAVInputFile(TWAVInputFile&& other) noexcept;
    TWAVInputFile& operator=(TWAVInputFile&& other) noexcept;
    TWAVInputFile(const TWAVInputFile&) = delete;
    TWAVInputFile& operator=(const TWAVInputFile&) = delete;

    std::int64_t size() const { return size_; }
    // Reads up to n bytes at offset; fewer only at the end of the file.
    std::size_t readAt(std::int64_t offset, void* destination, std::size_t n) const;

private:
    void close() noexcept;

    int fd_ = -1;
    std::int64_t size_ = 0;
    std::string name_;
};

} // namespace snv
