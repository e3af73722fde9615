/*
 * Formats a double in fixed notation by rounding on integers: roundToSignificant turns the value's
 * 17-digit scientific text into a `precision`-digit significand and a decimal exponent.
 * formatFloatFixed then writes that either as a mantissa with a three-digit exponent, or rescaled
 * to `digits` decimals for withDecimals to place the separator. The sign is added separately, and
 * dropped when the result rounds to zero.
 */
#include "ui/kit/FixedText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace snv {

namespace {

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// value = significand * 10^(exponent - precision + 1), significand holding
// exactly `precision` digits (or 10^precision after a carry, folded back).
struct Rounded {
    std::int64_t significand = 0;
    int exponent = 0;
};

Rounded roundToSignificant(double magnitude, int precision)
{
    char buf[64];
    // Sixteen decimals in scientific form give 17 significant digits, so digits[precision] exists
    // only for a precision of at most 16.
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 16);
    const std::string text(buf, res.ptr);
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (text[i] != '.')
            digits.push_back(text[i]);
    Rounded r;
    r.exponent = std::atoi(text.c_str() + ePos + 1);
    for (int i = 0; i < precision; ++i)
        r.significand = r.significand * 10 + (digits[static_cast<std::size_t>(i)] - '0');
    // Half up on the next digit: 9.9951 at precision 3 gives 999, then 1000, folded to 100 with
    // exponent 1.
    if (digits[static_cast<std::size_t>(precision)] >= '5')
        ++r.significand;
    if (r.significand == pow10(precision)) {
        r.significand /= 10;
        ++r.exponent;
    }
    return r;
}

std::string withDecimals(std::int64_t scaled, int digits, char sep)
{
    std::string text = std::to_string(scaled);
    if (digits == 0)
        return text;
    // 5 with 3 decimals is padded to 0005, then becomes 0.005.
    if (static_cast<int>(text.size()) <= digits)
        text.insert(0, static_cast<std::size_t>(digits + 1) - text.size(), '0');
    text.insert(text.size() - static_cast<std::size_t>(digits), 1, sep);
    return text;
}

} // namespace

std::string formatFloatFixed(double value, int precision, int digits, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0)
        return withDecimals(0, digits, decimalSeparator);

    const Rounded r = roundToSignificant(std::fabs(value), precision);
    if (r.exponent + 1 > precision) {
        const std::string mantissa = withDecimals(r.significand, precision - 1, decimalSeparator);
        std::string exponent = std::to_string(r.exponent);
        exponent.insert(0, exponent.size() < 3 ? 3 - exponent.size() : 0, '0');
        return sign + mantissa + "E+" + exponent;
    }
    // Decimals of the significand.
    const int decimals = precision - 1 - r.exponent;
    std::int64_t scaled = 0;
    // E.g. 3.14159, precision 4, digits 2: significand 3142 and decimals 3, so it is divided by 10
    // to 314 (remainder 2 rounds down), giving 3.14; more than 18 excess decimals leave 0.
    if (decimals <= digits) {
        scaled = r.significand * pow10(digits - decimals);
    } else if (decimals - digits <= 18) {
        const std::int64_t divisor = pow10(decimals - digits);
        scaled = r.significand / divisor;
        if (r.significand % divisor * 2 >= divisor)
            ++scaled;
    }
    return (scaled == 0 ? "" : sign) + withDecimals(scaled, digits, decimalSeparator);
}

} // namespace snv
