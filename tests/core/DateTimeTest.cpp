#include "core/DateTime.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace snv;

namespace {

bool sameParts(const TDateTimeParts& a, const TDateTimeParts& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour
        && a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

std::string text(const TDateTimeParts& p)
{
    return formatDateTime("yyyy/mm/dd hh:nn:ss.zzz", encodeDateTime(p));
}

// The calendar written out independently of the code under test.
bool leap(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

void nextDay(TDateTimeParts& p)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int length = p.month == 2 && leap(p.year) ? 29 : lengths[p.month - 1];
    if (++p.day > length) {
        p.day = 1;
        if (++p.month > 12) {
            p.month = 1;
            ++p.year;
        }
    }
}

} // namespace

TEST(DateTime, SerialDatesCountDaysFrom18991230)
{
    struct Case {
        TDateTimeParts date;
        double serial;
    };
    const Case cases[] = {
        {{1899, 12, 30}, 0},         {{1899, 12, 31}, 1},       {{1900, 1, 1}, 2},
        {{1900, 2, 28}, 60},         {{1900, 3, 1}, 61},        {{1999, 12, 31}, 36525},
        {{2000, 1, 1}, 36526},       {{2000, 2, 29}, 36585},    {{2000, 3, 1}, 36586},
        {{2023, 1, 5}, 44931},       {{2024, 2, 29}, 45351},    {{2024, 3, 1}, 45352},
        {{2100, 3, 1}, 73110},       {{1899, 12, 29}, -1},      {{1800, 1, 1}, -36522},
        {{1600, 1, 1}, -109571},     {{1, 1, 1}, -693593},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeDateTime(c.date), c.serial) << text(c.date);
        EXPECT_TRUE(sameParts(decodeDateTime(c.serial), c.date)) << c.serial;
    }
}

