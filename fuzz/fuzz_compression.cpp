// Decoding of compressed number arrays from untrusted files.  The first byte
// chooses what the rest is: '0' Base64 text of a double array, '1' a raw SynLZ
// stream, '2' plain bytes to compress and decompress again.  Whatever decodes
// must encode and decode back to the same bits.
#include "core/MyCompression.h"
#include "core/MyCompressionError.h"
#include "core/SynLZ.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

using namespace snv;

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

Bytes compressed(std::span<const std::uint8_t> data)
{
    Bytes out(SynLZ::compressBound(data.size()));
    out.resize(SynLZ::compress(data, out));
    return out;
}

Bytes decompressed(std::span<const std::uint8_t> stream)
{
    Bytes out(SynLZ::decompressedSize(stream));
    SynLZ::decompress(stream, out);
    return out;
}

void base64Text(std::string_view text)
{
    std::vector<double> values;
    try {
        values = TMyCompression::decompressTDoubleDynArrayFromBase64(text);
    } catch (const ECompressedDataError&) {
        return;
    }
    const std::vector<double> again = TMyCompression::decompressTDoubleDynArrayFromBase64(
        TMyCompression::compressTDoubleDynArrayToBase64(values));
    check(again.size() == values.size()
          && (values.empty() || std::memcmp(again.data(), values.data(), values.size() * 8) == 0));
}

void rawStream(std::span<const std::uint8_t> stream)
{
    Bytes plain;
    try {
        plain = decompressed(stream);
    } catch (const ECompressedDataError&) {
        return;
    }
    check(decompressed(compressed(plain)) == plain);
    try {
        const std::vector<float> singles = TMyCompression::decompressTSingleDynArrayFromTBytes(stream);
        check(singles.size() * sizeof(float) == plain.size());
    } catch (const ECompressedDataError&) {
        check(plain.size() % sizeof(float) != 0);
    }
}

void roundTrip(std::span<const std::uint8_t> data)
{
    const Bytes stream = compressed(data);
    check(stream.size() <= SynLZ::compressBound(data.size()));
    const Bytes back = decompressed(stream);
    check(back.size() == data.size() && std::equal(back.begin(), back.end(), data.begin()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        base64Text({reinterpret_cast<const char*>(rest.data()), rest.size()});
        break;
    case 1:
        rawStream(rest);
        break;
    default:
        roundTrip(rest);
        break;
    }
    return 0;
}
