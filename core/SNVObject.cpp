#include "core/SNVObject.h"

#include "core/FloatText.h"
#include "core/Helper.h"
#include "core/TextCase.h"

#include <cmath>
#include <limits>

namespace snv {

namespace {

using value_t = TJSONValue::value_t;

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

[[noreturn]] void wrongKind(const std::string& name, const char* expected, const TJSONValue& v)
{
    throw EJSONError("JSON member " + quoted(name) + " should hold " + expected + ", not "
                     + v.type_name());
}

// Update mode: false; Strict mode: throws.
bool refuse(TJSONReadMode mode, const std::string& name, const char* expected, const TJSONValue& v)
{
    if (mode == TJSONReadMode::Strict)
        wrongKind(name, expected, v);
    return false;
}

std::string jsonString(const std::string& text, bool asciiOnly)
{
    return TJSONValue(text).dump(-1, ' ', asciiOnly, TJSONValue::error_handler_t::replace);
}

void appendText(std::string& out, const TJSONValue& v, TSNVObject::TTextOptions options)
{
    switch (v.type()) {
    case value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            out += jsonString(it.key(), options.asciiOnly);
            out += ':';
            appendText(out, it.value(), options);
        }
        out += '}';
        break;
    }
    case value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : v) {
            if (!first)
                out += ',';
            first = false;
            appendText(out, item, options);
        }
        out += ']';
        break;
    }
    case value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            out += jsonvalue::write(d).dump();
        else
            out += options.roundTripNumbers ? formatFloatRoundTrip(d, '.') : THelper::floatToStrPnt(d);
        break;
    }
    default:
        out += v.dump(-1, ' ', options.asciiOnly, TJSONValue::error_handler_t::replace);
        break;
    }
}

// A double from the text of a JSON string: "NaN" (any case, also "-NaN") and
// anything that is not a number give NaN, "INF" and "-INF" the infinities,
// a number with '.' or ',' its value.
bool textToDouble(const std::string& text, double& value, TJSONReadMode mode, const std::string& name)
{
    const std::string_view t = trimmed(text);
    if (equalsIgnoreCase(t, "NAN") || equalsIgnoreCase(t, "-NAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (equalsIgnoreCase(t, "INF") || equalsIgnoreCase(t, "+INF")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equalsIgnoreCase(t, "-INF")) {
        value = -std::numeric_limits<double>::infinity();
    } else if (THelper::isFloat(t)) {
        value = THelper::strAnyToFloat(t);
    } else if (mode == TJSONReadMode::Strict) {
        throw EJSONError("JSON member " + quoted(name) + " holds " + jsonString(text, false)
                         + ", which is not a number");
    } else {
        value = std::numeric_limits<double>::quiet_NaN();
    }
    return true;
}

} // namespace

namespace jsonvalue {

TJSONValue write(const std::string& value) { return value; }

TJSONValue write(std::int32_t value) { return value; }

TJSONValue write(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    return value;
}

TJSONValue write(float value) { return write(static_cast<double>(value)); }

TJSONValue write(bool value) { return value; }

bool read(const TJSONValue& v, std::string& value, TJSONReadMode mode, const std::string& name)
{
    if (v.is_string()) {
        value = v.get<std::string>();
        return true;
    }
    if (v.is_number() && mode == TJSONReadMode::Update) {
        value = v.is_number_float() ? THelper::floatToStrPnt(v.get<double>()) : v.dump();
        return true;
    }
    return refuse(mode, name, "a string", v);
}

bool read(const TJSONValue& v, std::int32_t& value, TJSONReadMode mode, const std::string& name)
{
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= std::uint64_t(highest)) {
            value = std::int32_t(u);
            return true;
        }
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= lowest && i <= highest) {
            value = std::int32_t(i);
            return true;
        }
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d >= lowest && d <= highest && d == std::trunc(d)) {
            value = std::int32_t(d);
            return true;
        }
    }
    return refuse(mode, name, "a 32-bit whole number", v);
}

bool read(const TJSONValue& v, double& value, TJSONReadMode mode, const std::string& name)
{
    if (v.is_number()) {
        value = v.get<double>();
        return true;
    }
    if (v.is_string())
        return textToDouble(v.get<std::string>(), value, mode, name);
    if (mode == TJSONReadMode::Strict)
        wrongKind(name, "a number", v);
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
}

bool read(const TJSONValue& v, float& value, TJSONReadMode mode, const std::string& name)
{
    double d = 0;
    read(v, d, mode, name);
    value = static_cast<float>(d);
    return true;
}

bool read(const TJSONValue& v, bool& value, TJSONReadMode mode, const std::string& name)
{
    if (v.is_boolean()) {
        value = v.get<bool>();
        return true;
    }
    return refuse(mode, name, "true or false", v);
}

void readObject(const TJSONValue& v, TSNVObject& value, TJSONReadMode mode, const std::string& name)
{
    try {
        if (mode == TJSONReadMode::Strict)
            value.fromJSON(v);
        else
            value.updateFromJSON(&v);
    } catch (const EJSONError& e) {
        throw EJSONError("In JSON member " + quoted(name) + ": " + e.what());
    }
}

} // namespace jsonvalue

const TJSONFieldTable& TSNVObject::jsonFields() const
{
    static const TJSONFieldTable none;
    return none;
}

TJSONValue TSNVObject::toJSON() const
{
    TJSONValue json = TJSONValue::object();
    for (const TJSONField& field : jsonFields().fields)
        json[field.jsonName()] = field.write(*this);
    return json;
}

void TSNVObject::updateFromJSON(const TJSONValue* v)
{
    if (v != nullptr)
        readFields(*v, TJSONReadMode::Update);
}

void TSNVObject::fromJSON(const TJSONValue& v) { readFields(v, TJSONReadMode::Strict); }

void TSNVObject::readFields(const TJSONValue& v, TJSONReadMode mode)
{
    if (!v.is_object())
        throw EJSONError(std::string("Expected a JSON object, not ") + v.type_name());
    for (const TJSONFieldTable* table = &jsonFields(); table != nullptr; table = table->ancestor) {
        for (const TJSONField& field : table->fields) {
            const auto member = v.find(field.jsonName());
            if (member != v.end())
                field.read(*this, *member, mode);
            else if (mode == TJSONReadMode::Strict && field.kind != TJSONKind::None)
                throw EJSONError("JSON member " + quoted(field.jsonName()) + " is missing");
        }
    }
}

std::string TSNVObject::jsonText(const TJSONValue& v, TTextOptions options)
{
    std::string out;
    appendText(out, v, options);
    return out;
}

} // namespace snv
