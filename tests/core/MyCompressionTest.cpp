#include "core/Base64.h"
#include "core/MyCompression.h"
#include "core/MyCompressionError.h"
#include "core/SynLZ.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace snv;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint64_t> bitsOf(const std::vector<double>& values)
{
    std::vector<std::uint64_t> bits(values.size());
    if (!values.empty())
        std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
    return bits;
}

double fromBits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string base64OfStream(const Bytes& data)
{
    Bytes stream(SynLZ::compressBound(data.size()));
    stream.resize(SynLZ::compress(data, stream));
    return base64Encode(stream);
}

} // namespace

TEST(MyCompression, WorkedTexts)
{
    EXPECT_EQ(TMyCompression::compressTDoubleDynArrayToBase64({}), "");
    EXPECT_TRUE(TMyCompression::decompressTDoubleDynArrayFromBase64("").empty());

    const std::vector<double> one{1.5};
    EXPECT_EQ(TMyCompression::compressTDoubleDynArrayToBase64(one), "CAAAAAAAAAAAAAAA+D8=");
    EXPECT_EQ(TMyCompression::decompressTDoubleDynArrayFromBase64("CAAAAAAAAAAAAAAA+D8="), one);

    // Four zeros: 20 00, a zero control word, 32 zero bytes, a zero control word.
    const std::vector<double> zeros(4, 0.0);
    const std::string zerosText = TMyCompression::compressTDoubleDynArrayToBase64(zeros);
    Bytes expected{0x20, 0x00};
    expected.resize(42, 0);
    EXPECT_EQ(base64Decode(zerosText), expected);

    // 4096 doubles need the four-byte length header.
    const std::vector<double> many(4096, 2.0);
    const Bytes manyStream = base64Decode(TMyCompression::compressTDoubleDynArrayToBase64(many));
    EXPECT_EQ(Bytes(manyStream.begin(), manyStream.begin() + 4), (Bytes{0x00, 0x80, 0x01, 0x00}));
}

