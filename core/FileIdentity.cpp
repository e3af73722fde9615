#include "core/FileIdentity.h"

#include <sys/stat.h>

namespace snv {

namespace {

TFileIdentity identityOf(const struct stat& info)
{
    TFileIdentity id;
    id.device = static_cast<std::uint64_t>(info.st_dev);
    id.inode = static_cast<std::uint64_t>(info.st_ino);
    id.size = static_cast<std::int64_t>(info.st_size);
    id.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    id.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return id;
}

} // namespace

std::optional<TFileIdentity> fileIdentityOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<TFileIdentity> fileIdentityOf(const std::string& fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

} // namespace snv
