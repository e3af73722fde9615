#include "core/Base64.h"

#include "core/MyCompressionError.h"

#include <array>
#include <bit>
#include <cstring>

namespace snv {

static_assert(std::endian::native == std::endian::little, "decoded words are stored little-endian");

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value, so that three bytes take two
// look-ups.
constexpr std::array<char, 2 * 4096> pairTable = [] {
    std::array<char, 2 * 4096> table{};
    for (std::size_t i = 0; i < 4096; ++i) {
        table[2 * i] = alphabet[i >> 6];
        table[2 * i + 1] = alphabet[i & 63];
    }
    return table;
}();

constexpr std::uint32_t invalidBits = 0xFF000000u;

// Value of a character placed at one of the four positions of a 24-bit
// group; a character outside the alphabet sets the bits above 24.
using PlacedTable = std::array<std::uint32_t, 256>;

constexpr PlacedTable placedTable(int shift)
{
    PlacedTable table{};
    table.fill(invalidBits);
    for (std::uint32_t v = 0; v < 64; ++v)
        table[static_cast<unsigned char>(alphabet[v])] = v << shift;
    return table;
}

constexpr PlacedTable place0 = placedTable(18);
constexpr PlacedTable place1 = placedTable(12);
constexpr PlacedTable place2 = placedTable(6);
constexpr PlacedTable place3 = placedTable(0);

inline std::uint32_t decodeQuad(const char* c)
{
    return place0[static_cast<unsigned char>(c[0])] | place1[static_cast<unsigned char>(c[1])]
         | place2[static_cast<unsigned char>(c[2])] | place3[static_cast<unsigned char>(c[3])];
}

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void invalid(const std::string& what)
{
    throw ECompressedDataError("Invalid Base64 text: " + what);
}

std::string describe(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F)
        return std::string("'") + c + "'";
    constexpr char hex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

// Reports the first character that is neither in the alphabet nor skipped,
// with its place in the text; padding that decoding refused is misplaced.
[[noreturn]] void reportBadCharacter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isSkipped(c))
            continue;
        if (c == '=')
            invalid("'=' at position " + std::to_string(i) + " is not padding at the end");
        if (place0[static_cast<unsigned char>(c)] == invalidBits)
            invalid(describe(c) + " at position " + std::to_string(i));
    }
    invalid("malformed padding");
}

// Decodes text free of skipped characters.  False when a character outside
// the alphabet (or misplaced padding) is met, so the caller can report it.
bool decodeCompact(std::string_view text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 4 != 0)
        invalid("its length of " + std::to_string(text.size())
                + " characters is not a multiple of four");
    if (text.empty()) {
        out.clear();
        return true;
    }
    const char* last = text.data() + text.size() - 4;
    const std::size_t padding = last[3] != '=' ? 0 : last[2] != '=' ? 1 : 2;
    out.resize(text.size() / 4 * 3 - padding);

    std::uint8_t* op = out.data();
    const char* c = text.data();
    // Eight characters at a time, stored as one 8-byte word whose last two
    // bytes the next quads overwrite: at least one whole quad (3 bytes) must
    // follow, besides the last one.
    for (; last - c > 8; c += 8, op += 6) {
        const std::uint32_t a = decodeQuad(c);
        const std::uint32_t b = decodeQuad(c + 4);
        if ((a | b) & invalidBits)
            return false;
        const std::uint64_t word = std::uint64_t(__builtin_bswap32(a) >> 8)
                                 | std::uint64_t(__builtin_bswap32(b) >> 8) << 24;
        std::memcpy(op, &word, sizeof word);
    }
    for (; c != last; c += 4, op += 3) {
        const std::uint32_t v = decodeQuad(c);
        if (v & invalidBits)
            return false;
        op[0] = std::uint8_t(v >> 16);
        op[1] = std::uint8_t(v >> 8);
        op[2] = std::uint8_t(v);
    }

    char quad[4] = {last[0], last[1], padding == 2 ? 'A' : last[2], padding >= 1 ? 'A' : last[3]};
    const std::uint32_t v = decodeQuad(quad);
    if (v & invalidBits)
        return false;
    op[0] = std::uint8_t(v >> 16);
    if (padding == 2) {
        if (v & 0xFFFF)
            invalid("bits are set after the last byte");
        return true;
    }
    op[1] = std::uint8_t(v >> 8);
    if (padding == 1) {
        if (v & 0xFF)
            invalid("bits are set after the last byte");
        return true;
    }
    op[2] = std::uint8_t(v);
    return true;
}

} // namespace

std::size_t base64EncodedLength(std::size_t byteCount) { return (byteCount + 2) / 3 * 4; }

std::string base64Encode(std::span<const std::uint8_t> bytes)
{
    std::string text(base64EncodedLength(bytes.size()), '\0');
    const std::uint8_t* ip = bytes.data();
    const std::uint8_t* const wholeEnd = ip + bytes.size() / 3 * 3;
    char* op = text.data();
    for (; ip != wholeEnd; ip += 3, op += 4) {
        const std::uint32_t v = std::uint32_t(ip[0]) << 16 | std::uint32_t(ip[1]) << 8 | ip[2];
        std::memcpy(op, &pairTable[2 * (v >> 12)], 2);
        std::memcpy(op + 2, &pairTable[2 * (v & 4095)], 2);
    }
    const std::size_t rest = bytes.size() % 3;
    if (rest != 0) {
        const std::uint32_t v = std::uint32_t(ip[0]) << 16 | (rest == 2 ? std::uint32_t(ip[1]) << 8 : 0);
        op[0] = alphabet[v >> 18];
        op[1] = alphabet[(v >> 12) & 63];
        op[2] = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        op[3] = '=';
    }
    return text;
}

std::vector<std::uint8_t> base64Decode(std::string_view text)
{
    std::vector<std::uint8_t> out;
    base64DecodeInto(text, out);
    return out;
}

void base64DecodeInto(std::string_view text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 4 == 0 && decodeCompact(text, out))
        return;

    std::string compact;
    compact.reserve(text.size());
    for (const char c : text)
        if (!isSkipped(c))
            compact.push_back(c);
    if (compact.size() == text.size() && text.size() % 4 == 0)
        reportBadCharacter(text);
    if (!decodeCompact(compact, out))
        reportBadCharacter(text);
}

} // namespace snv
