/*
 * Converts between Qt dates and times and the program's date-times through TDateTimeParts, with
 * NaN for anything invalid, and translates formats in both directions. toQtDateTimeFormat turns a
 * program pattern into a Qt display format. formatSettingsFromLocale reads a locale's separators
 * with firstSeparator and rewrites its formats with programPattern, keeping a pattern only when
 * holdsAll finds its required fields.
 */
#include "ui/kit/QtDateTime.h"

#include <QChar>

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

namespace snv {

namespace {

// What the toDateTime overloads return for input that Qt or isValidDateTime rejects.
constexpr double notADate = std::numeric_limits<double>::quiet_NaN();

TDateTimeParts partsOf(const QDate& date, const QTime& time)
{
    TDateTimeParts parts;
    parts.year = date.year();
    parts.month = date.month();
    parts.day = date.day();
    parts.hour = time.hour();
    parts.minute = time.minute();
    parts.second = time.second();
    parts.millisecond = time.msec();
    return parts;
}

bool isAsciiLetter(QChar c)
{
    // Below 128 only: casting a wider code to unsigned char could land on an ASCII letter.
    return c.unicode() < 128 && std::isalpha(static_cast<unsigned char>(c.unicode()));
}

// A character of the program's patterns as literal text of a Qt format.
QString qtLiteral(char c)
{
    // A quote is doubled and a letter is quoted, so Qt reads neither as the start of quoted text
    // or as a field.
    if (c == '\'')
        return QStringLiteral("''");
    if (std::isalpha(static_cast<unsigned char>(c)))
        return QStringLiteral("'") + QChar(c) + QStringLiteral("'");
    return QString(QChar(c));
}

// The first separator of a Qt date or time format: a character that is
// neither a letter, a blank nor inside quotes; nullopt when there is none.
std::optional<char> firstSeparator(const QString& format, char fallback)
{
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || isAsciiLetter(c) || c.isSpace())
            continue;
        // A non-ASCII separator cannot be held in a char, so the fallback is used; e.g.
        // "dd.MM.yyyy" gives '.', and "d MMMM yyyy" gives nullopt.
        if (c.unicode() < 128)
            return static_cast<char>(c.unicode());
        return fallback;
    }
    return std::nullopt;
}

// Rewrites the fields of a Qt format with the program's letters: fieldOf maps
// a run of a Qt letter to the program's field (empty drops it); every other
// character outside quotes becomes the separator placeholder, blanks are
// kept; quoted text is dropped.
template <typename FieldOf>
std::string programPattern(const QString& format, char placeholder, FieldOf fieldOf)
{
    std::string pattern;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted) {
            ++i;
            continue;
        }
        if (isAsciiLetter(c)) {
            qsizetype run = 1;
            // Counts the run of one letter, so MM and M each reach fieldOf as a single field.
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            pattern += fieldOf(static_cast<char>(c.unicode()), run);
            i += run;
            continue;
        }
        if (c.isSpace()) {
            // Blanks collapse to one, and none starts the pattern.
            if (!pattern.empty() && pattern.back() != ' ')
                pattern += ' ';
        } else {
            pattern += placeholder;
        }
        ++i;
    }
    // Trims what a dropped field leaves at the end: "h:mm:ss AP" read as a time gives "hh:nn:ss ",
    // then "hh:nn:ss".
    while (!pattern.empty() && (pattern.back() == ' ' || pattern.back() == placeholder))
        pattern.pop_back();
    return pattern;
}

bool holdsAll(const std::string& pattern, std::initializer_list<const char*> fields)
{
    for (const char* f : fields)
        if (pattern.find(f) == std::string::npos)
            return false;
    return true;
}

} // namespace

TDateTime toDateTime(const QDate& date)
{
    // Midnight of the date.
    return toDateTime(date, QTime(0, 0));
}

TDateTime toDateTime(const QTime& time)
{
    if (!time.isValid())
        return notADate;
    // Milliseconds since midnight over millisPerDay, with no date part.
    return time.msecsSinceStartOfDay() / millisPerDay;
}

