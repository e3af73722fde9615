#include "core/Errors.h"
#include "core/Helper.h"

#include "support/RecordingFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace snv;

namespace {

constexpr double helperNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Every assertion on a double that may be NaN goes through this.
void expectSameNumber(double expected, double actual, const std::string& what)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    else
        EXPECT_DOUBLE_EQ(expected, actual) << what;
}

} // namespace

TEST(HelperDecibels, ConversionsInDoubleThenSingle)
{
    EXPECT_FLOAT_EQ(THelper::dB10(100.0), 20.0f);
    EXPECT_FLOAT_EQ(THelper::dB20(10.0), 20.0f);
    EXPECT_FLOAT_EQ(THelper::dB10(2.0), 3.0103f);
    EXPECT_DOUBLE_EQ(THelper::undB10(20.0f), 100.0);
    EXPECT_DOUBLE_EQ(THelper::undB20(20.0f), 10.0);
    // -3 dB in single precision widened before the power: 10^(-0.3).
    EXPECT_NEAR(THelper::undB10(-3.0f), 0.501187233627, 1e-12);
    EXPECT_TRUE(std::isnan(THelper::dB10(helperNaN)));
    EXPECT_TRUE(std::isnan(THelper::dB20(helperNaN)));
    EXPECT_TRUE(std::isnan(THelper::undB10(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(THelper::dB10(0.0), -std::numeric_limits<float>::infinity());
}

TEST(HelperNumberText, StrAnyToFloatReadsPointOrFirstComma)
{
    const std::string longZeros(400, '0');
    struct Case {
        std::string text;
        double expected;
    };
    const std::vector<Case> cases = {
        {" 1,5 ", 1.5},
        {"1.5", 1.5},
        {"\t-2,25\r\n", -2.25},
        {"+3", 3},
        {".5", 0.5},
        {"1.", 1},
        {"1.5e3", 1500},
        {"2,5E-2", 0.025},
        {"1e400", Inf},
        {"-1e400", -Inf},
        {"1e-400", 0},
        // Out of range without an exponent, and a large mantissa with a
        // negative exponent: the magnitude decides, not the exponent's sign.
        {"0." + longZeros + "1", 0},
        {"1" + longZeros + "e-5", Inf},
        {"NAN", helperNaN},
        {"nan", helperNaN},
        {"INF", Inf},
        {"-INF", -Inf},
    };
    for (const auto& c : cases)
        expectSameNumber(c.expected, THelper::strAnyToFloat(c.text), "'" + c.text.substr(0, 20) + "'");
}

TEST(HelperNumberText, StrAnyToFloatRejectsWhatIsNoNumber)
{
    for (const std::string text : {"1,234,5", "", "  ", "abc", "1.5x", "--1", "1e", "e5", ".", "1 000", "0x10",
                                   "infinity", "1,5,"})
        EXPECT_THROW(THelper::strAnyToFloat(text), EConvertError) << "'" << text << "'";
}

TEST(HelperNumberText, IsFloatAndIsInt)
{
    struct Case {
        const char* text;
        bool isFloat;
        bool isInt;
    };
    const Case cases[] = {
        {"word", false, false}, {"", false, false},     {" 2,5 ", true, false}, {"3.0", true, true},
        {"3,0", true, true},    {"7", true, true},      {"-7", true, true},     {"3.5", true, false},
        {"1e5", true, true},    {"1.5e-3", true, false}, {"1e", false, false},  {".", false, false},
        {"-", false, false},    {"1,2,3", false, false}, {"NAN", false, false}, {"INF", false, false},
        {"1e400", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(THelper::isFloat(c.text), c.isFloat) << "'" << c.text << "'";
        EXPECT_EQ(THelper::isInt(c.text), c.isInt) << "'" << c.text << "'";
    }
}

TEST(HelperNumberText, FloatToStrPntIsShortestGeneralText)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-1234.5, "-1234.5"},
        {100, "100"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456.789, "123456.789"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {2e20, "2E20"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1E-5"},
        {4.42615029219009e-5, "4.42615029219009E-5"},
        {1.5e-7, "1.5E-7"},
        {-2.5e-300, "-2.5E-300"},
        {helperNaN, "NAN"},
        {Inf, "INF"},
        {-Inf, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(THelper::floatToStrPnt(c.value), c.text) << c.value;
}

TEST(HelperNumberText, WrittenTextReadsBackToFifteenDigits)
{
    for (double v : {0.0, 1.5, -97.123456789012, 1e-5, 3.3e-9, 1e15, 6.02214076e23, 120.00000000000001})
        EXPECT_NEAR(THelper::strAnyToFloat(THelper::floatToStrPnt(v)), v, std::fabs(v) * 1e-14) << v;
    for (double v : {helperNaN, Inf, -Inf})
        expectSameNumber(v, THelper::strAnyToFloat(THelper::floatToStrPnt(v)), "special value");
}

TEST(HelperNumberText, Round1TakesHalvesToEven)
{
    struct Case {
        double value;
        double expected;
    };
    const Case cases[] = {
        {2.25, 2.2}, {2.35, 2.4},  {0.25, 0.2},  {0.35, 0.4},   {-2.25, -2.2}, {0.05, 0.0},
        {0.15, 0.2}, {1.04, 1.0},  {1.06, 1.1},  {-0.06, -0.1}, {100, 100},    {helperNaN, helperNaN},
        {Inf, helperNaN},  {-Inf, helperNaN},
    };
    for (const auto& c : cases)
        expectSameNumber(c.expected, THelper::round1(c.value), "round1(" + std::to_string(c.value) + ")");
}

TEST(HelperText, CaseOfTextIgnoresLetterCase)
{
    const std::vector<std::string> options = {"string", "Integer", "Double"};
    EXPECT_EQ(THelper::CaseOfText("double", options), 2);
    EXPECT_EQ(THelper::CaseOfText("STRING", options), 0);
    EXPECT_EQ(THelper::CaseOfText("integer", options), 1);
    EXPECT_EQ(THelper::CaseOfText("float", options), -1);
    EXPECT_EQ(THelper::CaseOfText("", options), -1);
    EXPECT_EQ(THelper::CaseOfText("double", {}), -1);
}

TEST(HelperText, InstrRevGivesOneBasedLastPosition)
{
    EXPECT_EQ(THelper::InstrRev("a.b.c", '.'), 4);
    EXPECT_EQ(THelper::InstrRev(".abc", '.'), 1);
    EXPECT_EQ(THelper::InstrRev("abc.", '.'), 4);
    EXPECT_EQ(THelper::InstrRev("", '.'), -1);
    EXPECT_EQ(THelper::InstrRev("abc", '.'), -1);
}

TEST(HelperNumbers, NextPow2)
{
    const std::int64_t top = std::int64_t{1} << 62;
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048}, {top - 1, top}, {top, top},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(THelper::nextPow2(value), expected) << value;
    // No 64-bit power of two lies above this: an error, not an endless loop.
    EXPECT_THROW(THelper::nextPow2(top + 1), std::out_of_range);
}

TEST(HelperNumbers, LinearRegressionFitsLeastSquaresLine)
{
    double m = -99, c = -99;
    // y = 2x + 1 with residuals +1, -2, +1 that cancel in the fit.
    const std::vector<std::pair<double, double>> points = {{0, 2}, {1, 1}, {2, 6}};
    ASSERT_TRUE(THelper::linearRegression(points, m, c));
    EXPECT_DOUBLE_EQ(m, 2.0);
    EXPECT_DOUBLE_EQ(c, 1.0);

    m = c = -99;
    const std::vector<std::pair<double, double>> sameX = {{3, 1}, {3, 5}};
    EXPECT_FALSE(THelper::linearRegression(sameX, m, c));
    EXPECT_FALSE(THelper::linearRegression({}, m, c));
    EXPECT_EQ(m, -99);
    EXPECT_EQ(c, -99);
}

TEST(HelperTime, DifferencesCountRoundedMilliseconds)
{
    const TDateTime day = 44931.0; // 2023-01-05
    const TDateTime t1 = day + 1.4 / millisPerDay;
    EXPECT_DOUBLE_EQ(THelper::secsBetween(day, t1), 0.001);
    EXPECT_DOUBLE_EQ(THelper::secsBetween(t1, day), 0.001);
    EXPECT_DOUBLE_EQ(THelper::millisBetween(day + 0.25, day), 21600000.0);

    const TDateTime later = day + 1.5;
    EXPECT_DOUBLE_EQ(THelper::millisBetween(day, later), 129600000.0);
    EXPECT_DOUBLE_EQ(THelper::secsBetween(day, later), 129600.0);
    EXPECT_DOUBLE_EQ(THelper::minutesBetween(day, later), 2160.0);
    EXPECT_DOUBLE_EQ(THelper::hoursBetween(later, day), 36.0);
    EXPECT_DOUBLE_EQ(THelper::daysBetween(day, later), 1.5);

    EXPECT_TRUE(std::isnan(THelper::millisBetween(helperNaN, day)));
    EXPECT_TRUE(std::isnan(THelper::secsBetween(day, helperNaN)));
}

TEST(HelperTime, DifferencesBeforeTheEpochFollowTheCalendar)
{
    // -1.25 is 1899-12-29 06:00, 0.25 the next day at 06:00; -0.5 and 0.5 are
    // both 1899-12-30 12:00.
    EXPECT_DOUBLE_EQ(THelper::daysBetween(-1.25, 0.25), 1.0);
    EXPECT_DOUBLE_EQ(THelper::millisBetween(-0.5, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(THelper::hoursBetween(-2.75, -1.25), 12.0); // 12-28 18:00 to 12-29 06:00
}

TEST(HelperTime, IndexToOverallTimeLandsOnWholeMilliseconds)
{
    const TDateTime start = encodeDateTime({2023, 1, 5, 12, 0, 0, 0});
    const std::int64_t startMillis = dateTimeToMillis(start);
    EXPECT_EQ(THelper::indexToOverallTime(0, 0.125, start), start);

    struct Case {
        std::int64_t ind;
        double dt;
        std::int64_t offsetMillis;
    };
    const Case cases[] = {
        {10, 0.125, 1250},
        {3, 0.3, 900},          // v = 0.8999...: whole part 1 s, then -100 ms
        {5, 0.5, 2500},         // v = 2.5: the whole part rounds to 2, the rest adds 500 ms
        {-1, 1.0, -1000},
        {2592000, 1.0, 2592000000}, // thirty days of seconds
        {1000000, 0.001, 1000000},
    };
    for (const auto& c : cases) {
        const TDateTime t = THelper::indexToOverallTime(c.ind, c.dt, start);
        EXPECT_EQ(dateTimeToMillis(t) - startMillis, c.offsetMillis) << c.ind << " x " << c.dt;
        EXPECT_EQ(t, millisToDateTime(startMillis + c.offsetMillis)) << "not on a millisecond";
    }
    EXPECT_TRUE(std::isnan(THelper::indexToOverallTime(5, 1.0, helperNaN)));
    EXPECT_TRUE(std::isnan(THelper::indexToOverallTime(5, helperNaN, start)));
    // A corrupt period must not overflow the millisecond count.
    EXPECT_TRUE(std::isnan(THelper::indexToOverallTime(1, 1e300, start)));

    const std::vector<std::int32_t> indices = {0, 10, 2};
    const TDateTimeDynArray times = THelper::indicesToOverallTimes(indices, 0.125, start);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0], start);
    EXPECT_EQ(dateTimeToMillis(times[1]) - startMillis, 1250);
    EXPECT_EQ(dateTimeToMillis(times[2]) - startMillis, 250);
}

TEST(HelperTime, SecsRoundToNearestTakesHalvesToEven)
{
    // Times on exact binary fractions of a day, so the halves are exact.
    EXPECT_EQ(THelper::secsRoundToNearest(0.4, 0), 0.4);
    EXPECT_DOUBLE_EQ(THelper::secsRoundToNearest(0.375, 5400), 0.375);      // 09:00 on the grid
    EXPECT_DOUBLE_EQ(THelper::secsRoundToNearest(0.0625, 10800), 0.0);      // 01:30, half of 3 h: down to even
    EXPECT_DOUBLE_EQ(THelper::secsRoundToNearest(0.1875, 10800), 0.25);     // 04:30: up to 06:00, even
    EXPECT_DOUBLE_EQ(THelper::secsRoundToNearest(0.390625, 5400), 0.375);   // 09:22:30 to 09:00
    EXPECT_DOUBLE_EQ(THelper::secsRoundUpToNearest(0.40625, 5400), 0.4375); // 09:45 up to 10:30
}

TEST(HelperTime, DateIsNullWithinOneMillisecond)
{
    EXPECT_TRUE(THelper::dateIsNull(nullDate));
    EXPECT_TRUE(THelper::dateIsNull(nullDate + 0.5 / millisPerDay));
    EXPECT_FALSE(THelper::dateIsNull(nullDate + 2.0 / millisPerDay));
    EXPECT_FALSE(THelper::dateIsNull(0.0));
    EXPECT_FALSE(THelper::dateIsNull(helperNaN));
}

TEST(HelperSamples, Integer24IsSignExtended)
{
    struct Case {
        TInteger24 sample;
        std::int32_t value;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0x7F}, 8388607}, {{0x00, 0x00, 0x80}, -8388608}, {{0xFF, 0xFF, 0xFF}, -1},
        {{0x01, 0x00, 0x00}, 1},       {{0x00, 0x01, 0x00}, 256},      {{0x34, 0x12, 0xF0}, -1043916},
    };
    for (const auto& c : cases) {
        const std::int32_t converted = c.sample;
        EXPECT_EQ(converted, c.value);
    }
}

TEST(HelperSamples, ConvertersKeepValuesUnscaled)
{
    std::vector<float> out = {9, 9, 9, 9, 9};
    const std::vector<std::int16_t> shorts = {-32768, -1, 0, 32767};
    smallIntsToSingles(shorts, out);
    EXPECT_EQ(out, (std::vector<float>{-32768, -1, 0, 32767}));

    const std::vector<std::int32_t> ints = {16777217, -2147483647 - 1, 5};
    integersToSingles(ints, out);
    EXPECT_EQ(out, (std::vector<float>{16777216.0f, -2147483648.0f, 5.0f})); // 2^24 + 1 ties to even

    const std::vector<TInteger24> int24s = {{0xFF, 0xFF, 0x7F}, {0x00, 0x00, 0x80}, {0xFF, 0xFF, 0xFF}};
    integer24sToSingles(int24s, out);
    EXPECT_EQ(out, (std::vector<float>{8388607.0f, -8388608.0f, -1.0f}));

    const std::vector<double> values = {1.5, -2.0};
    std::vector<double> copy = copyDoubleArray(values);
    EXPECT_EQ(copy, values);
    fillDoubleArray(copy, 7.0);
    EXPECT_EQ(copy, (std::vector<double>{7.0, 7.0}));
    EXPECT_EQ(values[0], 1.5);
}

TEST(HelperSamples, ConvertersReportProgressEveryTenMillionSamples)
{
    struct Case {
        std::size_t count;
        std::vector<double> positions;
        int processed;
    };
    const Case cases[] = {
        {0, {0}, 1},
        {3, {0, 0}, 2},
        {10'000'000, {0, 0}, 2},
        {10'000'001, {0, 0, 10'000'000}, 3},
    };
    for (const auto& c : cases) {
        const std::vector<std::int16_t> samples(c.count, 3);
        std::vector<float> out;
        test::RecordingProgress progress;
        smallIntsToSingles(samples, out, &progress);
        EXPECT_EQ(progress.maximum, static_cast<double>(c.count));
        EXPECT_EQ(progress.positions, c.positions) << c.count;
        EXPECT_EQ(progress.processed, c.processed) << c.count;
        ASSERT_EQ(out.size(), c.count);
    }
    // The other converters share the schedule.
    test::RecordingProgress progress;
    std::vector<float> out;
    integersToSingles(std::vector<std::int32_t>(5, 1), out, &progress);
    integer24sToSingles(std::vector<TInteger24>(5), out, &progress);
    EXPECT_EQ(progress.positions, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(progress.processed, 4);
}
