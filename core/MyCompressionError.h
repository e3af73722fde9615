#pragma once

#include <stdexcept>

namespace snv {

// Compressed data that cannot be decoded: text that is not Base64, a SynLZ
// stream that is truncated or corrupt, or a stored length that does not fit
// the array it should fill.
class ECompressedDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace snv
