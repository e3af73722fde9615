#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace snv {

// Number arrays as stored in level files: the array's raw little-endian bytes
// compressed with SynLZ, then (for doubles) encoded as one line of Base64.
// Decoding throws ECompressedDataError for text or bytes that are not such a
// stream, or whose stored length is not a whole number of elements.
class TMyCompression {
public:
    // Empty for an empty array.
    static std::string compressTDoubleDynArrayToBase64(std::span<const double> values);
    // The empty text (or one of whitespace only) gives an empty array.
    static std::vector<double> decompressTDoubleDynArrayFromBase64(std::string_view text);
    // The same into values, the stream's bytes going through bytes: both
    // keep their memory from array to array.
    static void decompressDoublesInto(std::string_view text, std::vector<double>& values,
                                      std::vector<std::uint8_t>& bytes);

    // The number of doubles such a text says it holds, read from the head of
    // the text alone, without unpacking; 0 for the empty text.  Throws
    // ECompressedDataError when the head is not that of such a text.
    static std::size_t storedDoubleCount(std::string_view text);

    // The same without Base64, for singles; empty in, empty out.
    static std::vector<std::uint8_t> compressTSingleDynArrayToBytes(std::span<const float> values);
    static std::vector<float> decompressTSingleDynArrayFromTBytes(std::span<const std::uint8_t> bytes);
    // Singles from zlib-compressed bytes (RFC 1950); empty in, empty out.
    static std::vector<float> decompressTSingleDynArrayFromTBytesUsingZLib(
        std::span<const std::uint8_t> bytes);
};

} // namespace snv
