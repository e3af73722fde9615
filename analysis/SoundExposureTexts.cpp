/*
 * Builds the texts of the sound exposure window: its titles, the table of the 0, 5, 95 and 100 %
 * points with the exposure level reached at each and its date and time, and the durations between
 * the points. exposureTables reads a finished TSoundExposure and fills the 5 % and 95 % rows only
 * when those marks were reached, using the number, date and duration formatters defined here.
 */
#include "analysis/SoundExposureTexts.h"

#include "core/DateTime.h"
#include "core/Helper.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace snv {

namespace {

constexpr std::array<const char*, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TExposureRow pointRow(const std::string& percent, const std::string& sel, TDateTime t, const TFormatSettings& format)
{
    return {percent, sel, exposureDateText(t), exposureTimeText(t, format)};
}

// Pads one digit to two: 7 gives "07".
std::string twoDigits(int v)
{
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

std::string exposureSELText(double sel, char decimalSeparator)
{
    if (!std::isfinite(sel))
        return "NAN";
    // Four significant digits first, then one decimal of what remains.
    char buf[64];
    // Example: 98765.4 prints as 9.877e+04, reads back as 98770 and shows as "98770.0"; 123.456
    // becomes "123.5".
    auto res = std::to_chars(buf, buf + sizeof buf, sel, std::chars_format::scientific, 3);
    double rounded = 0;
    std::from_chars(buf, res.ptr, rounded);
    res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 1);
    std::string text(buf, res.ptr);
    // Keeps a tiny negative value from showing a minus sign.
    if (text == "-0.0")
        text = "0.0";
    // Fixed notation with one decimal always ends in the point and one digit, so the point is
    // second from the end.
    text[text.size() - 2] = decimalSeparator;
    return text;
}

std::string exposureDateText(TDateTime t)
{
    const TDateTimeParts p = decodeDateTime(t);
    // The month is clamped to 1..12 to keep the name index in range, and the year shows as its
    // last two digits.
    return twoDigits(p.day) + " " + monthNames[static_cast<std::size_t>(std::clamp(p.month, 1, 12) - 1)] + " " +
           twoDigits(p.year % 100);
}

std::string exposureTimeText(TDateTime t, const TFormatSettings& format)
{
    return formatDateTime("hh:nn:ss", t, format) + "." + formatDateTime("zzz", t, format);
}

std::string exposurePartDurationText(double millis)
{
    if (!std::isfinite(millis))
        return "-";
    // Truncates to whole milliseconds, and from 10 s on to whole seconds: 12345.6 ms gives "12 s".
    const auto ms = static_cast<long long>(millis);
    if (ms < 10000)
        return std::to_string(ms) + " ms";
    return std::to_string(ms / 1000) + " s";
}

std::string exposureSelectionDurationText(double totalMillis, double totalSeconds)
{
    if (!std::isfinite(totalMillis) || !std::isfinite(totalSeconds))
        return "-";
    // The 10 s test uses the unrounded value, so 9999.6 ms reads "10000 ms"; longer selections
    // show the seconds value rounded to nearest.
    if (totalMillis < 10000)
        return std::to_string(static_cast<long long>(std::nearbyint(totalMillis))) + " ms";
    return std::to_string(static_cast<long long>(std::nearbyint(totalSeconds))) + " s";
}

TExposureTables exposureTables(const TSoundExposure& exposure, const TTimeRange& timeRange,
                               const TFormatSettings& format)
{
    TExposureTables tables;
    if (!exposure.hasExposure())
        return tables;
    const double etot = exposure.totalExposure;
    const char sep = format.decimalSeparator;
    // Each row shows 10 log10 of that share of the total exposure: with a total of 1e9, the 100 %
    // row shows 90.0 and the 5 % row 77.0.
    tables.percentages[0] = pointRow("0%", "-", timeRange.timeAtPortion(0), format);
    if (!std::isnan(exposure.fraction5))
        tables.percentages[1] = pointRow("5%", exposureSELText(10 * std::log10(0.05 * etot), sep), exposure.time5, format);
    if (!std::isnan(exposure.fraction95))
        tables.percentages[2] =
            pointRow("95%", exposureSELText(10 * std::log10(0.95 * etot), sep), exposure.time95, format);
    tables.percentages[3] = pointRow("100%", exposureSELText(10 * std::log10(etot), sep), timeRange.timeAtPortion(1), format);
    // The 5 % to 95 % duration needs both times; the 0 % to 100 % row is always filled.
    if (!std::isnan(exposure.time5) && !std::isnan(exposure.time95))
        tables.durations[0] = TExposureDurationRow{
            "5% to 95%", exposurePartDurationText(THelper::millisBetween(exposure.time5, exposure.time95))};
    tables.durations[1] =
        TExposureDurationRow{"0% to 100%", exposureSelectionDurationText(timeRange.totalMillis(), timeRange.totalSeconds())};
    return tables;
}

std::string exposureWindowTitle(const TWeighting& weighting) { return "Sound Exposure - " + weighting.fullName + " Weighting"; }

std::string exposureChartTitle(const std::string& recorderId, const TWeighting& weighting)
{
    return "Sound Exposure (" + recorderId + ") - " + weighting.weightingLabel;
}

std::string exposureLevelAxisTitle(const TWeighting& weighting)
{
    return "Sound Pressure Level (" + weighting.unitLabel + ")";
}

} // namespace snv