TDateTime toDateTime(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return notADate;
    const TDateTimeParts parts = partsOf(date, time);
    // A date that Qt accepts can still fail isValidDateTime, which also gives NaN.
    if (!isValidDateTime(parts))
        return notADate;
    return encodeDateTime(parts);
}

QDate toQDate(TDateTime t)
{
    // Infinities and NaN give an invalid QDate.
    if (!std::isfinite(t))
        return {};
    const TDateTimeParts p = decodeDateTime(t);
    return QDate(p.year, p.month, p.day);
}

QTime toQTime(TDateTime t)
{
    if (!std::isfinite(t))
        return {};
    const TDateTimeParts p = decodeDateTime(t);
    return QTime(p.hour, p.minute, p.second, p.millisecond);
}

QString toQtDateTimeFormat(const std::string& pattern, const TFormatSettings& format)
{
    QString out;
    std::size_t i = 0;
    auto startsWith = [&](std::string_view token) { return pattern.compare(i, token.size(), token) == 0; };
    // Program mm (month) and nn (minute) become Qt's MM and mm, and hh becomes HH, a 24-hour
    // clock; e.g. "dd/mm/yyyy hh:nn" with '.' and ':' as separators gives "dd.MM.yyyy HH:mm".
    while (i < pattern.size()) {
        if (startsWith("yyyy")) { out += QStringLiteral("yyyy"); i += 4; }
        else if (startsWith("zzz")) { out += QStringLiteral("zzz"); i += 3; }
        else if (startsWith("mm")) { out += QStringLiteral("MM"); i += 2; }
        else if (startsWith("dd")) { out += QStringLiteral("dd"); i += 2; }
        else if (startsWith("hh")) { out += QStringLiteral("HH"); i += 2; }
        else if (startsWith("nn")) { out += QStringLiteral("mm"); i += 2; }
        else if (startsWith("ss")) { out += QStringLiteral("ss"); i += 2; }
        else if (pattern[i] == '/') { out += qtLiteral(format.dateSeparator); ++i; }
        else if (pattern[i] == ':') { out += qtLiteral(format.timeSeparator); ++i; }
        else { out += qtLiteral(pattern[i]); ++i; }
    }
    return out;
}

TFormatSettings formatSettingsFromLocale(const QLocale& locale)
{
    TFormatSettings settings;
    const QString point = locale.decimalPoint();
    // A decimal point longer than one character or outside ASCII leaves the default.
    if (point.size() == 1 && point[0].unicode() < 128)
        settings.decimalSeparator = static_cast<char>(point[0].unicode());

    // A format without separators names its months or days; the invariant
    // pattern reads better than its numbers run together.
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    if (const std::optional<char> separator = firstSeparator(dateFormat, '/')) {
        const std::string date = programPattern(dateFormat, '/', [](char c, qsizetype run) {
            switch (c) {
            case 'y': return std::string("yyyy");
            case 'M': return run <= 2 ? std::string("mm") : std::string(); // 3 or 4: the month's name
            case 'd': return run <= 2 ? std::string("dd") : std::string(); // 3 or 4: the day's name
            default: return std::string();
            }
        });
        // E.g. "dd-MMM-yyyy" gives "dd//yyyy", which has no mm, so the date separator and pattern
        // both keep their defaults.
        if (holdsAll(date, {"yyyy", "mm", "dd"})) {
            settings.dateSeparator = *separator;
            settings.shortDatePattern = date;
        }
    }

    const QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    if (const std::optional<char> separator = firstSeparator(timeFormat, ':')) {
        const std::string time = programPattern(timeFormat, ':', [](char c, qsizetype) {
            switch (c) {
            case 'h': case 'H': return std::string("hh");
            case 'm': return std::string("nn");
            case 's': return std::string("ss");
            case 'z': return std::string("zzz");
            default: return std::string(); // AM/PM marker, time zone
            }
        });
        // Seconds are optional but hours and minutes are not; without them the time separator and
        // pattern keep their defaults.
        if (holdsAll(time, {"hh", "nn"})) {
            settings.timeSeparator = *separator;
            settings.longTimePattern = time;
        }
    }
    return settings;
}

} // namespace snv
