#include "core/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace snv {

namespace {

constexpr int significantDigits = 15;

struct Decimal {
    bool negative = false;
    std::string digits; // significant digits, no trailing zeros, at least one
    int exponent = 0;   // value = 0.d1d2d3... * 10^(exponent + 1)  i.e. d1 is at 10^exponent
};

// roundTrip: the shortest digits that read back exactly; otherwise 15.
Decimal toDecimal(double value, bool roundTrip)
{
    char buf[64];
    auto res = roundTrip
        ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
        : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significantDigits - 1);
    std::string text(buf, res.ptr);
    Decimal d;
    std::size_t pos = 0;
    if (text[pos] == '-') {
        d.negative = true;
        ++pos;
    }
    auto ePos = text.find('e');
    for (std::size_t i = pos; i < ePos; ++i)
        if (text[i] != '.')
            d.digits.push_back(text[i]);
    d.exponent = std::atoi(text.c_str() + ePos + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits == "0") {
        d.exponent = 0;
        d.negative = false;
    }
    return d;
}

std::string fixedText(const Decimal& d, char sep)
{
    std::string out = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        out += '0';
        out += sep;
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
        return out;
    }
    const int intDigits = d.exponent + 1;
    if (n <= intDigits) {
        out += d.digits;
        out.append(static_cast<std::size_t>(intDigits - n), '0');
        return out;
    }
    out += d.digits.substr(0, static_cast<std::size_t>(intDigits));
    out += sep;
    out += d.digits.substr(static_cast<std::size_t>(intDigits));
    return out;
}

std::string scientificText(const Decimal& d, char sep)
{
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += sep;
        out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.exponent);
    return out;
}

std::string formatGeneral(double value, char decimalSeparator, bool roundTrip)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    const Decimal d = toDecimal(value, roundTrip);
    const bool useFixed = d.digits == "0" || (d.exponent >= -4 && d.exponent < significantDigits);
    return useFixed ? fixedText(d, decimalSeparator) : scientificText(d, decimalSeparator);
}

} // namespace

std::string formatFloatGeneral(double value, char decimalSeparator)
{
    return formatGeneral(value, decimalSeparator, false);
}

std::string formatFloatRoundTrip(double value, char decimalSeparator)
{
    return formatGeneral(value, decimalSeparator, true);
}

} // namespace snv
