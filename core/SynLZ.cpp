#include "core/SynLZ.h"

#include "core/MyCompressionError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace snv::SynLZ {

static_assert(std::endian::native == std::endian::little,
              "SynLZ streams and the arrays they hold are little-endian");

namespace {

constexpr std::size_t slotCount = 4096;
constexpr std::int32_t unsetSlot = -1;
constexpr std::size_t itemsPerGroup = 32;
constexpr std::size_t longestMatch = 273;
// Most output one stream byte can stand for: a 273-byte match costs 3 bytes.
constexpr std::size_t largestExpansion = longestMatch / 3;
// The compressor looks for matches only where 11 bytes are left.
constexpr std::size_t matchSearchTail = 11;

using Slots = std::array<std::int32_t, slotCount>;

inline std::uint16_t load16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }

// Slot of the three bytes whose little-endian value is the low 24 bits of v.
inline std::uint32_t slotOf(std::uint32_t v) { return ((v >> 12) ^ v) & (slotCount - 1); }

inline std::uint32_t load24(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}

struct Header {
    std::size_t length; // uncompressed bytes
    std::size_t size;   // bytes of the header itself
};

[[noreturn]] void corrupt(const std::string& what)
{
    throw ECompressedDataError("Corrupt SynLZ stream: " + what);
}

Header readHeader(std::span<const std::uint8_t> stream)
{
    if (stream.size() < 2)
        corrupt("shorter than its length header");
    const std::uint16_t low = load16(stream.data());
    if ((low & 0x8000) == 0)
        return {low, 2};
    if (stream.size() < 4)
        corrupt("shorter than its length header");
    const std::uint16_t high = load16(stream.data() + 2);
    return {std::size_t(low & 0x7FFF) | std::size_t(high) << 15, 4};
}

std::uint8_t* writeHeader(std::uint8_t* out, std::size_t n)
{
    if (n < 0x8000) {
        store16(out, std::uint16_t(n));
        return out + 2;
    }
    store16(out, std::uint16_t((n & 0x7FFF) | 0x8000));
    store16(out + 2, std::uint16_t(n >> 15));
    return out + 4;
}

// Length t (1 .. limit) of the match continuing after the three bytes known to
// be equal: the first j >= 1 where a[j] != b[j], capped at limit.
inline std::size_t matchExtent(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit)
{
    std::size_t t = 1;
    while (t + 8 <= limit) {
        const std::uint64_t diff = load64(a + t) ^ load64(b + t);
        if (diff != 0)
            return t + std::size_t(std::countr_zero(diff) / 8);
        t += 8;
    }
    while (t < limit && a[t] == b[t])
        ++t;
    return t;
}

} // namespace

std::size_t compressBound(std::size_t n) { return n + n / 8 + 16; }

std::size_t compress(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst)
{
    const std::size_t n = src.size();
    if (n > maxInputLength)
        throw std::length_error("SynLZ input of " + std::to_string(n) + " bytes is too long");
    if (dst.size() < compressBound(n))
        throw std::invalid_argument("SynLZ destination is smaller than compressBound");

    const std::uint8_t* const in = src.data();
    std::uint8_t* out = writeHeader(dst.data(), n);
    if (n == 0)
        return std::size_t(out - dst.data());

    Slots offsets;
    offsets.fill(unsetSlot);
    std::array<std::uint32_t, slotCount> cache{};

    std::uint8_t* control = out;
    out += 4;
    std::uint32_t controlBits = 0;
    std::uint32_t bit = 1; // of the next item in its control word

    std::size_t p = 0;
    const std::size_t searchEnd = n >= matchSearchTail ? n - matchSearchTail + 1 : 0;
    while (p < n) {
        if (p < searchEnd) {
            const std::uint32_t v = load32(in + p);
            const std::uint32_t h = slotOf(v);
            const std::int32_t o = offsets[h];
            offsets[h] = std::int32_t(p);
            const std::uint32_t cached = cache[h];
            cache[h] = v;
            const bool literal = ((v ^ cached) & 0xFFFFFF) != 0 || o == unsetSlot
                               || p - std::size_t(o) < 3;
            if (literal) {
                *out++ = in[p++];
            } else {
                controlBits |= bit;
                const std::size_t s = p + 2;
                const std::size_t limit = std::min<std::size_t>(n - s - 1, longestMatch - 2);
                const std::size_t t = matchExtent(in + std::size_t(o) + 2, in + s, limit);
                p = s + t;
                if (t <= 15) {
                    store16(out, std::uint16_t(t | h << 4));
                    out += 2;
                } else {
                    store16(out, std::uint16_t(h << 4));
                    out[2] = std::uint8_t(t - 16);
                    out += 3;
                }
            }
        } else {
            // The last bytes are literals and enter no slot.
            *out++ = in[p++];
        }
        bit <<= 1;
        if (bit == 0) {
            store32(control, controlBits);
            control = out;
            out += 4;
            controlBits = 0;
            bit = 1;
        }
    }
    store32(control, controlBits);
    return std::size_t(out - dst.data());
}

