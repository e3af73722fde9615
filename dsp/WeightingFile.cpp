#include "dsp/WeightingFile.h"

#include "core/Errors.h"
#include "core/FileLocations.h"
#include "core/Helper.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace snv {

namespace {

// Shortest digits that read back to the same double, laid out like the
// program's general number format: fixed from 1E-4 up to 15 integer digits,
// otherwise one digit, the fraction, 'E' and the exponent ("1.5E-5").
std::string exactGeneralText(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const std::size_t ePos = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    int exponent = std::atoi(text.c_str() + ePos + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits == "0")
        return "0";

    std::string out = negative ? "-" : "";
    const int n = static_cast<int>(digits.size());
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else if (n <= exponent + 1) {
            out += digits;
            out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(exponent + 1));
        }
        return out;
    }
    out += digits[0];
    if (n > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
}

std::string asciiJSONString(const std::string& text)
{
    return TJSONValue(text).dump(-1, ' ', true, TJSONValue::error_handler_t::replace);
}

void appendText(std::string& out, const TJSONValue& v)
{
    using value_t = TJSONValue::value_t;
    switch (v.type()) {
    case value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            out += asciiJSONString(it.key());
            out += ':';
            appendText(out, it.value());
        }
        out += '}';
        break;
    }
    case value_t::array: {
        out += '[';
        bool first = true;
        for (const TJSONValue& item : v) {
            if (!first)
                out += ',';
            first = false;
            appendText(out, item);
        }
        out += ']';
        break;
    }
    case value_t::number_float: {
        const double d = v.get<double>();
        out += std::isfinite(d) ? exactGeneralText(d) : jsonvalue::write(d).dump();
        break;
    }
    default:
        out += v.dump(-1, ' ', true, TJSONValue::error_handler_t::replace);
        break;
    }
}

} // namespace

std::string weightingFileText(const TJSONValue& v)
{
    std::string out;
    appendText(out, v);
    return out;
}

std::optional<TJSONValue> readWeightingJSON(const std::string& fileName)
{
    const std::string text = THelper::readFileToString(fileName);
    TJSONValue v = TJSONValue::parse(text, nullptr, false);
    if (v.is_discarded())
        return std::nullopt;
    return v;
}

std::string weightingFilePath(const std::string& folder, const std::string& weightingLabel)
{
    if (weightingLabel.empty() || weightingLabel.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        throw EFileError("\"" + weightingLabel + "\" cannot be used as a file name.");
    return joinPath(folder, weightingLabel + std::string(weightingFileExtension));
}

} // namespace snv
