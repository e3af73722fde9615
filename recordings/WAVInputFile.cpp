#include "recordings/WAVInputFile.h"

#include "core/Errors.h"
#include "core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snv {

namespace {

std::string systemError() { return std::strerror(errno); }

} // namespace

TWAVInputFile::TWAVInputFile(const std::string& fileName)
    : name_(fileName)
{
    fd_ = openRegularFile(fileName);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const std::string reason = systemError();
        close();
        throw EFileError("Cannot open file \"" + fileName + "\". " + reason);
    }
    size_ = st.st_size;
}

TWAVInputFile::~TWAVInputFile() { close(); }

TWAVInputFile::TWAVInputFile(TWAVInputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , size_(other.size_)
    , name_(std::move(other.name_))
{
}

TWAVInputFile& TWAVInputFile::operator=(TWAVInputFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        name_ = std::move(other.name_);
    }
    return *this;
}

void TWAVInputFile::close() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::size_t TWAVInputFile::readAt(std::int64_t offset, void* destination, std::size_t n) const
{
    auto* out = static_cast<char*>(destination);
    std::size_t done = 0;
    while (done < n && offset >= 0) {
        const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError("Unable to read file " + name_ + ": " + systemError());
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
        offset += got;
    }
    return done;
}

} // namespace snv