std::size_t storedLength(std::span<const std::uint8_t> streamStart) { return readHeader(streamStart).length; }

std::size_t decompressedSize(std::span<const std::uint8_t> stream)
{
    const Header header = readHeader(stream);
    const std::size_t body = stream.size() - header.size;
    if (header.length > 0 && (body <= 4 || header.length / largestExpansion > body - 4))
        corrupt("its stored length of " + std::to_string(header.length)
                + " bytes cannot come from " + std::to_string(stream.size()) + " bytes");
    return header.length;
}

namespace {

[[noreturn]] [[gnu::noinline]] void emptySlot(std::size_t at)
{
    corrupt("a match at byte " + std::to_string(at) + " refers to an empty slot");
}

[[noreturn]] [[gnu::noinline]] void pastEnd(std::size_t at, std::size_t n)
{
    corrupt("an item at byte " + std::to_string(at) + " runs past its stored length of "
            + std::to_string(n) + " bytes");
}

// Enters the positions after lastHashed up to `to` in order, each under the
// slot of its three bytes (written up to to + 2).
[[gnu::always_inline]] inline void enterUpTo(Slots& offsets, const std::uint8_t* out,
                                             std::ptrdiff_t& lastHashed, std::ptrdiff_t to)
{
    std::ptrdiff_t x = lastHashed + 1;
    for (; x + 5 <= to; x += 6) {
        const std::uint64_t v = load64(out + x);
        offsets[slotOf(std::uint32_t(v))] = std::int32_t(x);
        offsets[slotOf(std::uint32_t(v >> 8))] = std::int32_t(x + 1);
        offsets[slotOf(std::uint32_t(v >> 16))] = std::int32_t(x + 2);
        offsets[slotOf(std::uint32_t(v >> 24))] = std::int32_t(x + 3);
        offsets[slotOf(std::uint32_t(v >> 32))] = std::int32_t(x + 4);
        offsets[slotOf(std::uint32_t(v >> 40))] = std::int32_t(x + 5);
    }
    for (; x <= to; ++x)
        offsets[slotOf(load24(out + x))] = std::int32_t(x);
    if (lastHashed < to)
        lastHashed = to;
}

// The source of a match at d.  Before its slot is read, every item start up
// to d - 3 is entered in the table (positions inside matches never are); the
// caller enters d - 2 ... d once the match is copied.  Entering literal
// positions here rather than one by one changes nothing, since slots are only
// read by matches.
[[gnu::always_inline]] inline std::size_t matchSource(Slots& offsets, const std::uint8_t* out,
                                                      std::ptrdiff_t& lastHashed, std::size_t d,
                                                      std::uint32_t w)
{
    enterUpTo(offsets, out, lastHashed, std::ptrdiff_t(d) - 3);
    const std::int32_t slot = offsets[w >> 4];
    if (slot == unsetSlot)
        emptySlot(d);
    return std::size_t(slot);
}

} // namespace

