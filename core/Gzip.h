#pragma once

#include <string>
#include <string_view>

namespace snv {

// bytes as a gzip stream (RFC 1952), as gzip -9 would write them.  Throws
// std::runtime_error when zlib fails.
std::string gzipBytes(std::string_view bytes);

} // namespace snv
