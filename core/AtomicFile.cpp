#include "core/AtomicFile.h"

#include "core/Errors.h"
#include "core/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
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

// Temporary names are "." + the target's name (at most 100 characters) +
// "." + six letters or digits.
constexpr std::size_t longestStem = 100;
constexpr std::size_t uniqueLength = 6;

std::string temporaryPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string().substr(0, longestStem) + ".";
}

bool isTemporaryOf(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + uniqueLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes what saves of the same target that were killed or crashed left
// behind.  A save still running holds a lock on its temporary file, so only
// files nobody holds go.  Nothing here may fail the save that succeeded.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isTemporaryOf(name, prefix))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
        ::close(fd);
    }
}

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
    tempName_ = (folder / (temporaryPrefix(target) + std::string(uniqueLength, 'X'))).string();
    fd_ = ::mkostemp(tempName_.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw EFileError("Cannot create file \"" + fileName + "\". " + systemError());
    // Held until the file is renamed or removed: it tells a later save that
    // this temporary file is not a leftover.
    ::flock(fd_, LOCK_EX);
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
    // mkstemp makes the file private: keep the rights of the file replaced, or
    // give a new document the usual ones.
    struct stat existing {};
    const mode_t mode = ::stat(fileName_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::fchmod(fd_, mode);
    // Renamed while still open and locked, so that no other save takes it
    // for a leftover in between.
    if (std::rename(tempName_.c_str(), fileName_.c_str()) != 0) {
        const std::string reason = systemError();
        discard();
        throw EFileError("Cannot create file \"" + fileName_ + "\". " + reason);
    }
    const int fd = std::exchange(fd_, -1);
    const bool closed = ::close(fd) == 0;
    const std::string reason = closed ? std::string() : systemError();
    namespace fs = std::filesystem;
    fs::path folder = fs::path(fileName_).parent_path();
    removeStaleTemporaries(folder.empty() ? fs::path(".") : folder, temporaryPrefix(fs::path(fileName_)));
    if (!closed)
        throw EFileError("Unable to write file " + fileName_ + ": " + reason);
}

void writeFileAtomically(const std::string& fileName, std::string_view bytes)
{
    TAtomicFileWriter writer(fileName);
    writer.write(bytes);
    writer.commit();
}

std::string readFileBytes(const std::string& fileName)
{
    const int fd = openRegularFile(fileName);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const std::string reason = systemError();
        ::close(fd);
        throw EFileError("Cannot open file \"" + fileName + "\". " + reason);
    }
    std::string bytes;
    if (info.st_size > 0)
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
