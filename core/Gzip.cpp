#include "core/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace snv {

std::string gzipBytes(std::string_view bytes)
{
    z_stream zs{};
    // 15 window bits + 16: a gzip header and trailer instead of zlib's.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: cannot set up the compression");
    std::string out;
    char buffer[1 << 16];
    std::size_t offset = 0;
    int status = Z_OK;
    do {
        // zlib counts in 32-bit units: feed large inputs piece by piece.
        const std::size_t piece = std::min<std::size_t>(bytes.size() - offset, 1u << 30);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
        zs.avail_in = static_cast<uInt>(piece);
        offset += piece;
        const int flush = offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            status = deflate(&zs, flush);
            if (status == Z_STREAM_ERROR) {
                deflateEnd(&zs);
                throw std::runtime_error("gzip: compression failed");
            }
            out.append(buffer, sizeof buffer - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (status != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

} // namespace snv
