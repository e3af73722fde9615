#include "core/AtomicFile.h"

#include "core/Errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snv {

namespace {

std::string systemError() { return std::strerror(errno); }

void writeAll(int fd, std::string_view bytes, const std::string& name)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError("Unable to write file " + name + ": " + systemError());
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

constexpr std::size_t writeBufferSize = 1 << 20;

} // namespace

TAtomicFileWriter::TAtomicFileWriter(const std::string& fileName) : fileName_(fileName)
{
    namespace fs = std::filesystem;
    const fs::path target(fileName);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // The temporary name stays within the file system's name length limit
    // even when the target's own name is near it.
    const std::string stem = target.filename().string().substr(0, 100);
    tempName_ = (folder / ("." + stem + ".XXXXXX")).string();
    fd_ = ::mkstemp(tempName_.data());
    if (fd_ < 0)
        throw EFileError("Cannot create file \"" + fileName + "\". " + systemError());
}

TAtomicFileWriter::~TAtomicFileWriter() { discard(); }

void TAtomicFileWriter::discard() noexcept
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlink(tempName_.c_str());
    fd_ = -1;
}

void TAtomicFileWriter::write(std::string_view bytes)
{
    if (fd_ < 0)
        throw EFileError("Unable to write file " + fileName_ + ": already closed");
    if (buffer_.size() + bytes.size() <= writeBufferSize) {
        buffer_ += bytes;
        return;
    }
    flush();
    if (bytes.size() >= writeBufferSize)
        writeAll(fd_, bytes, fileName_);
    else
        buffer_ += bytes;
}

void TAtomicFileWriter::flush()
{
    writeAll(fd_, buffer_, fileName_);
    buffer_.clear();
}

void TAtomicFileWriter::commit()
{
    if (fd_ < 0)
        throw EFileError("Unable to write file " + fileName_ + ": already closed");
    flush();
    if (::fsync(fd_) != 0)
        throw EFileError("Unable to write file " + fileName_ + ": " + systemError());
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const std::string reason = systemError();
        ::unlink(tempName_.c_str());
        throw EFileError("Unable to write file " + fileName_ + ": " + reason);
    }
    // mkstemp makes the file private: keep the rights of the file replaced, or
    // give a new document the usual ones.
    struct stat existing {};
    const mode_t mode = ::stat(fileName_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::chmod(tempName_.c_str(), mode);
    if (std::rename(tempName_.c_str(), fileName_.c_str()) != 0) {
        const std::string reason = systemError();
        ::unlink(tempName_.c_str());
        throw EFileError("Cannot create file \"" + fileName_ + "\". " + reason);
    }
}

void writeFileAtomically(const std::string& fileName, std::string_view bytes)
{
    TAtomicFileWriter writer(fileName);
    writer.write(bytes);
    writer.commit();
}

std::string readFileBytes(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFileError("Cannot open file \"" + fileName + "\". " + systemError());
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const std::string reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : systemError();
        ::close(fd);
        throw EFileError("Cannot open file \"" + fileName + "\". " + reason);
    }
    std::string bytes;
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const std::string reason = systemError();
            ::close(fd);
            throw EFileError("Unable to read file " + fileName + ": " + reason);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace snv
