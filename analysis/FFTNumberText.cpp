/*
 * Formats doubles for the exports, replacing each '.' that snprintf writes with the given
 * separator and spelling out NaN and infinities.
 */
#include "analysis/FFTNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace snv {

namespace {

std::string withSeparator(std::string text, char decimalSeparator)
{
    for (char& c : text)
        if (c == '.')
            c = decimalSeparator;
    return text;
}

} // namespace

std::string fixedOneDecimal(double value, char decimalSeparator, const char* nanText)
{
    if (std::isnan(value))
        return nanText;
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    // Small negatives such as -0.04 round to -0.0, shown without the sign.
    if (text == "-0.0")
        text = "0.0";
    return withSeparator(text, decimalSeparator);
}

std::string scientificEightDigits(double value, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7E", value);
    std::string text = buffer; // d.dddddddE+XX
    const auto e = text.find('E');
    const char sign = text[e + 1];
    // 1.2345678e-5 prints as 1.2345678E-05; sign '-' and exponent 5 make 1.2345678E-5, and zero's
    // E+00 becomes E+0.
    const int exponent = std::abs(std::atoi(text.c_str() + e + 2));
    return withSeparator(text.substr(0, e), decimalSeparator) + "E" + sign + std::to_string(exponent);
}

std::string roundedInteger(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    char buffer[64];
    // nearbyint rounds halves to even under the default rounding mode, 2.5 to 2, so %.0f prints a
    // whole number.
    std::snprintf(buffer, sizeof buffer, "%.0f", std::nearbyint(value));
    return buffer;
}

} // namespace snv
