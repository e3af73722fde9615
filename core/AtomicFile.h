#pragma once

#include <string>
#include <string_view>

namespace snv {

// Replaces the file's content with bytes: they are written to a temporary
// file in the same folder, flushed, and renamed over the target, so a failure
// at any point leaves the previous file as it was.  Throws EFileError.
void writeFileAtomically(const std::string& fileName, std::string_view bytes);

// The whole file as bytes.  Throws EFileError when it cannot be opened or read.
std::string readFileBytes(const std::string& fileName);

} // namespace snv
