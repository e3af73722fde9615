#pragma once

#include "core/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace snv {

// Date-times in level files: "yyyy/mm/dd hh:nn:ss" with '/' and ':' whatever
// the user's locale, followed by ".zzz" when the time is not a whole second.
std::string formatFileDateTime(TDateTime t);

// Reads y/m/d, optionally followed by blanks and h:n, h:n:s or h:n:s.zzz;
// surrounding blanks are ignored.  None for any other text or a date or time
// that does not exist.
std::optional<TDateTime> parseFileDateTime(std::string_view text);

} // namespace snv
