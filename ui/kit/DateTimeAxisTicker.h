#pragma once

#include "core/FormatSettings.h"

#include <qcustomplot.h>

#include <string>
#include <utility>

namespace snv {

// Ticks and labels of an axis whose values are the program's date-times
// (days since 1899-12-30).  Ticks fall on whole milliseconds, seconds,
// minutes, hours or days; labels are written with a pattern of the letters
// yyyy, mm, dd, hh, nn, ss and zzz in the separators of the format it is
// made with (the user's, where the program makes it).
class TDateTimeAxisTicker : public QCPAxisTicker {
public:
    explicit TDateTimeAxisTicker(TFormatSettings format = {}) : format_(std::move(format)) {}

    const TFormatSettings& format() const { return format_; }
    void setDateTimeFormat(const std::string& pattern) { pattern_ = pattern; }
    const std::string& dateTimeFormat() const { return pattern_; }

    // The step in days for a range of the given length in days, about
    // tickCount() steps to the range.
    static double niceStep(double rangeDays, int tickCount);

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    int getSubTickCount(double tickStep) override;

private:
    TFormatSettings format_;
    std::string pattern_ = "hh:nn:ss";
};

} // namespace snv
