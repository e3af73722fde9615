#include "core/Errors.h"
#include "core/FloatText.h"
#include "core/Helper.h"
#include "core/TextCase.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <cmath>
#include <limits>

namespace snv {

namespace {

// The trimmed text with its first ',' read as '.'.
std::string normalisedNumberText(std::string_view text)
{
    std::string s(trimmed(text));
    if (auto comma = s.find(','); comma != std::string::npos)
        s[comma] = '.';
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits]
bool isDecimalNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t mantissaDigits = 0;
    while (i < s.size() && isDigit(s[i])) { ++i; ++mantissaDigits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) { ++i; ++mantissaDigits; }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) { ++i; ++exponentDigits; }
        if (exponentDigits == 0)
            return false;
    }
    return i == s.size();
}

// The power of ten of the leading non-zero digit of a decimal number text
// (checked by isDecimalNumber, sign removed): "123" gives 2, "0.05e3" gives 1.
long decimalMagnitude(std::string_view s)
{
    const std::size_t ePos = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, ePos);
    long exponent = 0;
    if (ePos != std::string_view::npos) {
        std::string_view e = s.substr(ePos + 1);
        const bool negative = !e.empty() && e.front() == '-';
        if (!e.empty() && (e.front() == '-' || e.front() == '+'))
            e.remove_prefix(1);
        for (char c : e)
            exponent = std::min(exponent * 10 + (c - '0'), 100'000'000L);
        if (negative)
            exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstNonZero = mantissa.find_first_of("123456789");
    if (firstNonZero == std::string_view::npos)
        return 0;
    const long place = firstNonZero < point ? static_cast<long>(point - firstNonZero) - 1
                                            : -static_cast<long>(firstNonZero - point);
    return place + exponent;
}

double parseDecimal(const std::string& s)
{
    std::string_view view = s;
    if (!view.empty() && view.front() == '+')
        view.remove_prefix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Underflow gives 0, overflow an infinity of the right sign.
        const bool negative = !view.empty() && view.front() == '-';
        if (negative)
            view.remove_prefix(1);
        if (decimalMagnitude(view) < 0)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc() || ptr != view.data() + view.size())
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return value;
}

} // namespace

std::string THelper::floatToStrPnt(double value) { return formatFloatGeneral(value, '.'); }

double THelper::strAnyToFloat(std::string_view text)
{
    const std::string s = normalisedNumberText(text);
    if (isDecimalNumber(s))
        return parseDecimal(s);
    if (equalsIgnoreCase(s, "NAN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (equalsIgnoreCase(s, "INF") || equalsIgnoreCase(s, "+INF"))
        return std::numeric_limits<double>::infinity();
    if (equalsIgnoreCase(s, "-INF"))
        return -std::numeric_limits<double>::infinity();
    throw EConvertError("'" + std::string(trimmed(text)) + "' is not a valid floating point value");
}

bool THelper::isFloat(std::string_view text) { return isDecimalNumber(normalisedNumberText(text)); }

bool THelper::isInt(std::string_view text)
{
    const std::string s = normalisedNumberText(text);
    if (!isDecimalNumber(s))
        return false;
    const double value = parseDecimal(s);
    return std::isfinite(value) && value == std::trunc(value);
}

double THelper::round1(double value)
{
    if (!std::isfinite(value))
        return std::numeric_limits<double>::quiet_NaN();
    return roundHalfEven(value * 10) * 0.1;
}

int THelper::CaseOfText(std::string_view text, std::span<const std::string> options)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (equalsIgnoreCase(text, options[i]))
            return static_cast<int>(i);
    return -1;
}

int THelper::InstrRev(std::string_view text, char c)
{
    for (std::size_t i = text.size(); i >= 1; --i)
        if (text[i - 1] == c)
            return static_cast<int>(i);
    return -1;
}

float THelper::dB10(double x)
{
    return static_cast<float>(10.0 * std::log10(x));
}

float THelper::dB20(double x)
{
    return static_cast<float>(20.0 * std::log10(x));
}

double THelper::undB10(float x)
{
    return std::pow(10.0, 0.1 * static_cast<double>(x));
}

double THelper::undB20(float x)
{
    return std::pow(10.0, 0.05 * static_cast<double>(x));
}

std::int64_t THelper::nextPow2(std::int64_t value)
{
    if (value <= 0)
        return 1;
    constexpr std::int64_t largest = std::int64_t{1} << 62;
    if (value > largest)
        throw std::out_of_range("nextPow2: no 64-bit power of two above " + std::to_string(value));
    std::int64_t p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

bool THelper::linearRegression(std::span<const std::pair<double, double>> points, double& m, double& c)
{
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (const auto& [x, y] : points) {
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    const double n = static_cast<double>(points.size());
    const double d = n * sxx - sx * sx;
    if (d == 0)
        return false;
    m = (n * sxy - sx * sy) / d;
    c = (sy * sxx - sx * sxy) / d;
    return true;
}

} // namespace snv
