#pragma once

#include <optional>
#include <string>

namespace snv {

// A number typed in one of the spectrogram's limit edits, in the user's
// locale: digits with the locale's decimal separator, an optional sign and
// surrounding blanks.  None for anything else (the edit counts as empty).
std::optional<double> spectrogramEditNumber(const std::string& text, char decimalSeparator);

} // namespace snv
