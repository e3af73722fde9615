#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace snv {

// JSON values keep their members in the order they were added.
using TJSONValue = nlohmann::ordered_json;

// JSON that does not fit the object it should fill: not an object, a missing
// member (strict reading only), or a member of the wrong kind.
class EJSONError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives a serialised field its JSON name; an empty name keeps the field's own.
struct TJSONAttribute {
    std::string name;
};

// How a field's value is written and read.  None stands for any type the
// serialiser does not know: written as null, never read.
enum class TJSONKind { Text, Integer, Double, Single, Boolean, Object, None };

class TSNVObject;

enum class TJSONReadMode {
    Update, // members present set their fields; loose conversions as in files
    Strict  // every field must be present with a value of its kind
};

// One serialised field of a class: its names, its kind and the code that
// writes it to JSON and sets it from JSON.
struct TJSONField {
    std::string fieldName;
    TJSONAttribute attribute;
    TJSONKind kind = TJSONKind::None;
    std::function<TJSONValue(const TSNVObject&)> write;
    std::function<void(TSNVObject&, const TJSONValue&, TJSONReadMode)> read;

    const std::string& jsonName() const
    {
        return attribute.name.empty() ? fieldName : attribute.name;
    }
};

// The serialised fields a class declares itself, in declaration order, and the
// table of the class it derives from (nullptr directly below TSNVObject).
struct TJSONFieldTable {
    const TJSONFieldTable* ancestor = nullptr;
    std::vector<TJSONField> fields;
};

// Base of the classes written to and read from JSON.  A class lists its
// fields once in a static TJSONFieldTable returned by jsonFields():
//
//   const TJSONFieldTable& TPoint::jsonFields() const
//   {
//       static const TJSONFieldTable table{nullptr, {
//           SNV_JSON_FIELD(TPoint, freq),
//           jsonField("gain", &TPoint::gain, TJSONAttribute{"atten"}),
//       }};
//       return table;
//   }
//
// Field types and their JSON: std::string (string), std::int32_t (number),
// double and float (number, NaN as the string "NaN", infinities as "INF" and
// "-INF"), bool (true/false), a class derived from TSNVObject held by value
// (its own toJSON / updateFromJSON), anything else (null, never read).
class TSNVObject {
public:
    virtual ~TSNVObject() = default;

    // One member per field the object's own class declares (not those of its
    // ancestors), in declaration order.
    virtual TJSONValue toJSON() const;

    // nullptr does nothing.  Otherwise v must be an object (EJSONError if
    // not); every field of the class and its ancestors whose JSON name is a
    // member of v is set from it, fields without a member keep their value.
    // A double member that is not a number is NaN; a text, integer or Boolean
    // member of another kind leaves its field as it was.
    virtual void updateFromJSON(const TJSONValue* v);
    void updateFromJSON(const TJSONValue& v) { updateFromJSON(&v); }

    // Like updateFromJSON, but every field of the class and its ancestors must
    // be present with a value of its kind; anything else throws EJSONError
    // naming the field.
    virtual void fromJSON(const TJSONValue& v);

    // The JSON as files hold it: one line without blanks, numbers in the
    // program's general number format ('.' decimal separator, 1000 rather
    // than 1000.0) with at most 15 significant digits, or, with
    // roundTripNumbers, as many as read back the same double; asciiOnly
    // writes every other character as a \u escape.
    struct TTextOptions {
        bool roundTripNumbers = false;
        bool asciiOnly = false;
    };
    static std::string jsonText(const TJSONValue& v, TTextOptions options);
    static std::string jsonText(const TJSONValue& v) { return jsonText(v, TTextOptions{}); }

protected:
    TSNVObject() = default;
    TSNVObject(const TSNVObject&) = default;
    TSNVObject& operator=(const TSNVObject&) = default;

    // The table of the object's own class.  TSNVObject itself has no fields.
    virtual const TJSONFieldTable& jsonFields() const;

private:
    void readFields(const TJSONValue& v, TJSONReadMode mode);
};

