#include "core/Base64.h"
#include "core/MyCompressionError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace snv;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

} // namespace

TEST(Base64, EncodesTheStandardVectors)
{
    // RFC 4648, section 10, and the two characters beyond the letters and digits.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}, {std::string("\x00\x10\x83", 3), "ABCD"},
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(base64Encode(bytesOf(plain)), encoded);
        EXPECT_EQ(base64Decode(encoded), bytesOf(plain));
        EXPECT_EQ(base64EncodedLength(plain.size()), encoded.size());
    }
}

TEST(Base64, RoundTripsEveryByteAtEveryOffset)
{
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[std::size_t(i)] = std::uint8_t(i);
    for (std::size_t start = 0; start < 3; ++start) {
        const std::vector<std::uint8_t> part(all.begin() + std::ptrdiff_t(start), all.end());
        EXPECT_EQ(base64Decode(base64Encode(part)), part);
    }
    // Every length up to a few blocks, so that each padding meets each block size.
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::vector<std::uint8_t> part(all.begin(), all.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(base64Decode(base64Encode(part)), part) << length;
    }
}

TEST(Base64, SkipsLineBreaksAndBlanks)
{
    const std::vector<std::uint8_t> expected = bytesOf("foobar and more");
    const std::string cases[] = {
        "Zm9vYmFyIGFuZCBtb3Jl",
        "  Zm9vYmFy\r\nIGFuZCBt\r\nb3Jl\r\n",
        "\n\tZm9v YmFy IGFu ZCBt b3Jl\n\t",
        "Zm9vYmFyIGFuZCBtb3Jl    ",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base64Decode(text), expected);
    }
    EXPECT_EQ(base64Decode("Zm9v\r\nYg==\r\n"), bytesOf("foob"));
    EXPECT_TRUE(base64Decode(" \r\n\t").empty());
}

TEST(Base64, RefusesMalformedText)
{
    const std::string cases[] = {
        "Zm9vYg",       // padding missing
        "Zm9vY",        // length
        "Zm9vYg=",      // padding short
        "Zm9vYg===",    // padding long
        "Zm9v*mFy",     // outside the alphabet
        "Zm9v-_Fy",     // the URL-safe alphabet
        "Zm=vYmFy",     // padding inside
        "Zg==Zm8=",     // padding before more text
        "====",         // padding alone
        "Zh==",         // bits set after the last byte
        "Zm9=",         // likewise with one '='
        "Zm9v\xC3\xA9" "Fy", // a non-ASCII character
        std::string("Zm9v\0mFy", 8),
        "Zm9v\fYmFy",   // a form feed is not skipped
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(base64Decode(text), ECompressedDataError);
    }
}

TEST(Base64, ErrorNamesTheBadCharacter)
{
    try {
        base64Decode("Zm9v\r\nYm*y");
        FAIL() << "accepted";
    } catch (const ECompressedDataError& e) {
        EXPECT_NE(std::string(e.what()).find("'*' at position 8"), std::string::npos) << e.what();
    }
}

TEST(Base64, LongTextsAreCheckedAtEveryPosition)
{
    std::vector<std::uint8_t> bytes(95);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 53 + 7);
    const std::string text = base64Encode(bytes); // 128 characters, '=' last
    for (std::size_t i = 0; i < text.size(); ++i) {
        SCOPED_TRACE(i);
        std::string bad = text;
        bad[i] = '*';
        EXPECT_THROW(base64Decode(bad), ECompressedDataError);
        bad[i] = '='; // before the last two characters: never padding
        if (i + 2 < text.size()) {
            EXPECT_THROW(base64Decode(bad), ECompressedDataError);
        }
        std::string wrapped = text;
        wrapped.insert(i, "\r\n");
        EXPECT_EQ(base64Decode(wrapped), bytes);
    }
}