std::size_t decompress(std::span<const std::uint8_t> stream, std::span<std::uint8_t> dst)
{
    const std::size_t n = decompressedSize(stream);
    if (dst.size() != n)
        throw std::invalid_argument("SynLZ destination does not have the stored length");
    if (n == 0)
        return 0;

    Slots offsets;
    offsets.fill(unsetSlot);
    const std::uint8_t* ip = stream.data() + readHeader(stream).size;
    const std::uint8_t* const iend = stream.data() + stream.size();
    std::uint8_t* const out = dst.data();
    std::size_t d = 0;              // next output position
    std::ptrdiff_t lastHashed = -1; // last position entered in the table

    // Far from both ends no item of a group can run out of input or output,
    // so only the slots need checking.  Literal runs are copied 32 bytes at a
    // time and matches 8 at a time; the bytes written beyond an item's end
    // are overwritten by the next items before anything reads them.
    constexpr std::ptrdiff_t fastInput = 3 * itemsPerGroup + itemsPerGroup + 1;
    constexpr std::size_t fastOutput = longestMatch * itemsPerGroup + itemsPerGroup + 8;

    for (;;) {
        if (iend - ip < 4)
            corrupt("it ends inside a control word");
        const std::uint32_t control = load32(ip);
        ip += 4;
        if (ip == iend)
            break;

        if (iend - ip >= fastInput && n - d >= fastOutput) {
            std::uint64_t pending = control; // bit 0: the next item
            std::size_t left = itemsPerGroup;
            for (;;) {
                const std::size_t run =
                    pending == 0 ? left : std::size_t(std::countr_zero(pending));
                std::memcpy(out + d, ip, itemsPerGroup);
                ip += run;
                d += run;
                left -= run;
                if (left == 0)
                    break;
                const std::uint32_t w = load16(ip);
                const std::size_t shortLength = w & 15;
                const std::size_t m = shortLength != 0 ? shortLength + 2 : std::size_t(ip[2]) + 18;
                ip += shortLength != 0 ? 2 : 3;
                const std::size_t s = matchSource(offsets, out, lastHashed, d, w);
                std::uint8_t* op = out + d;
                const std::uint8_t* sp = out + s;
                const std::size_t distance = d - s;
                if (distance >= 8) {
                    std::memcpy(op, sp, 8);
                    for (std::size_t i = 8; i < m; i += 8)
                        std::memcpy(op + i, sp + i, 8);
                } else if (distance == 1) {
                    std::memset(op, *sp, m);
                } else {
                    for (std::size_t i = 0; i < m; ++i)
                        op[i] = sp[i];
                }
                if (lastHashed == std::ptrdiff_t(d) - 3) {
                    // The usual case: d - 2, d - 1 and d from one word.
                    const std::uint64_t v = load64(out + d - 2);
                    offsets[slotOf(std::uint32_t(v))] = std::int32_t(d - 2);
                    offsets[slotOf(std::uint32_t(v >> 8))] = std::int32_t(d - 1);
                    offsets[slotOf(std::uint32_t(v >> 16))] = std::int32_t(d);
                } else {
                    enterUpTo(offsets, out, lastHashed, std::ptrdiff_t(d));
                }
                lastHashed = std::ptrdiff_t(d + m) - 1;
                d += m;
                pending >>= run + 1;
                if (--left == 0)
                    break;
            }
            continue;
        }

        // Near an end: every item checked, and the stream may end after any.
        bool ended = false;
        for (std::uint32_t bit = 1; bit != 0 && !ended; bit <<= 1) {
            if ((control & bit) == 0) {
                if (d >= n)
                    pastEnd(d, n);
                out[d++] = *ip++;
            } else {
                if (iend - ip < 2)
                    corrupt("it ends inside a match");
                const std::uint32_t w = load16(ip);
                ip += 2;
                std::size_t m = w & 15;
                if (m == 0) {
                    if (ip == iend)
                        corrupt("it ends inside a match");
                    m = std::size_t(*ip++) + 18;
                } else {
                    m += 2;
                }
                const std::size_t s = matchSource(offsets, out, lastHashed, d, w);
                if (m > n - d)
                    pastEnd(d, n);
                for (std::size_t i = 0; i < m; ++i)
                    out[d + i] = out[s + i];
                enterUpTo(offsets, out, lastHashed, std::ptrdiff_t(d));
                lastHashed = std::ptrdiff_t(d + m) - 1;
                d += m;
            }
            ended = ip == iend;
        }
        if (ended)
            break;
    }
    if (d != n)
        corrupt("it ends after " + std::to_string(d) + " of its " + std::to_string(n) + " bytes");
    return n;
}

} // namespace snv::SynLZ
