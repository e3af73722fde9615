#include "recordings/FileDateTime.h"

#include "core/TextCase.h"

#include <cctype>
#include <cmath>

namespace snv {

namespace {

// Reads 1 to maxDigits decimal digits at pos.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t maxDigits, int& value)
{
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < maxDigits && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::string formatFileDateTime(TDateTime t)
{
    // A start between whole seconds (a level file made from a selection
    // starting at 12:00:00.3) keeps its milliseconds, or its periods would
    // come back shifted by them; whole seconds are written as they always were.
    const bool wholeSecond = !std::isfinite(t) || decodeDateTime(t).millisecond == 0;
    return formatDateTime(wholeSecond ? "yyyy/mm/dd hh:nn:ss" : "yyyy/mm/dd hh:nn:ss.zzz", t,
                          TFormatSettings::invariant());
}

std::optional<TDateTime> parseFileDateTime(std::string_view text)
{
    const std::string_view s = trimmed(text);
    TDateTimeParts parts;
    std::size_t pos = 0;
    if (!readNumber(s, pos, 4, parts.year) || !expect(s, pos, '/') || !readNumber(s, pos, 2, parts.month) ||
        !expect(s, pos, '/') || !readNumber(s, pos, 2, parts.day))
        return std::nullopt;
    parts.hour = parts.minute = parts.second = parts.millisecond = 0;
    if (pos < s.size()) {
        const std::size_t gap = pos;
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
        if (pos == gap || !readNumber(s, pos, 2, parts.hour) || !expect(s, pos, ':') ||
            !readNumber(s, pos, 2, parts.minute))
            return std::nullopt;
        if (expect(s, pos, ':')) {
            if (!readNumber(s, pos, 2, parts.second))
                return std::nullopt;
            if (expect(s, pos, '.')) {
                const std::size_t first = pos;
                if (!readNumber(s, pos, 3, parts.millisecond))
                    return std::nullopt;
                for (std::size_t digits = pos - first; digits < 3; ++digits)
                    parts.millisecond *= 10;
            }
        }
        if (pos != s.size())
            return std::nullopt;
    }
    if (!isValidDateTime(parts))
        return std::nullopt;
    return encodeDateTime(parts);
}

} // namespace snv
