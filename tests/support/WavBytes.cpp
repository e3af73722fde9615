#include "support/WavBytes.h"

#include <cstring>

namespace snv::test {

std::string le16(std::uint32_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

std::string fmtBody(const WavFormat& f)
{
    const std::uint32_t blockAlign = f.blockAlign ? f.blockAlign : f.channels * (f.bits / 8);
    const std::uint32_t byteRate = f.byteRate ? f.byteRate : f.fs * blockAlign;
    std::string body = le16(f.extensible ? 0xFFFE : f.formatTag) + le16(f.channels) + le32(f.fs) + le32(byteRate) +
                       le16(blockAlign) + le16(f.bits);
    if (f.extensible) {
        body += le16(22) + le16(f.bits) + le32(0); // cbSize, valid bits, channel mask
        body += le16(f.subFormat);
        const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        std::string guid(reinterpret_cast<const char*>(tail), sizeof tail);
        if (f.foreignGuid)
            guid[13] = 0x72;
        body += guid;
    }
    return body;
}

std::string chunkHeader(std::string_view id, std::uint32_t declaredSize)
{
    return std::string(id) + le32(declaredSize);
}

std::string chunk(std::string_view id, std::string_view body)
{
    std::string out = chunkHeader(id, static_cast<std::uint32_t>(body.size()));
    out += body;
    if (body.size() % 2 == 1)
        out += '\0';
    return out;
}

std::string riff(std::string_view chunks, std::string_view magic, std::string_view form)
{
    return std::string(magic) + le32(static_cast<std::uint32_t>(4 + chunks.size())) + std::string(form) +
           std::string(chunks);
}

std::string wavFile(const WavFormat& format, std::string_view sampleBytes)
{
    return riff(chunk("fmt ", fmtBody(format)) + chunk("data", sampleBytes));
}

std::string samples16(std::span<const std::int16_t> values)
{
    std::string out;
    out.reserve(values.size() * 2);
    for (const std::int16_t v : values)
        out += le16(static_cast<std::uint16_t>(v));
    return out;
}

std::string samples24(std::span<const std::int32_t> values)
{
    std::string out;
    out.reserve(values.size() * 3);
    for (const std::int32_t v : values) {
        const auto u = static_cast<std::uint32_t>(v);
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
        out += static_cast<char>((u >> 16) & 0xFF);
    }
    return out;
}

std::string samples32(std::span<const std::int32_t> values)
{
    std::string out;
    out.reserve(values.size() * 4);
    for (const std::int32_t v : values)
        out += le32(static_cast<std::uint32_t>(v));
    return out;
}

std::string samplesFloat(std::span<const float> values)
{
    std::string out;
    out.reserve(values.size() * 4);
    for (const float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        out += le32(bits);
    }
    return out;
}

} // namespace snv::test
