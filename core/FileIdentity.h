#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace snv {

// What tells one state of a file from another: the file itself (device and
// inode), its size and the time it was last written, to the nanosecond.  A
// file replaced or written since has another identity.
struct TFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const TFileIdentity&) const = default;
};

// The identity of an open file, or of a file by name; none when it cannot
// be asked.
std::optional<TFileIdentity> fileIdentityOf(int fd);
std::optional<TFileIdentity> fileIdentityOf(const std::string& fileName);

} // namespace snv
