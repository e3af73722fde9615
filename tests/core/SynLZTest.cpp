/*
 * Tests the SynLZ byte compressor. Hand-worked streams are checked in both directions, and the
 * length header is checked on either side of 32768. Generated inputs must compress to exactly what
 * referenceCompress produces, fit compressBound and decompress back. The helpers compressed and
 * decompressed size their output from compressBound and decompressedSize, so every test also
 * exercises those calls. Damaged streams must raise ECompressedDataError, and wrongly sized
 * buffers must raise std::invalid_argument.
 */
#include "core/MyCompressionError.h"
#include "core/SynLZ.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace snv;

namespace {

using synLZBytes = std::vector<std::uint8_t>;

// Lets tests write streams as hex and character literals; each int is narrowed to uint8_t.
synLZBytes synLZBytesOf(std::initializer_list<int> values)
{
    synLZBytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

synLZBytes synLZBytesOf(const std::string& text) { return synLZBytes(text.begin(), text.end()); }

// Allocates the worst case from compressBound, then shrinks to the count compress returns, so the
// result can equal an exact expected stream.
synLZBytes compressed(const synLZBytes& data)
{
    synLZBytes out(SynLZ::compressBound(data.size()));
    out.resize(SynLZ::compress(data, out));
    return out;
}

// Sizes the output from the stream's header. A decompress that fills fewer bytes than the header
// claims fails the EXPECT_EQ, though the vector returned keeps the header's size.
synLZBytes decompressed(const synLZBytes& stream)
{
    synLZBytes out(SynLZ::decompressedSize(stream));
    EXPECT_EQ(SynLZ::decompress(stream, out), out.size());
    return out;
}

// The compressor written out step by step as the format describes it, with
// no shortcuts, to check the real one byte for byte.
synLZBytes referenceCompress(const synLZBytes& src)
{
    const std::size_t n = src.size();
    synLZBytes out;
    auto put16 = [&](std::uint32_t v) {
        out.push_back(std::uint8_t(v & 0xFF));
        out.push_back(std::uint8_t(v >> 8 & 0xFF));
    };
    // Lengths below 32768 take one little-endian 16-bit word. Larger ones store the low 15 bits
    // with the top bit set, then n >> 15 in a second word, so 32768 gives 00 80 01 00.
    if (n < 32768) {
        put16(std::uint32_t(n));
    } else {
        put16((std::uint32_t(n) & 32767) | 32768);
        put16(std::uint32_t(n >> 15));
    }
    // An empty input is the header alone, 00 00, with no control word.
    if (n == 0)
        return out;

    // There are 4096 hash slots, each holding the last position seen with that hash (-1 for none),
    // and a cache of the four bytes read there. Match words name a slot, not a distance.
    std::vector<long> slot(4096, -1);
    std::vector<std::uint32_t> cache(4096, 0);
    // Each control word is four bytes reserved before the 32 items it describes; bit k set marks
    // item k as a match, clear as a literal.
    std::size_t controlAt = out.size();
    out.insert(out.end(), 4, 0);
    int k = 0;
    // After the 32nd item a fresh control word is reserved at once, even if no item follows, which
    // is why 32 zero bytes give a 42-byte stream.
    auto afterItem = [&] {
        if (k == 31) {
            controlAt = out.size();
            out.insert(out.end(), 4, 0);
            k = 0;
        } else {
            ++k;
        }
    };
    auto setBit = [&] { out[controlAt + std::size_t(k) / 8] |= std::uint8_t(1u << (k % 8)); };

    long p = 0;
    // Matching stops 11 bytes before the end; the tail loop writes the rest as literals.
    const long last = long(n) - 11;
    while (p <= last) {
        const std::uint32_t v = std::uint32_t(src[p]) | std::uint32_t(src[p + 1]) << 8
                              | std::uint32_t(src[p + 2]) << 16 | std::uint32_t(src[p + 3]) << 24;
        // The hash folds bits 12-23 onto bits 0-11, so it depends only on the first three bytes;
        // 'abcd' and 'abca' both give 0x457.
        const std::uint32_t h = ((v >> 12) ^ v) & 4095;
        const long o = slot[h];
        // The slot is overwritten at every position visited, so in a run of one byte value the
        // stored position is always one back and never reaches distance 3.
        slot[h] = p;
        const std::uint32_t c = cache[h];
        cache[h] = v;
        // Equal hashes do not imply equal bytes, so the cached low three bytes must also agree,
        // the slot must be filled and the distance must be at least 3.
        if (((v ^ c) & 0xFFFFFF) != 0 || o < 0 || p - o < 3) {
            out.push_back(src[p]);
            p = p + 1;
        } else {
            setBit();
            // The three bytes from p are known equal and t = 1 already counts the byte at s, so
            // the match covers t + 2 bytes.
            const long s = p + 2;
            const long q = o + 2;
            // limit leaves at least one byte after the match and caps t at 271 so t - 16 fits a
            // byte, making 273 bytes the longest match. In 'abc x5', s = 5 and limit = 15 - 5 - 1
            // = 9, so t = 9 and 11 bytes are covered.
            const long limit = std::min(long(n) - s - 1, 271L);
            long t = 1;
            while (src[q + t] == src[s + t] && t < limit)
                t = t + 1;
            p = s + t;
            // Short matches put t in the low nibble beside the slot. Since t is at least 1, a zero
            // nibble marks the long form with an extra byte t - 16; t = 29 at slot 0x457 gives 70
            // 45 0D.
            if (t <= 15) {
                put16(std::uint32_t(t) | h * 16);
            } else {
                put16(h * 16);
                out.push_back(std::uint8_t(t - 16));
            }
        }
        afterItem();
    }
    // These trailing literals still count toward the current control word and can open a new one.
    while (p < long(n)) {
        out.push_back(src[p]);
        p = p + 1;
        afterItem();
    }
    return out;
}

// Copies the values' object representation, so doubles keep their exact bits, including -0.0 and
// NaN payloads.
template <class T>
synLZBytes rawBytes(const std::vector<T>& values)
{
    synLZBytes out(values.size() * sizeof(T));
    // memcpy needs valid pointers even for zero bytes, and data() of an empty vector may be null.
    if (!out.empty())
        std::memcpy(out.data(), values.data(), out.size());
    return out;
}

// Builds doubles from bit patterns with memcpy, so each NaN payload reaches the data unchanged.
std::vector<double> doublesOf(std::initializer_list<std::uint64_t> bits)
{
    std::vector<double> out;
    for (auto b : bits) {
        double d;
        std::memcpy(&d, &b, sizeof d);
        out.push_back(d);
    }
    return out;
}

} // namespace

TEST(SynLZ, WorkedStreams)
{
    struct Case {
        const char* name;
        synLZBytes input;
        synLZBytes stream;
    };
    const synLZBytes zeros32(32, 0);
    // Header 0x20 (32 bytes) and an all-zero control word, then 32 literal zeros, then the empty
    // control word reserved after the 32nd item.
    synLZBytes fourZerosStream = synLZBytesOf({0x20, 0x00, 0, 0, 0, 0});
    fourZerosStream.insert(fourZerosStream.end(), 32, 0);
    fourZerosStream.insert(fourZerosStream.end(), 4, 0);

    const Case cases[] = {
        {"empty", {}, synLZBytesOf({0x00, 0x00})},
        // One double 1.5: fewer than 11 bytes, so literals only.
        {"double 1.5", rawBytes(std::vector<double>{1.5}),
         synLZBytesOf({0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
        // A run at distance 1 never matches: 32 literals, then a fresh
        // control word after the 32nd item.
        {"four zero doubles", zeros32, fourZerosStream},
        // Six literals, a 17-byte match from slot 457h six bytes back, one literal.
        {"abcdef x4", synLZBytesOf("abcdefabcdefabcdefabcdef"),
         synLZBytesOf({0x18, 0x00, 0x40, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 0x7F, 0x45, 'f'})},
        // A match overlapping its own output (distance 3, 11 bytes).
        {"abc x5", synLZBytesOf("abcabcabcabcabc"),
         synLZBytesOf({0x0F, 0x00, 0x08, 0, 0, 0, 'a', 'b', 'c', 0x79, 0x45, 'c'})},
        // A long match: 31 bytes, written as 70 45 and the extra byte 31 - 18.
        {"abcdefgh x5", synLZBytesOf("abcdefghabcdefghabcdefghabcdefghabcdefgh"),
         synLZBytesOf({0x28, 0x00, 0x00, 0x01, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x70, 0x45,
                  0x0D, 'h'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compressed(c.input), c.stream);
        EXPECT_EQ(decompressed(c.stream), c.input);
    }
    EXPECT_EQ(fourZerosStream.size(), 42u);
}

TEST(SynLZ, LengthHeaderSwitchesToFourBytesAt32768)
{
    const synLZBytes below(32767, 7);
    // 4096 doubles are exactly 32768 bytes, the smallest size that needs the four-byte header.
    const synLZBytes at(4096 * sizeof(double), 0);
    const synLZBytes large(0x12345, 1);
    auto header = [](const synLZBytes& data, std::size_t size) {
        const synLZBytes stream = compressed(data);
        return synLZBytes(stream.begin(), stream.begin() + std::ptrdiff_t(size));
    };
    EXPECT_EQ(header(below, 2), synLZBytesOf({0xFF, 0x7F}));
    EXPECT_EQ(header(at, 4), synLZBytesOf({0x00, 0x80, 0x01, 0x00}));
    // 0x12345 = 0x2345 | 0x8000, then 0x12345 >> 15 = 2.
    EXPECT_EQ(header(large, 4), synLZBytesOf({0x45, 0xA3, 0x02, 0x00}));
    // The four-byte header must read back to the full length.
    EXPECT_EQ(SynLZ::decompressedSize(compressed(large)), 0x12345u);
}

TEST(SynLZ, MatchesTheReferenceAndRoundTrips)
{
    // A fixed seed keeps the generated inputs, and so any failure, reproducible.
    std::mt19937_64 rng(20240611);
    auto randomBytes = [&](std::size_t n, int alphabet) {
        synLZBytes out(n);
        for (auto& b : out)
            b = std::uint8_t(rng() % unsigned(alphabet));
        return out;
    };
    auto levelSeries = [&](std::size_t n) {
        std::normal_distribution<double> noise(0, 1.5);
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = (i % 997 < 20) ? std::numeric_limits<double>::quiet_NaN()
                                  : 95 + 8 * std::sin(double(i) / 3000) + noise(rng);
        return rawBytes(v);
    };
    auto quantisedSeries = [&](std::size_t n) {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = std::round(100 + 5 * std::sin(double(i) / 50)) / 10;
        return rawBytes(v);
    };
    auto ramp = [](std::size_t n) {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = double(i);
        return rawBytes(v);
    };
    auto periodic = [](std::size_t n, std::size_t period) {
        synLZBytes out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::uint8_t((i % period) * 37 + 11);
        return out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double denormal = std::numeric_limits<double>::denorm_min();

    struct Case {
        const char* name;
        synLZBytes data;
    };
    std::vector<Case> cases = {
        {"one double", rawBytes(std::vector<double>{-0.0})},
        {"ten bytes", randomBytes(10, 256)},
        {"eleven bytes", synLZBytesOf("aaaaaaaaaaa")},
        {"special values",
         rawBytes(std::vector<double>{inf, -inf, denormal, -denormal, 0.0, -0.0, inf, -inf, denormal})},
        {"NaN payloads",
         rawBytes(doublesOf({0x7FF8000000000001, 0xFFF8000000000000, 0x7FF0000000000001,
                             0x7FF8DEADBEEF0001, 0x7FF8000000000001, 0xFFFFFFFFFFFFFFFF}))},
        {"long constant run", synLZBytes(100000, 0xAB)},
        {"constant doubles", rawBytes(std::vector<double>(20000, 97.25))},
        {"ramp", ramp(50000)},
        {"quantised levels", quantisedSeries(40000)},
        {"noisy levels with NaN gaps", levelSeries(30000)},
        {"random bytes", randomBytes(70000, 256)},
        {"four-letter alphabet", randomBytes(70000, 4)},
        {"two-letter alphabet", randomBytes(5000, 2)},
        {"period 300 (beyond the longest match)", periodic(20000, 300)},
        {"period 5000 (slot reuse)", periodic(60000, 5000)},
        {"around 32768", randomBytes(32768 + 3, 3)},
    };
    // Lengths 0 to 79 cover inputs below, at and just past the 11-byte matching threshold; odd
    // lengths use a three-letter alphabet so short matches occur.
    for (std::size_t n = 0; n < 80; ++n)
        cases.push_back({"short", randomBytes(n, n % 2 ? 3 : 256)});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.data.size()) + " bytes");
        const synLZBytes stream = compressed(c.data);
        // compressed gives compress a compressBound-sized buffer, and the stream written must also
        // fit within it.
        EXPECT_LE(stream.size(), SynLZ::compressBound(c.data.size()));
        EXPECT_EQ(stream, referenceCompress(c.data));
        EXPECT_EQ(decompressed(stream), c.data);
    }
}

TEST(SynLZ, CorruptStreamsAreRefused)
{
    struct Case {
        const char* name;
        synLZBytes stream;
    };
    // The worked 'abc x5' stream, altered below to build the damaged cases.
    const synLZBytes abc = synLZBytesOf({0x0F, 0x00, 0x08, 0, 0, 0, 'a', 'b', 'c', 0x79, 0x45, 'c'});
    synLZBytes fourZeros = compressed(synLZBytes(32, 0));
    // Drops two bytes of the trailing empty control word; the stream must be refused even though
    // no item follows that word.
    synLZBytes controlCut(fourZeros.begin(), fourZeros.end() - 2);
    synLZBytes longer = abc;
    longer[0] = 0x10; // claims 16 bytes, holds 15
    synLZBytes shorter = abc;
    shorter[0] = 0x0C; // claims 12 bytes, the match runs to 14
    synLZBytes trailing = compressed(synLZBytes(8, 1));
    trailing.push_back(0x55);
    synLZBytes emptySlot = abc;
    emptySlot[2] = 0x01; // the first item becomes a match: no slot is set yet

    const Case cases[] = {
        {"no bytes", {}},
        {"one byte", synLZBytesOf({0x08})},
        {"long header cut", synLZBytesOf({0x00, 0x80, 0x01})},
        {"header alone", synLZBytesOf({0x08, 0x00})},
        {"control word alone", synLZBytesOf({0x08, 0x00, 0, 0, 0, 0})},
        {"control word cut", controlCut},
        {"literals cut", synLZBytesOf({0x08, 0x00, 0, 0, 0, 0, 1, 2, 3, 4})},
        {"more literals than stored", synLZBytesOf({0x02, 0x00, 0, 0, 0, 0, 1, 2, 3})},
        {"trailing byte", trailing},
        {"stored length too long", longer},
        {"match past stored length", shorter},
        {"match to an empty slot", emptySlot},
        {"match word cut", synLZBytes(abc.begin(), abc.begin() + 10)},
        {"long match without its extra byte",
         synLZBytesOf({0x28, 0x00, 0x00, 0x01, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x70, 0x45})},
        {"length no stream this size can hold", synLZBytesOf({0x00, 0x80, 0xFF, 0xFF, 0, 0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exception may come from decompressedSize as well as from decompress, since both run
        // in the checked block. One such case is a nine-byte stream whose header claims 0xFFFF <<
        // 15 bytes.
        EXPECT_THROW(
            {
                synLZBytes out(SynLZ::decompressedSize(c.stream));
                SynLZ::decompress(c.stream, out);
            },
            ECompressedDataError);
    }
}

TEST(SynLZ, RefusesMisusedBuffers)
{
    const synLZBytes data(100, 3);
    // A buffer one byte below compressBound is refused, even though 100 equal bytes compress far
    // smaller.
    synLZBytes small(SynLZ::compressBound(data.size()) - 1);
    EXPECT_THROW(SynLZ::compress(data, small), std::invalid_argument);
    const synLZBytes stream = compressed(data);
    // A 99-byte output for a stream whose header says 100 bytes is refused.
    synLZBytes wrong(99);
    EXPECT_THROW(SynLZ::decompress(stream, wrong), std::invalid_argument);
}
