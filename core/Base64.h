#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace snv {

// Standard Base64 (A-Z, a-z, 0-9, '+', '/') with '=' padding, one line.
std::size_t base64EncodedLength(std::size_t byteCount);
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Reverses base64Encode.  Blanks, tabs, CR and LF anywhere in the text are
// skipped, since other programs wrap Base64 in lines and XML writers indent
// element text.  Anything else outside the alphabet, a length (without the
// skipped characters) that is not a multiple of four, padding that is missing
// or not at the very end, and set bits after the last byte throw
// ECompressedDataError.  The empty text gives no bytes.
std::vector<std::uint8_t> base64Decode(std::string_view text);
// The same into out, whose memory is used again.
void base64DecodeInto(std::string_view text, std::vector<std::uint8_t>& out);

} // namespace snv
