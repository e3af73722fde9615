#include "recordings/WAVHeader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace snv {

namespace {

constexpr std::uint16_t formatExtensible = 0xFFFE;
constexpr int maxChannels = 255;
// Real files hold a handful of chunks; the bound keeps a file of countless
// empty chunks from making the walk slow.
constexpr int maxChunksWalked = 4096;
constexpr std::size_t plainFormatSize = 16;
constexpr std::size_t extensibleFormatSize = 40;

// KSDATAFORMAT_SUBTYPE_PCM / _IEEE_FLOAT without their first two bytes, which
// hold the format tag.
constexpr std::array<std::uint8_t, 14> subFormatGuidTail = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

bool tagIs(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

std::uint64_t le64(const std::uint8_t* p) { return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32); }

// A 32-bit chunk size that its writer left unset, or that stands for the
// 64-bit size of an RF64 file's ds64 chunk.
constexpr std::uint32_t sizeUnset = 0xFFFFFFFF;
// The ds64 body: RIFF size, data size and sample count, 8 bytes each.
constexpr std::size_t ds64DataSizeOffset = 8;
constexpr std::size_t ds64MinSize = 24;

struct FormatChunk {
    std::int32_t audioFormat = 0;
    std::int32_t channels = 0;
    std::int32_t fs = 0;
    std::int32_t bits = 0;
};

// The format tag, with an extensible header's PCM or float sub-format read
// as the plain tag it stands for.
std::int32_t effectiveFormat(const std::uint8_t* body, std::size_t size)
{
    const std::uint16_t tag = le16(body);
    if (tag != formatExtensible || size < extensibleFormatSize || le16(body + 16) < 22)
        return tag;
    const std::uint8_t* guid = body + 24;
    const std::uint16_t subTag = le16(guid);
    const bool knownGuid = std::equal(subFormatGuidTail.begin(), subFormatGuidTail.end(), guid + 2);
    if (knownGuid && (subTag == static_cast<int>(TWAVAudioFormat::PCM) ||
                      subTag == static_cast<int>(TWAVAudioFormat::IEEE754Float)))
        return subTag;
    return tag;
}

bool readFormatChunk(const TWAVInputFile& file, std::int64_t bodyOffset, std::uint32_t bodySize,
                     FormatChunk& format)
{
    if (bodySize < plainFormatSize || bodyOffset + bodySize > file.size())
        return false;
    std::array<std::uint8_t, extensibleFormatSize> body{};
    const std::size_t wanted = std::min<std::size_t>(bodySize, body.size());
    if (file.readAt(bodyOffset, body.data(), wanted) != wanted)
        return false;
    format.audioFormat = effectiveFormat(body.data(), wanted);
    format.channels = le16(body.data() + 2);
    format.fs = static_cast<std::int32_t>(le32(body.data() + 4));
    format.bits = le16(body.data() + 14);
    return true;
}

} // namespace

int bytesPerStoredSample(const TWAVInfo& info)
{
    if (info.audioFormat == static_cast<int>(TWAVAudioFormat::IEEE754Float))
        return 4;
    switch (info.bits) {
    case 24: return 3;
    case 32: return 4;
    default: return 2;
    }
}

bool scanWAVHeader(const TWAVInputFile& file, TWAVInfo& info)
{
    std::array<std::uint8_t, 12> riff{};
    if (file.readAt(0, riff.data(), riff.size()) != riff.size())
        return false;
    if (!(tagIs(riff.data(), "RIFF") || tagIs(riff.data(), "RF64")) || !tagIs(riff.data() + 8, "WAVE"))
        return false;

    const bool rf64 = tagIs(riff.data(), "RF64");
    FormatChunk format;
    bool haveFormat = false;
    bool haveData = false;
    std::int64_t dataOffset = 0;
    std::int64_t dataSize = 0;
    // The data size of an RF64 file's ds64 chunk; 0 when it gives none.
    std::uint64_t ds64DataSize = 0;

    std::int64_t pos = 12;
    for (int walked = 0; walked < maxChunksWalked && !(haveFormat && haveData); ++walked) {
        std::array<std::uint8_t, 8> head{};
        if (pos + 8 > file.size() || file.readAt(pos, head.data(), head.size()) != head.size())
            break;
        const std::uint32_t size = le32(head.data() + 4);
        const std::int64_t body = pos + 8;
        const std::int64_t left = file.size() - body;
        std::int64_t bodySize = size;
        if (rf64 && walked == 0 && tagIs(head.data(), "ds64")) {
            std::array<std::uint8_t, ds64MinSize> ds64{};
            if (size >= ds64MinSize && file.readAt(body, ds64.data(), ds64.size()) == ds64.size())
                ds64DataSize = le64(ds64.data() + ds64DataSizeOffset);
        } else if (!haveFormat && tagIs(head.data(), "fmt ")) {
            if (!readFormatChunk(file, body, size, format))
                return false;
            haveFormat = true;
        } else if (!haveData && tagIs(head.data(), "data")) {
            haveData = true;
            dataOffset = body;
            // Above 4 GiB the ds64 chunk holds the size; a writer that never
            // filled in the size leaves the data running to the end of the
            // file; a recording cut short holds what the file holds.
            if (size == sizeUnset)
                bodySize = rf64 && ds64DataSize > 0 && ds64DataSize < std::uint64_t(left) ? std::int64_t(ds64DataSize) : left;
            dataSize = std::clamp<std::int64_t>(bodySize, 0, left);
        }
        pos = body + bodySize + (bodySize & 1);
    }
    if (!haveFormat || !haveData)
        return false;
    if (format.channels < 1 || format.channels > maxChannels || format.bits < 8)
        return false;

    const std::int64_t frameBytes = std::int64_t(format.bits / 8) * format.channels;
    info.audioFormat = format.audioFormat;
    info.channels = format.channels;
    info.fs = format.fs;
    info.bits = format.bits;
    info.samplesOffset = dataOffset;
    info.dataSize = dataSize;
    info.nSamples = dataSize / frameBytes;
    return true;
}

} // namespace snv

