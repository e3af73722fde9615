/*
 * Tests how TSNVObject maps an object to and from JSON. Each subclass returns a static field table
 * from jsonFields(), and toJSON, fromJSON and updateFromJSON all walk that table. Table entries
 * come from SNV_JSON_FIELD, from jsonField with its own JSON name, or from jsonProperty with a
 * getter and a setter. Writing follows table order, turns NaN and the infinities into quoted
 * strings, and writes the enumeration as null. fromJSON is strict and throws EJSONError naming the
 * member, while updateFromJSON keeps any field it cannot read. A table may name a parent table,
 * whose fields are then read but not written, and nested objects go through their own tables.
 */
#include "core/Medium.h"
#include "core/SNVObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace snv;

namespace {

// NaN is TPoint's start value for both fields, so a field left unset is written as the string
// "NaN", as the atten member shows in NumbersUseTheGeneralFormat.
const double snvObjectNaN = std::numeric_limits<double>::quiet_NaN();
const double snvObjectInf = std::numeric_limits<double>::infinity();

// A small nested object with two number fields and no parent table (nullptr).
class TPoint : public TSNVObject {
public:
    double freq = snvObjectNaN;
    double atten = snvObjectNaN;

protected:
    // The table is a function-local static, built on the first call and shared by every TPoint.
    // Its entry order is the order in which toJSON writes the members.
    const TJSONFieldTable& jsonFields() const override
    {
        static const TJSONFieldTable table{nullptr, {
            SNV_JSON_FIELD(TPoint, freq),
            SNV_JSON_FIELD(TPoint, atten),
        }};
        return table;
    }
};

// Holds one field of each kind the tests need: a string, a 32-bit whole number, a double, a float,
// a bool, an enumeration, a nested object, and one member with no table entry.
class TExample : public TSNVObject {
public:
    std::string label = "start";
    std::int32_t count = 7;
    double level = 0;
    float gain = 0;
    bool enabled = false;
    TMedium medium = TMedium::Water; // an enumeration: written as null, never read
    TPoint point;
    // notSerialised has no table entry, so no JSON call touches it, even when the input holds a
    // member of that name.
    double notSerialised = 1;

    // Public and static so that TDerived can name it as the parent of its own table.
    static const TJSONFieldTable& declaredFields()
    {
        // The "label" entry carries an empty attribute and is still written as "label". The
        // "level" entry is written and read only under "levelDB".
        static const TJSONFieldTable table{nullptr, {
            jsonField("label", &TExample::label, TJSONAttribute{""}),
            SNV_JSON_FIELD(TExample, count),
            jsonField("level", &TExample::level, TJSONAttribute{"levelDB"}),
            SNV_JSON_FIELD(TExample, gain),
            SNV_JSON_FIELD(TExample, enabled),
            SNV_JSON_FIELD(TExample, medium),
            SNV_JSON_FIELD(TExample, point),
        }};
        return table;
    }

protected:
    const TJSONFieldTable& jsonFields() const override { return declaredFields(); }
};

// Adds a field of its own and a checked property on top of TExample's.
class TDerived : public TExample {
public:
    double extra = 0;

    std::int32_t order() const { return order_; }
    // The value is clamped to at least 1. Because updates go through this setter, an "order" of -4
    // is read as 1.
    void setOrder(std::int32_t value) { order_ = std::max(value, 1); }

protected:
    const TJSONFieldTable& jsonFields() const override
    {
        // The parent pointer lets updateFromJSON find TExample's members, but toJSON writes only
        // this table's two entries.
        static const TJSONFieldTable table{&TExample::declaredFields(), {
            SNV_JSON_FIELD(TDerived, extra),
            jsonProperty<TDerived>("order", &TDerived::order, &TDerived::setOrder),
        }};
        return table;
    }

private:
    // Starts at 2, which is why a fresh TDerived writes "order":2.
    std::int32_t order_ = 2;
};

// Moves every table field away from its start value. level becomes NaN to exercise the quoted
// form. medium is set to Air, but it is written as null, so a read copy keeps Water.
TExample filledExample()
{
    TExample e;
    e.label = "NOAA-LF";
    e.count = -3;
    e.level = snvObjectNaN;
    e.gain = 0.5f;
    e.enabled = true;
    e.medium = TMedium::Air;
    e.point.freq = 1000;
    e.point.atten = -3.5;
    return e;
}

TJSONValue parsed(const std::string& text) { return TJSONValue::parse(text); }

} // namespace

// The expected text lists members in table order, uses the JSON name levelDB, quotes NaN, writes
// the medium as null and nests point as an object.
TEST(SNVObject, WritesFieldsInDeclarationOrder)
{
    const TExample e = filledExample();
    EXPECT_EQ(TSNVObject::jsonText(e.toJSON()),
              R"({"label":"NOAA-LF","count":-3,"levelDB":"NaN","gain":0.5,"enabled":true,)"
              R"("medium":null,"point":{"freq":1000,"atten":-3.5}})");
}

