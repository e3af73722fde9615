#include "recordings/WAVFileName.h"

#include "core/Helper.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace snv {

namespace {

std::vector<std::string_view> splitPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\' || path[i] == '.' || path[i] == '_') {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Characters [first, first + count) of text, 1-based, as a 16-bit number.
std::optional<int> field(std::string_view text, std::size_t first, std::size_t count)
{
    const std::string_view digits = text.substr(first - 1, count);
    if (!THelper::isInt(digits))
        return std::nullopt;
    const double value = THelper::strAnyToFloat(digits);
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

struct FieldPlace {
    std::string_view text;
    std::size_t first;
    std::size_t count;
};

// Date and time from the six places (year, month, day, hour, minute, second).
std::optional<TDateTime> dateTimeFrom(const FieldPlace (&places)[6])
{
    int values[6];
    for (int i = 0; i < 6; ++i) {
        const auto value = field(places[i].text, places[i].first, places[i].count);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    TDateTimeParts parts;
    parts.year = values[0];
    parts.month = values[1];
    parts.day = values[2];
    parts.hour = values[3];
    parts.minute = values[4];
    parts.second = values[5];
    parts.millisecond = 0;
    if (!isValidDateTime(parts))
        return std::nullopt;
    return encodeDateTime(parts);
}

std::optional<TDateTime> patternA(std::string_view t)
{
    if (t.size() == 14)
        return dateTimeFrom({{t, 1, 4}, {t, 5, 2}, {t, 7, 2}, {t, 9, 2}, {t, 11, 2}, {t, 13, 2}});
    if (t.size() == 12) {
        // The century is put in front of the text, not added to the number.
        const std::string year = "20" + std::string(t.substr(0, 2));
        return dateTimeFrom({{year, 1, 4}, {t, 3, 2}, {t, 5, 2}, {t, 7, 2}, {t, 9, 2}, {t, 11, 2}});
    }
    return std::nullopt;
}

std::optional<TDateTime> patternB(std::string_view d, std::string_view t)
{
    if (t.size() != 8 || d.size() != 10 || d.find('-') == std::string_view::npos)
        return std::nullopt;
    return dateTimeFrom({{d, 1, 4}, {d, 6, 2}, {d, 9, 2}, {t, 1, 2}, {t, 4, 2}, {t, 7, 2}});
}

std::optional<TDateTime> patternC(std::string_view d, std::string_view t)
{
    if (t.size() != 6 || d.size() != 8)
        return std::nullopt;
    return dateTimeFrom({{d, 1, 4}, {d, 5, 2}, {d, 7, 2}, {t, 1, 2}, {t, 3, 2}, {t, 5, 2}});
}

void setMatch(TWAVInfo& info, std::string_view id, TDateTime startTime)
{
    info.hydrophoneID = std::string(id.substr(0, TWAVInfo::maxHydrophoneIDLength));
    info.startTime = startTime;
}

} // namespace

bool hydrophoneFromFilename(const std::string& path, TWAVInfo& info)
{
    info.activeChannel = 0;
    info.startTime = nullDate;
    info.hydrophoneID.clear();
    bool matched = false;

    const auto p = splitPath(path);
    const std::size_t m = p.size();
    if (m >= 3) {
        if (const auto t = patternA(p[m - 2])) {
            setMatch(info, p[m - 3], *t);
            matched = true;
        }
    }
    if (m >= 4) {
        if (const auto t = patternB(p[m - 3], p[m - 2])) {
            setMatch(info, p[m - 4], *t);
            matched = true;
        }
        if (const auto t = patternC(p[m - 3], p[m - 2])) {
            setMatch(info, p[m - 4], *t);
            matched = true;
        }
    }
    return matched;
}

} // namespace snv
