#include "recordings/FileImage.h"

#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/RegularFile.h"

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snv {

std::size_t readFileBytes(int fd, char* data, std::uint64_t offset, std::size_t count, const std::string& fileName)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, data + got, count - got, static_cast<off_t>(offset + got));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError("Unable to read file " + fileName + ": " + std::strerror(errno));
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

namespace {

constexpr std::size_t pageBytes = 4096;
constexpr std::size_t minPartBytes = 16 << 20;
constexpr std::size_t maxParts = 4;

// Bytes from .. to of the file into data at the same offsets; the bytes
// read, fewer only at the end of the file.
std::size_t readPart(int fd, char* data, std::size_t from, std::size_t to, const std::string& fileName)
{
    return readFileBytes(fd, data + from, from, to - from, fileName);
}

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

char* TFileBuffer::reserve(std::size_t n)
{
    if (n > capacity_ || !bytes_) {
        bytes_.reset();
        bytes_ = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(n, 1));
        capacity_ = n;
    }
    return bytes_.get();
}

TFileImage::TFileImage(const std::string& fileName, TFileBuffer* buffer)
{
    const TFileDescriptor fd(openRegularFile(fileName));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    if (const auto id = fileIdentityOf(fd.get()))
        identity_ = *id;
    const auto expected = static_cast<std::size_t>(info.st_size);
    if (expected == 0)
        return;
    if (buffer) {
        data_ = buffer->reserve(expected);
    } else {
        void* memory = ::mmap(nullptr, expected, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw EFileError("Unable to read file " + fileName + ": " + std::strerror(errno));
        data_ = static_cast<char*>(memory);
        mapped_ = expected;
    }
    const auto release = [this] {
        if (mapped_ != 0)
            ::munmap(data_, mapped_);
        data_ = nullptr;
        mapped_ = 0;
    };

    // Large files in a few parts at once: first touching fresh memory is the
    // dominant cost on some systems, and it spreads over threads.
    const std::size_t parts = std::clamp<std::size_t>(expected / minPartBytes, 1, maxParts);
    const bool fresh = mapped_ != 0;
    std::vector<std::size_t> got;
    try {
        got = parallelMap<std::size_t>(parts, maxParts, [&](std::size_t part) {
            const std::size_t from = expected * part / parts;
            const std::size_t to = expected * (part + 1) / parts;
            if (fresh)
                for (std::size_t i = from; i < to; i += pageBytes)
                    data_[i] = 0;
            return readPart(fd.get(), data_, from, to, fileName);
        });
    } catch (...) {
        release();
        throw;
    }
    for (std::size_t part = 0; part < parts; ++part) {
        size_ += got[part];
        if (got[part] != expected * (part + 1) / parts - expected * part / parts) {
            // The file shrank while it was read.
            release();
            size_ = 0;
            throw EFileError("Unable to read file " + fileName + ": it changed while it was read");
        }
    }
}

TFileImage::~TFileImage()
{
    if (data_ && mapped_ != 0)
        ::munmap(data_, mapped_);
}

} // namespace snv
