#pragma once

#include "core/DateTime.h"
#include "core/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

#include <string>

namespace snv {

// Conversions between the program's date-times (days since 1899-12-30) and
// Qt's date and time values, to the millisecond.
TDateTime toDateTime(const QDate& date);
TDateTime toDateTime(const QTime& time); // the time of day as a fraction of a day
TDateTime toDateTime(const QDate& date, const QTime& time);
QDate toQDate(TDateTime t);
QTime toQTime(TDateTime t);

// A pattern of the letters yyyy, mm, dd, hh, nn, ss, zzz ('/' and ':' standing
// for the separators of format) as a Qt display format, for date and time edits.
QString toQtDateTimeFormat(const std::string& pattern, const TFormatSettings& format);

// The separators and the short date and long time patterns of a Qt locale.
// Names of months and days, 12-hour clocks and time zones have no place in
// the program's patterns: they become numbers and a 24-hour clock.
TFormatSettings formatSettingsFromLocale(const QLocale& locale);

inline QString qstr(const std::string& s)
{
    return QString::fromStdString(s);
}

inline std::string str(const QString& s)
{
    return s.toStdString();
}

} // namespace snv