TEST(SNVObject, NumbersUseTheGeneralFormat)
{
    struct Case {
        double value;
        const char* text;
    };
    // The expected texts fit a general format with 15 significant digits. For example, 0.1 + 0.2
    // (0.30000000000000004) prints as 0.3, and 1e20 prints as 1E20 with a capital E and no plus
    // sign. -0 prints as 0. Each written text must still parse.
    const Case cases[] = {
        {1000, "1000"},         {-3.5, "-3.5"},       {0.1 + 0.2, "0.3"},
        {0.13, "0.13"},         {179, "179"},         {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},     {-0.0, "0"},          {123456.789, "123456.789"},
        {snvObjectNaN, "\"NaN\""},       {snvObjectInf, "\"INF\""},     {-snvObjectInf, "\"-INF\""},
    };
    TPoint p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        p.freq = c.value;
        const std::string text = TSNVObject::jsonText(p.toJSON());
        EXPECT_EQ(text, std::string(R"({"freq":)") + c.text + R"(,"atten":"NaN"})");
        EXPECT_NO_THROW(parsed(text));
    }
    // gain is a float. Widened to double, 0.1f is 0.1000000014901161…, which 15 digits show as
    // 0.100000001490116.
    TExample e;
    e.gain = 0.1f; // a single is written from its own value
    EXPECT_EQ(TSNVObject::jsonText(e.toJSON()["gain"]), "0.100000001490116");
}

TEST(SNVObject, TextIsEscaped)
{
    TExample e;
    e.label = "quote \" back \\ tab \t bad \xFF";
    const std::string text = TSNVObject::jsonText(e.toJSON());
    // Only the text before the 0xFF byte is checked: once as written with its escapes, and once as
    // the first 25 characters parsed back.
    EXPECT_NE(text.find(R"("quote \" back \\ tab \t bad )"), std::string::npos) << text;
    EXPECT_EQ(parsed(text)["label"].get<std::string>().substr(0, 25), "quote \" back \\ tab \t bad ");
}

TEST(SNVObject, RoundTripsThroughText)
{
    const TExample source = filledExample();
    // 94.123456789012 has 14 significant digits and fits the 15-digit format, so it reads back
    // equal. NaN is compared with isnan, because NaN never equals itself.
    for (double level : {snvObjectNaN, snvObjectInf, -snvObjectInf, 1e-300, 94.123456789012}) {
        TExample written = source;
        written.level = level;
        TExample read;
        read.fromJSON(parsed(TSNVObject::jsonText(written.toJSON())));
        EXPECT_EQ(read.label, "NOAA-LF");
        EXPECT_EQ(read.count, -3);
        EXPECT_TRUE(std::isnan(level) ? std::isnan(read.level) : read.level == level) << level;
        EXPECT_EQ(read.gain, 0.5f);
        EXPECT_TRUE(read.enabled);
        // Water, not the written Air: the enumeration is written as null and never read, so the
        // fresh object keeps its start value.
        EXPECT_EQ(read.medium, TMedium::Water);
        EXPECT_EQ(read.point.freq, 1000);
        EXPECT_EQ(read.point.atten, -3.5);
    }
}

TEST(SNVObject, UpdateReadsDoublesLikeFiles)
{
    struct Case {
        const char* json;
        double expected;
    };
    // Strings are read as numbers, with a comma as the decimal separator, surrounding spaces
    // trimmed, an exponent or INF allowed. A string that is not a number, a boolean, a null or an
    // array sets NaN rather than keeping the old value.
    const Case cases[] = {
        {R"({"freq":"NaN"})", snvObjectNaN},   {R"({"freq":"-nan"})", snvObjectNaN},  {R"({"freq":"word"})", snvObjectNaN},
        {R"({"freq":"2,5"})", 2.5},   {R"({"freq":" 2.5 "})", 2.5}, {R"({"freq":2.5})", 2.5},
        {R"({"freq":12})", 12},       {R"({"freq":"1E3"})", 1000},  {R"({"freq":"INF"})", snvObjectInf},
        {R"({"freq":true})", snvObjectNaN},    {R"({"freq":null})", snvObjectNaN},    {R"({"freq":[1]})", snvObjectNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TPoint p;
        // freq starts at 99, so a kept value would show up. In every unreadable case the
        // expectation is NaN instead.
        p.freq = 99;
        p.atten = 4;
        p.updateFromJSON(parsed(c.json));
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(p.freq)) << p.freq;
        else
            EXPECT_EQ(p.freq, c.expected);
        EXPECT_EQ(p.atten, 4); // absent: kept
    }
}

