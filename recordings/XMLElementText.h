#pragma once

#include <string>
#include <string_view>

namespace snv {

// The element form of level and calibration files: "<tag>value</tag>" with
// '&', '<' and '>' in the value escaped (in that order), NUL characters
// left out, nothing else changed, and no blanks between elements.
std::string xmlEscaped(std::string_view value);
void appendElement(std::string& out, std::string_view tag, std::string_view value);
// For values that need no escaping (numbers, Base64).
void appendPlainElement(std::string& out, std::string_view tag, std::string_view value);

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or values above U+10FFFF.
bool isValidUtf8(std::string_view text);

} // namespace snv
