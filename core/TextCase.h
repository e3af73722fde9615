#pragma once

#include <string>
#include <string_view>

namespace snv {

// ASCII case folding; every file key, section and enumeration name the program
// compares is ASCII.
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// Removes leading and trailing blanks and control characters (<= ' ').
std::string_view trimmed(std::string_view text);

} // namespace snv
