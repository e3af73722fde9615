#pragma once

#include <string>

namespace snv {

// The user's locale as far as the program's texts need it: the separators and
// the date and time patterns of text exports, clipboard tables and labels.
// Patterns use the letters yyyy, mm, dd, hh, nn (minutes), ss and zzz.
struct TFormatSettings {
    char decimalSeparator = '.';
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDatePattern = "yyyy/mm/dd";
    std::string longTimePattern = "hh:nn:ss";

    // Neutral settings: '.', '/', ':' whatever the user's locale.
    static TFormatSettings invariant() { return {}; }

    bool operator==(const TFormatSettings&) const = default;
};

} // namespace snv