TEST(MyCompression, TextIsOneLineOfBase64)
{
    std::vector<double> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 60 + std::sin(double(i)) * 20;
    const std::string text = TMyCompression::compressTDoubleDynArrayToBase64(values);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(text.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
}

TEST(MyCompression, DoublesRoundTripBitForBit)
{
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(0, 2);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    std::vector<std::vector<double>> cases = {
        {0.0},
        {-0.0, inf, -inf, nan, std::numeric_limits<double>::denorm_min(),
         std::numeric_limits<double>::min() / 3, std::numeric_limits<double>::max(),
         std::numeric_limits<double>::lowest()},
        {fromBits(0x7FF0000000000001), fromBits(0xFFF8000000000123), fromBits(0x7FFFFFFFFFFFFFFF)},
        std::vector<double>(30000, nan),
        std::vector<double>(30000, 101.3),
    };
    std::vector<double> ramp(100000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = double(i) * 0.5;
    cases.push_back(ramp);
    std::vector<double> levels(200000);
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = (i / 1000) % 17 == 3 ? nan : 90 + 10 * std::sin(double(i) / 5000) + noise(rng);
    cases.push_back(levels);

    for (const auto& values : cases) {
        SCOPED_TRACE(values.size());
        const std::string text = TMyCompression::compressTDoubleDynArrayToBase64(values);
        EXPECT_EQ(bitsOf(TMyCompression::decompressTDoubleDynArrayFromBase64(text)), bitsOf(values));
    }
}

TEST(MyCompression, SinglesRoundTripAndMatchTheStream)
{
    EXPECT_TRUE(TMyCompression::compressTSingleDynArrayToBytes({}).empty());
    EXPECT_TRUE(TMyCompression::decompressTSingleDynArrayFromTBytes({}).empty());

    const std::vector<float> one{1.5f};
    EXPECT_EQ(TMyCompression::compressTSingleDynArrayToBytes(one),
              (Bytes{0x04, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F}));

    std::vector<float> values(40000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i % 100 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(i % 613) * 0.25f;
    const Bytes stream = TMyCompression::compressTSingleDynArrayToBytes(values);
    const std::vector<float> back = TMyCompression::decompressTSingleDynArrayFromTBytes(stream);
    ASSERT_EQ(back.size(), values.size());
    EXPECT_EQ(std::memcmp(back.data(), values.data(), values.size() * sizeof(float)), 0);
}

TEST(MyCompression, SinglesFromZlib)
{
    std::vector<float> values(300000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(float(i) * 0.01f);
    uLongf size = compressBound(uLong(values.size() * sizeof(float)));
    Bytes deflated(size);
    ASSERT_EQ(compress(deflated.data(), &size, reinterpret_cast<const Bytef*>(values.data()),
                       uLong(values.size() * sizeof(float))),
              Z_OK);
    deflated.resize(size);

    EXPECT_EQ(TMyCompression::decompressTSingleDynArrayFromTBytesUsingZLib(deflated), values);
    EXPECT_TRUE(TMyCompression::decompressTSingleDynArrayFromTBytesUsingZLib({}).empty());

    Bytes cut(deflated.begin(), deflated.begin() + std::ptrdiff_t(deflated.size() / 2));
    EXPECT_THROW(TMyCompression::decompressTSingleDynArrayFromTBytesUsingZLib(cut), ECompressedDataError);
    Bytes garbage(deflated.size(), 0x5A);
    EXPECT_THROW(TMyCompression::decompressTSingleDynArrayFromTBytesUsingZLib(garbage),
                 ECompressedDataError);
    uLongf oddSize = compressBound(7);
    Bytes odd(oddSize);
    ASSERT_EQ(compress(odd.data(), &oddSize, reinterpret_cast<const Bytef*>("1234567"), 7), Z_OK);
    odd.resize(oddSize);
    EXPECT_THROW(TMyCompression::decompressTSingleDynArrayFromTBytesUsingZLib(odd), ECompressedDataError);
}

TEST(MyCompression, CorruptInputIsRefused)
{
    const std::string good = TMyCompression::compressTDoubleDynArrayToBase64(
        std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const Bytes goodStream = base64Decode(good);
    Bytes cutStream(goodStream.begin(), goodStream.end() - 5);
    Bytes badLength = goodStream;
    badLength[0] = std::uint8_t(badLength[0] + 8); // two more doubles than it holds

    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"not Base64", "not base64!"},
        {"Base64 cut", good.substr(0, good.size() - 3)},
        {"stream of 7 bytes", base64OfStream(Bytes{1, 2, 3, 4, 5, 6, 7})},
        {"stream of 12 bytes", base64OfStream(Bytes(12, 9))},
        {"stream cut", base64Encode(cutStream)},
        {"stored length beyond the data", base64Encode(badLength)},
        {"one byte", "AA=="},
        {"huge stored length", base64Encode(Bytes{0xF8, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(TMyCompression::decompressTDoubleDynArrayFromBase64(c.text), ECompressedDataError);
    }

    EXPECT_THROW(TMyCompression::decompressTSingleDynArrayFromTBytes(Bytes{0x06, 0x00, 0, 0, 0, 0, 1, 2,
                                                                           3, 4, 5, 6}),
                 ECompressedDataError);
}

TEST(MyCompression, WrappedTextFromOtherWritersDecodes)
{
    std::vector<double> values(100);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 80.0 + double(i) / 7;
    const std::string text = TMyCompression::compressTDoubleDynArrayToBase64(values);
    std::string wrapped = "\n      ";
    for (std::size_t i = 0; i < text.size(); i += 76)
        wrapped += text.substr(i, 76) + "\r\n";
    EXPECT_EQ(TMyCompression::decompressTDoubleDynArrayFromBase64(wrapped), values);
}
