#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snv {

// The program's working medium: selects band tables, built-in weightings and
// the names of level statistics.  Stored in files by its name.
enum class TMedium { Water = 0, Air = 1 };

std::string mediumName(TMedium medium);

// Case-insensitive; nullopt for any other text.
std::optional<TMedium> mediumFromName(std::string_view name);

} // namespace snv
