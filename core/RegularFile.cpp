#include "core/RegularFile.h"

#include "core/Errors.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snv {

namespace {

[[noreturn]] void refuseIrregularFile(const std::string& fileName, const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        throw EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(EISDIR));
    throw EFileError(notRegularFileMessage(fileName));
}

} // namespace

std::string notRegularFileMessage(const std::string& fileName)
{
    return "Cannot open file \"" + fileName + "\": it is not a regular file (a pipe, device or socket).";
}

bool isPresentButNotRegular(const std::string& fileName)
{
    struct stat info {};
    return ::stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

int openRegularFile(const std::string& fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        throw EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        refuseIrregularFile(fileName, info);
    // Without waiting, should the name have become a FIFO since.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    struct stat opened {};
    const bool known = ::fstat(fd, &opened) == 0;
    if (!known || !S_ISREG(opened.st_mode)) {
        const std::string reason = known ? std::string() : std::strerror(errno);
        ::close(fd);
        if (!known)
            throw EFileError("Cannot open file \"" + fileName + "\". " + reason);
        refuseIrregularFile(fileName, opened);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace snv
