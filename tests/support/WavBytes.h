#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace snv::test {

// Builds WAV files byte by byte, so tests can make any layout, valid or not.

std::string le16(std::uint32_t value);
std::string le32(std::uint32_t value);

// Format chunk body.  blockAlign and byteRate of 0 are computed from the
// other fields.  With extensible the body is the 40-byte WAVE_FORMAT_EXTENSIBLE
// form (tag 0xFFFE) whose sub-format GUID starts with subFormat; foreignGuid
// spoils the rest of the GUID.
struct WavFormat {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t fs = 48000;
    std::uint16_t bits = 16;
    std::uint16_t blockAlign = 0;
    std::uint32_t byteRate = 0;
    bool extensible = false;
    std::uint16_t subFormat = 1;
    bool foreignGuid = false;
};
std::string fmtBody(const WavFormat& format);

// A chunk: id, size of body, body, and the pad byte after an odd size.
std::string chunk(std::string_view id, std::string_view body);
// A chunk header claiming declaredSize, followed by body as it is (no pad).
std::string chunkHeader(std::string_view id, std::uint32_t declaredSize);
// "RIFF" <size> <form> followed by the chunks.
std::string riff(std::string_view chunks, std::string_view magic = "RIFF", std::string_view form = "WAVE");
// A plain file: "fmt " then "data" holding the sample bytes.
std::string wavFile(const WavFormat& format, std::string_view sampleBytes);

// Sample bytes, little-endian; 24-bit values are the low three bytes.
std::string samples16(std::span<const std::int16_t> values);
std::string samples24(std::span<const std::int32_t> values);
std::string samples32(std::span<const std::int32_t> values);
std::string samplesFloat(std::span<const float> values);

} // namespace snv::test
