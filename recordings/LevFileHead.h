#pragma once

#include <cstddef>
#include <string>

namespace snv {

// The part of a level file before its levels: the header, the embedded
// calibration and the tags, which a writer puts first.  Only that part is
// read, in blocks, so a week of levels (or a gigabyte that is no level file
// at all) costs no more than its head.
struct TLevFileHead {
    std::string text;          // up to, not including, "<levels"
    bool reachedLevels = false; // the levels start after text
    bool tooLarge = false;      // the head runs past maxLevFileHeadBytes; text is cut there
};

// A head is the header and the tags of one file: tens of megabytes hold
// hundreds of thousands of tags.
inline constexpr std::size_t maxLevFileHeadBytes = std::size_t(64) << 20;

// Reads the head of a level file.  A file whose first block holds no "<lvx"
// is no level file: that block alone is read.  Throws EFileError when the
// file cannot be opened or read (also for a name that is no regular file).
TLevFileHead readLevFileHead(const std::string& fileName);

} // namespace snv
