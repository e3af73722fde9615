#include "recordings/WAVFileWriter.h"

#include "core/Errors.h"

#include <algorithm>
#include <cstring>

namespace snv {

namespace {

// The RIFF size field holds 36 + the data size in 32 bits.
constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFull - 36;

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

namespace {

std::string checkedFileName(const std::string& fileName, std::uint64_t dataBytes)
{
    if (dataBytes > maxDataBytes)
        throw EFileError("Unable to write file " + fileName + ": the excerpt is too large for a WAV file");
    return fileName;
}

} // namespace

TWAVFileWriter::TWAVFileWriter(const std::string& fileName, const TWAVInfo& info, int formatTag,
                               int bytesPerSample, std::uint64_t dataBytes)
    : fileName_(checkedFileName(fileName, dataBytes))
    , file_(fileName)
    , expected_(dataBytes)
{
    const auto header = wavFileHeader(info, formatTag, bytesPerSample, static_cast<std::uint32_t>(dataBytes));
    file_.write({reinterpret_cast<const char*>(header.data()), header.size()});
}

void TWAVFileWriter::append(const void* bytes, std::size_t n)
{
    file_.write({static_cast<const char*>(bytes), n});
    written_ += n;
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
    file_.commit();
}

} // namespace snv
