#pragma once

#include <stdexcept>
#include <string>

namespace snv {

// Text that is not a number, or a date that does not exist.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be created, opened, read or written.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace snv
