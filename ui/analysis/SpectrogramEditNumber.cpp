/*
 * Parses a limit edit's text by trimming blanks, dropping one leading '+', turning the locale's
 * decimal separator into '.', and rejecting any other non-digit except '-'. The rest must parse
 * completely with std::from_chars and be finite; for example, " -3,5 " with ',' gives -3.5.
 */
#include "ui/analysis/SpectrogramEditNumber.h"

#include <charconv>
#include <cmath>

namespace snv {

std::optional<double> spectrogramEditNumber(const std::string& text, char decimalSeparator)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    std::string s = text.substr(first, last - first + 1);
    // std::from_chars rejects a leading '+', so it is removed here; "+-1" still fails in the parse
    // below.
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    for (char& c : s) {
        if (c == decimalSeparator)
            c = '.';
        else if (!(c >= '0' && c <= '9') && c != '-')
            return std::nullopt; // also a '.' where the locale separates with ','
    }
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace snv