// Conversions between one value and JSON, by kind.  The readers return false
// (Update) or throw EJSONError (Strict) when the value does not fit, leaving
// the target unchanged.
namespace jsonvalue {
TJSONValue write(const std::string& value);
TJSONValue write(std::int32_t value);
TJSONValue write(double value);
TJSONValue write(float value);
TJSONValue write(bool value);
bool read(const TJSONValue& v, std::string& value, TJSONReadMode mode, const std::string& name);
bool read(const TJSONValue& v, std::int32_t& value, TJSONReadMode mode, const std::string& name);
bool read(const TJSONValue& v, double& value, TJSONReadMode mode, const std::string& name);
bool read(const TJSONValue& v, float& value, TJSONReadMode mode, const std::string& name);
bool read(const TJSONValue& v, bool& value, TJSONReadMode mode, const std::string& name);
void readObject(const TJSONValue& v, TSNVObject& value, TJSONReadMode mode, const std::string& name);
} // namespace jsonvalue

template <class T>
constexpr TJSONKind jsonKindOf()
{
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, std::string>)
        return TJSONKind::Text;
    else if constexpr (std::is_same_v<V, std::int32_t>)
        return TJSONKind::Integer;
    else if constexpr (std::is_same_v<V, double>)
        return TJSONKind::Double;
    else if constexpr (std::is_same_v<V, float>)
        return TJSONKind::Single;
    else if constexpr (std::is_same_v<V, bool>)
        return TJSONKind::Boolean;
    else if constexpr (std::is_base_of_v<TSNVObject, V>)
        return TJSONKind::Object;
    else
        return TJSONKind::None;
}

// A field reached through a member pointer.
template <class C, class T>
TJSONField jsonField(std::string fieldName, T C::*member, TJSONAttribute attribute = {})
{
    static_assert(std::is_base_of_v<TSNVObject, C>, "serialised fields belong to a TSNVObject");
    constexpr TJSONKind kind = jsonKindOf<T>();
    TJSONField field{std::move(fieldName), std::move(attribute), kind, {}, {}};
    const std::string name = field.jsonName();
    field.write = [member](const TSNVObject& object) -> TJSONValue {
        const T& value = static_cast<const C&>(object).*member;
        if constexpr (kind == TJSONKind::Object)
            return value.toJSON();
        else if constexpr (kind == TJSONKind::None)
            return nullptr;
        else
            return jsonvalue::write(value);
    };
    field.read = [member, name](TSNVObject& object, const TJSONValue& v, TJSONReadMode mode) {
        T& value = static_cast<C&>(object).*member;
        if constexpr (kind == TJSONKind::Object)
            jsonvalue::readObject(v, value, mode, name);
        else if constexpr (kind != TJSONKind::None)
            jsonvalue::read(v, value, mode, name);
    };
    return field;
}

// A field reached through a getter and a setter (for values the class checks
// or derives).  Nested objects are listed as member fields instead.
template <class C, class Getter, class Setter>
TJSONField jsonProperty(std::string fieldName, Getter getter, Setter setter,
                        TJSONAttribute attribute = {})
{
    static_assert(std::is_base_of_v<TSNVObject, C>, "serialised fields belong to a TSNVObject");
    using T = std::remove_cvref_t<std::invoke_result_t<Getter, const C&>>;
    constexpr TJSONKind kind = jsonKindOf<T>();
    static_assert(kind != TJSONKind::Object, "list nested objects with jsonField");
    TJSONField field{std::move(fieldName), std::move(attribute), kind, {}, {}};
    const std::string name = field.jsonName();
    field.write = [getter](const TSNVObject& object) -> TJSONValue {
        if constexpr (kind == TJSONKind::None)
            return nullptr;
        else
            return jsonvalue::write(std::invoke(getter, static_cast<const C&>(object)));
    };
    field.read = [getter, setter, name](TSNVObject& object, const TJSONValue& v, TJSONReadMode mode) {
        if constexpr (kind != TJSONKind::None) {
            C& target = static_cast<C&>(object);
            T value = std::invoke(getter, std::as_const(target));
            if (jsonvalue::read(v, value, mode, name))
                std::invoke(setter, target, std::move(value));
        }
    };
    return field;
}

} // namespace snv

// A field serialised under its own name.
#define SNV_JSON_FIELD(Class, member) ::snv::jsonField(#member, &Class::member)
