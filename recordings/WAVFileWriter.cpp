#include "recordings/WAVFileWriter.h"

#include "core/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snv {

namespace {

// The RIFF size field holds 36 + the data size in 32 bits.
constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFull - 36;

std::string systemError() { return std::strerror(errno); }

void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

} // namespace

std::array<std::uint8_t, 44> wavFileHeader(const TWAVInfo& info, int formatTag, int bytesPerSample,
                                           std::uint32_t dataBytes)
{
    std::array<std::uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, static_cast<std::uint32_t>(formatTag));
    put16(h.data() + 22, static_cast<std::uint32_t>(info.channels));
    put32(h.data() + 24, static_cast<std::uint32_t>(info.fs));
    put32(h.data() + 28, static_cast<std::uint32_t>(std::int64_t(info.fs) * info.channels * bytesPerSample));
    put16(h.data() + 32, static_cast<std::uint32_t>(info.channels * bytesPerSample));
    put16(h.data() + 34, static_cast<std::uint32_t>(info.bits));
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, dataBytes);
    return h;
}

TWAVFileWriter::TWAVFileWriter(const std::string& fileName, const TWAVInfo& info, int formatTag,
                               int bytesPerSample, std::uint64_t dataBytes)
    : fileName_(fileName)
    , expected_(dataBytes)
{
    if (dataBytes > maxDataBytes)
        throw EFileError("Unable to write file " + fileName + ": the excerpt is too large for a WAV file");
    namespace fs = std::filesystem;
    const fs::path target(fileName);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    tempName_ = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(tempName_.data());
    if (fd_ < 0)
        throw EFileError("Cannot create file \"" + fileName + "\". " + systemError());
    const auto header = wavFileHeader(info, formatTag, bytesPerSample, static_cast<std::uint32_t>(dataBytes));
    try {
        append(header.data(), header.size());
    } catch (...) {
        discard();
        throw;
    }
    written_ = 0;
}

TWAVFileWriter::~TWAVFileWriter() { discard(); }

void TWAVFileWriter::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(tempName_.c_str());
    }
    fd_ = -1;
}

void TWAVFileWriter::append(const void* bytes, std::size_t n)
{
    const auto* p = static_cast<const char*>(bytes);
    written_ += n;
    while (n > 0) {
        const ssize_t done = ::write(fd_, p, n);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError("Unable to write file " + fileName_ + ": " + systemError());
        }
        p += done;
        n -= static_cast<std::size_t>(done);
    }
}

void TWAVFileWriter::appendZeros(std::uint64_t n)
{
    static constexpr std::array<char, 65536> zeros{};
    while (n > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, zeros.size()));
        append(zeros.data(), step);
        n -= step;
    }
}

void TWAVFileWriter::commit()
{
    if (written_ != expected_)
        throw EFileError("Unable to write file " + fileName_ + ": sample count does not match the header");
    if (::fsync(fd_) != 0)
        throw EFileError("Unable to write file " + fileName_ + ": " + systemError());
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const std::string reason = systemError();
        ::unlink(tempName_.c_str());
        throw EFileError("Unable to write file " + fileName_ + ": " + reason);
    }
    // mkstemp makes the file private: keep the rights of a file replaced, or
    // give a new one the usual rights.
    struct stat existing {};
    const mode_t mode = ::stat(fileName_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::chmod(tempName_.c_str(), mode);
    if (std::rename(tempName_.c_str(), fileName_.c_str()) != 0) {
        const std::string reason = systemError();
        ::unlink(tempName_.c_str());
        throw EFileError("Cannot create file \"" + fileName_ + "\". " + reason);
    }
}

} // namespace snv