TEST(SNVObject, UpdateKeepsWhatItCannotRead)
{
    TExample e;
    // Each member here is skipped: label holds a boolean, count a string, enabled a number, and
    // medium is never read. "Label" is skipped because names match only in their exact case. Only
    // levelDB and notSerialised carry values that fit, and notSerialised has no entry.
    e.updateFromJSON(parsed(R"({"label":true,"count":"5","enabled":1,"medium":"Air",
                                "Label":"other case","levelDB":-1.25,"notSerialised":5})"));
    EXPECT_EQ(e.label, "start");
    EXPECT_EQ(e.count, 7);
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.medium, TMedium::Water);
    EXPECT_EQ(e.level, -1.25); // found under its JSON name
    EXPECT_EQ(e.notSerialised, 1);

    // 5000000000 does not fit 32 bits, so count keeps 7. A whole 12.0 is taken, and a number given
    // for a string becomes its text "42".
    e.updateFromJSON(parsed(R"({"count":5000000000})"));
    EXPECT_EQ(e.count, 7);
    e.updateFromJSON(parsed(R"({"count":12.0,"label":42})"));
    EXPECT_EQ(e.count, 12);
    EXPECT_EQ(e.label, "42");

    // A null pointer argument changes nothing and does not throw, unlike a parsed JSON null, which
    // OnlyObjectsAreRead shows throwing.
    e.updateFromJSON(nullptr);
    EXPECT_EQ(e.count, 12);
}

TEST(SNVObject, NestedObjectsAreUpdatedInPlace)
{
    TExample e = filledExample();
    // The nested object is updated member by member, so freq keeps 1000 while atten is read from
    // its comma form.
    e.updateFromJSON(parsed(R"({"point":{"atten":"-6,5"}})"));
    EXPECT_EQ(e.point.freq, 1000);
    EXPECT_EQ(e.point.atten, -6.5);
    // Even while updating, a nested member that is not an object throws rather than being kept.
    EXPECT_THROW(e.updateFromJSON(parsed(R"({"point":[1,2]})")), EJSONError);
}

TEST(SNVObject, InheritedFieldsAreReadButNotWritten)
{
    TDerived d;
    d.extra = 2.5;
    EXPECT_EQ(TSNVObject::jsonText(d.toJSON()), R"({"extra":2.5,"order":2})");

    // label and point belong to TExample's table. They are read through the parent pointer,
    // although toJSON above left them out.
    d.updateFromJSON(parsed(R"({"extra":1,"order":-4,"label":"from the ancestor","point":{"freq":8}})"));
    EXPECT_EQ(d.extra, 1);
    EXPECT_EQ(d.order(), 1); // through the setter
    EXPECT_EQ(d.label, "from the ancestor");
    EXPECT_EQ(d.point.freq, 8);
}

TEST(SNVObject, OnlyObjectsAreRead)
{
    // Both updateFromJSON and fromJSON take only a JSON object at the top.
    for (const char* json : {"[]", "null", "3", R"("text")", "true"}) {
        SCOPED_TRACE(json);
        TExample e;
        EXPECT_THROW(e.updateFromJSON(parsed(json)), EJSONError);
        EXPECT_THROW(e.fromJSON(parsed(json)), EJSONError);
    }
}

TEST(SNVObject, StrictReadingNamesTheFault)
{
    const std::string complete = TSNVObject::jsonText(filledExample().toJSON());
    struct Case {
        const char* member;
        const char* replacement; // nullptr removes the member
        const char* message;
    };
    // Each case changes or removes one member of an otherwise complete text. The message names the
    // member and what it should hold. Errors inside a nested object are prefixed with the outer
    // member's name.
    const Case cases[] = {
        {"label", nullptr, R"(JSON member "label" is missing)"},
        {"levelDB", nullptr, R"(JSON member "levelDB" is missing)"},
        {"label", "12", R"(JSON member "label" should hold a string, not number)"},
        {"count", "\"5\"", R"(JSON member "count" should hold a 32-bit whole number, not string)"},
        {"count", "2.5", "should hold a 32-bit whole number"},
        {"count", "3000000000", "should hold a 32-bit whole number"},
        {"levelDB", "\"loud\"", R"(JSON member "levelDB" holds "loud", which is not a number)"},
        {"gain", "false", R"(JSON member "gain" should hold a number, not boolean)"},
        {"enabled", "0", R"(JSON member "enabled" should hold true or false, not number)"},
        {"point", "7", R"(In JSON member "point": Expected a JSON object, not number)"},
        {"point", R"({"freq":1})", R"(In JSON member "point": JSON member "atten" is missing)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + (c.replacement ? c.replacement : "removed"));
        // The complete text is parsed afresh for each case, so exactly one member differs from a
        // good input.
        TJSONValue json = parsed(complete);
        if (c.replacement)
            json[c.member] = parsed(c.replacement);
        else
            json.erase(c.member);
        TExample e;
        try {
            e.fromJSON(json);
            // Reached only when fromJSON did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const EJSONError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }

    TExample e; // the medium (an enumeration) is not required
    TJSONValue json = parsed(complete);
    json.erase("medium");
    EXPECT_NO_THROW(e.fromJSON(json));
}