TEST(DateTime, TimeOfDayIsTheFraction)
{
    EXPECT_EQ(encodeDateTime({2023, 1, 5, 12, 0, 0, 0}), 44931.5);
    EXPECT_EQ(encodeDateTime({2023, 1, 5, 6, 0, 0, 0}), 44931.25);
    EXPECT_EQ(encodeDateTime({2023, 1, 5, 18, 0, 0, 0}), 44931.75);
    // Before 1899-12-30 the fraction still counts forwards from midnight.
    EXPECT_EQ(encodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
    EXPECT_EQ(encodeDateTime({1899, 12, 28, 18, 0, 0, 0}), -2.75);
    EXPECT_TRUE(sameParts(decodeDateTime(-1.25), {1899, 12, 29, 6, 0, 0, 0}));
    // -0.5 and 0.5 are both noon of 1899-12-30.
    EXPECT_TRUE(sameParts(decodeDateTime(-0.5), {1899, 12, 30, 12, 0, 0, 0}));
    EXPECT_TRUE(sameParts(decodeDateTime(0.5), {1899, 12, 30, 12, 0, 0, 0}));
}

TEST(DateTime, EveryDayOfEightCenturiesRoundTrips)
{
    TDateTimeParts p{1600, 1, 1};
    std::int64_t serial = -109571;
    int failures = 0;
    for (; p.year <= 2400 && failures < 5; nextDay(p), ++serial) {
        const std::int64_t ofDay = (serial * 7919 + 13) % millisPerDayInt;
        const std::int64_t millisOfDay = ofDay < 0 ? ofDay + millisPerDayInt : ofDay;
        p.hour = static_cast<int>(millisOfDay / 3600000);
        p.minute = static_cast<int>(millisOfDay / 60000 % 60);
        p.second = static_cast<int>(millisOfDay / 1000 % 60);
        p.millisecond = static_cast<int>(millisOfDay % 1000);
        const TDateTime t = encodeDateTime(p);
        const bool ok = sameParts(decodeDateTime(t), p) && std::trunc(t) == static_cast<double>(serial)
                     && dateTimeToMillis(t) == serial * millisPerDayInt + millisOfDay;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << text(p) << " serial " << serial << " encoded " << t;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(DateTime, InvalidPartsRaise)
{
    const TDateTimeParts invalid[] = {
        {2023, 2, 29}, {1900, 2, 29}, {2100, 2, 29}, {2023, 13, 1}, {2023, 0, 1},     {2023, 4, 31},
        {0, 1, 1},     {10000, 1, 1}, {2023, 1, 1, 24}, {2023, 1, 1, 0, 60}, {2023, 1, 1, 0, 0, 60},
        {2023, 1, 1, 0, 0, 0, 1000},  {2023, 1, 1, -1},
    };
    for (const auto& p : invalid) {
        EXPECT_FALSE(isValidDateTime(p)) << p.year << "-" << p.month << "-" << p.day;
        EXPECT_THROW(encodeDateTime(p), EConvertError);
    }
    EXPECT_TRUE(isValidDateTime({2000, 2, 29}));
    EXPECT_TRUE(isValidDateTime({9999, 12, 31, 23, 59, 59, 999}));
}

TEST(DateTime, MillisecondCountRunsWithRealTime)
{
    for (std::int64_t m : {std::int64_t{-86400001}, std::int64_t{-86400000}, std::int64_t{-43200000},
                           std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{86399999},
                           std::int64_t{3882096000000}, std::int64_t{3882096000001}}) {
        EXPECT_EQ(dateTimeToMillis(millisToDateTime(m)), m) << m;
    }
    // One millisecond before 1899-12-30 00:00 is the last of 1899-12-29.
    EXPECT_TRUE(sameParts(decodeDateTime(millisToDateTime(-1)), {1899, 12, 29, 23, 59, 59, 999}));
    // The time of day rounds to the nearest millisecond, up into the next day.
    EXPECT_EQ(dateTimeToMillis(44931.0 + 0.4 / millisPerDay), 44931 * millisPerDayInt);
    EXPECT_EQ(dateTimeToMillis(44931.0 + 0.6 / millisPerDay), 44931 * millisPerDayInt + 1);
    EXPECT_TRUE(sameParts(decodeDateTime(44931.0 + 0.99999999999), {2023, 1, 6}));
}

TEST(DateTime, IncMilliSecondCrossesDaysBothWays)
{
    const TDateTime lastOfDay = encodeDateTime({2023, 12, 31, 23, 59, 59, 999});
    EXPECT_TRUE(sameParts(decodeDateTime(incMilliSecond(lastOfDay, 1)), {2024, 1, 1}));
    EXPECT_EQ(incMilliSecond(lastOfDay, 1), encodeDateTime({2024, 1, 1}));
    EXPECT_TRUE(sameParts(decodeDateTime(incMilliSecond(encodeDateTime({2024, 3, 1}), -1)),
                          {2024, 2, 29, 23, 59, 59, 999}));
    // Before 1899-12-30 a millisecond later is still later.
    EXPECT_TRUE(sameParts(decodeDateTime(incMilliSecond(-1.25, 1)), {1899, 12, 29, 6, 0, 0, 1}));
    EXPECT_TRUE(sameParts(decodeDateTime(incMilliSecond(-1.0, -1)), {1899, 12, 28, 23, 59, 59, 999}));
    EXPECT_TRUE(sameParts(decodeDateTime(incMilliSecond(-0.75, 6 * 3600000)), {1899, 12, 31, 0, 0, 0, 0}));
    EXPECT_TRUE(std::isnan(incMilliSecond(std::numeric_limits<double>::quiet_NaN(), 5)));
}

TEST(DateTime, NonFiniteTimesDoNotBreakConversions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(dateTimeToMillis(nan), 0);
    EXPECT_EQ(dateTimeToMillis(inf), 0);
    EXPECT_NO_THROW(decodeDateTime(nan));
    EXPECT_NO_THROW(formatDateTime("yyyy/mm/dd", -inf));
    // Far beyond any real date: clamped, still defined.
    EXPECT_GT(dateTimeToMillis(1e300), 0);
    EXPECT_LT(dateTimeToMillis(-1e300), 0);
}

TEST(DateTime, FormatUsesTheGivenSeparators)
{
    const TDateTime t = encodeDateTime({2023, 1, 5, 13, 4, 5, 6});
    EXPECT_EQ(formatDateTime("yyyy/mm/dd hh:nn:ss.zzz", t), "2023/01/05 13:04:05.006");

    TFormatSettings german;
    german.dateSeparator = '.';
    german.timeSeparator = ':';
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn", t, german), "05.01.2023 13:04");

    TFormatSettings other;
    other.dateSeparator = '-';
    other.timeSeparator = '.';
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"mm/dd hh", "01-05 13"},
        {"mm/dd hh:nn", "01-05 13.04"},
        {"hh:nn", "13.04"},
        {"hh:nn:ss", "13.04.05"},
        {"nn:ss.zzz", "04.05.006"},
        {"yyyy-mm-dd_hh", "2023-01-05_13"},
        {"[hh] x", "[13] x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(c.pattern, t, other), c.expected) << c.pattern;

    EXPECT_EQ(formatDateTime("yyyy/mm/dd hh:nn:ss.zzz", encodeDateTime({1, 1, 1})), "0001/01/01 00:00:00.000");
    EXPECT_EQ(formatDateTime("yyyy/mm/dd", nullDate), "0000/12/31");
}
