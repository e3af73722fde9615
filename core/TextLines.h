#pragma once

namespace snv {

// The line end of the program's text exports, as the spreadsheets that read
// them expect.
inline constexpr const char* crlf = "\r\n";

} // namespace snv
