#include "core/MyCompression.h"

#include "core/Base64.h"
#include "core/MyCompressionError.h"
#include "core/SynLZ.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>

namespace snv {

namespace {

// The SynLZ stream of a whole array's bytes, in a buffer of compressBound
// bytes of which the first `size` are used.
struct Compressed {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size = 0;

    std::span<const std::uint8_t> bytes() const { return {buffer.get(), size}; }
};

Compressed compressBytes(std::span<const std::uint8_t> bytes)
{
    const std::size_t bound = SynLZ::compressBound(bytes.size());
    Compressed c{std::make_unique_for_overwrite<std::uint8_t[]>(bound), 0};
    c.size = SynLZ::compress(bytes, {c.buffer.get(), bound});
    return c;
}

template <class T>
std::vector<T> decompressArray(std::span<const std::uint8_t> stream, const char* elementName)
{
    const std::size_t n = SynLZ::decompressedSize(stream);
    if (n % sizeof(T) != 0)
        throw ECompressedDataError("Corrupt compressed array: its length of " + std::to_string(n)
                                   + " bytes is not a whole number of " + elementName);
    std::vector<T> values(n / sizeof(T));
    SynLZ::decompress(stream, {reinterpret_cast<std::uint8_t*>(values.data()), n});
    return values;
}

} // namespace

std::string TMyCompression::compressTDoubleDynArrayToBase64(std::span<const double> values)
{
    if (values.empty())
        return {};
    const auto bytes = std::as_bytes(values);
    const Compressed c = compressBytes(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return base64Encode(c.bytes());
}

std::vector<double> TMyCompression::decompressTDoubleDynArrayFromBase64(std::string_view text)
{
    const std::vector<std::uint8_t> stream = base64Decode(text);
    if (stream.empty())
        return {};
    return decompressArray<double>(stream, "doubles");
}

void TMyCompression::decompressDoublesInto(std::string_view text, std::vector<double>& values,
                                           std::vector<std::uint8_t>& bytes)
{
    base64DecodeInto(text, bytes);
    values.clear();
    if (bytes.empty())
        return;
    const std::size_t n = SynLZ::decompressedSize(bytes);
    if (n % sizeof(double) != 0)
        throw ECompressedDataError("Corrupt compressed array: its length of " + std::to_string(n) +
                                   " bytes is not a whole number of doubles");
    values.resize(n / sizeof(double));
    SynLZ::decompress(bytes, {reinterpret_cast<std::uint8_t*>(values.data()), n});
}

std::size_t TMyCompression::storedDoubleCount(std::string_view text)
{
    // Eight characters hold six bytes, more than the longest length header.
    constexpr std::size_t headChars = 8;
    std::string head;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        head.push_back(c);
        if (head.size() == headChars)
            break;
    }
    if (head.empty())
        return 0;
    head.resize(head.size() / 4 * 4);
    const std::size_t bytes = SynLZ::storedLength(base64Decode(head));
    if (bytes % sizeof(double) != 0)
        throw ECompressedDataError("Corrupt compressed array: its length of " + std::to_string(bytes)
                                   + " bytes is not a whole number of doubles");
    return bytes / sizeof(double);
}

std::vector<std::uint8_t> TMyCompression::compressTSingleDynArrayToBytes(std::span<const float> values)
{
    if (values.empty())
        return {};
    const auto bytes = std::as_bytes(values);
    const Compressed c = compressBytes(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    const auto used = c.bytes();
    return {used.begin(), used.end()};
}

std::vector<float> TMyCompression::decompressTSingleDynArrayFromTBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    return decompressArray<float>(bytes, "singles");
}

std::vector<float> TMyCompression::decompressTSingleDynArrayFromTBytesUsingZLib(
    std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw ECompressedDataError("zlib could not be initialised");
    std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&z, &inflateEnd);

    constexpr std::size_t block = 1 << 20;
    std::vector<std::uint8_t> out;
    const std::uint8_t* next = bytes.data();
    std::size_t left = bytes.size();
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (left == 0)
                throw ECompressedDataError("Corrupt zlib data: it ends before its end marker");
            const auto chunk = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
            z.next_in = const_cast<Bytef*>(next);
            z.avail_in = chunk;
            next += chunk;
            left -= chunk;
        }
        const std::size_t used = out.size();
        out.resize(used + block);
        z.next_out = out.data() + used;
        z.avail_out = static_cast<uInt>(block);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(used + block - z.avail_out);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            throw ECompressedDataError(std::string("Corrupt zlib data: ")
                                       + (z.msg != nullptr ? z.msg : "inflate failed"));
    }
    if (out.size() % sizeof(float) != 0)
        throw ECompressedDataError("Corrupt compressed array: its length of "
                                   + std::to_string(out.size())
                                   + " bytes is not a whole number of singles");
    std::vector<float> values(out.size() / sizeof(float));
    std::memcpy(values.data(), out.data(), out.size());
    return values;
}

} // namespace snv
