#include "core/Helper.h"
#include "core/TimeRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace snv;

namespace {

constexpr double timeRangeNaN = std::numeric_limits<double>::quiet_NaN();

TDateTime timeRangeAt(int hour, int minute, int second, int millis = 0, int day = 5, int month = 1, int year = 2023)
{
    return encodeDateTime({year, month, day, hour, minute, second, millis});
}

std::vector<std::string> texts(const TTimeLabels& labels)
{
    std::vector<std::string> out;
    for (const auto& label : labels)
        out.push_back(label.text);
    return out;
}

} // namespace

TEST(TimeRange, RangeNotSetHasNoExtent)
{
    TTimeRange range;
    EXPECT_FALSE(range.exists());
    EXPECT_FALSE(range.timeWithinBounds(timeRangeAt(10, 0, 0)));
    EXPECT_TRUE(std::isnan(range.totalMillis()));
    EXPECT_TRUE(std::isnan(range.timeAtPortion(0.5)));
    EXPECT_TRUE(range.getTimeLabels(500).empty());

    range = TTimeRange(timeRangeAt(10, 0, 0), timeRangeNaN);
    EXPECT_FALSE(range.exists());
    EXPECT_FALSE(range.timeWithinBounds(timeRangeAt(10, 0, 0)));
    EXPECT_TRUE(range.getTimeLabels(500).empty());

    range = TTimeRange(timeRangeAt(10, 0, 0), timeRangeAt(11, 0, 0));
    ASSERT_TRUE(range.exists());
    range.clear();
    EXPECT_TRUE(std::isnan(range.startTime));
    EXPECT_TRUE(std::isnan(range.endTime));
    EXPECT_FALSE(range.exists());
}

TEST(TimeRange, EqualTimesAreSetButDoNotExist)
{
    const TDateTime t = timeRangeAt(10, 15, 30, 250);
    TTimeRange range(t, t);
    EXPECT_FALSE(range.exists());
    EXPECT_FALSE(range.timeWithinBounds(t));
    EXPECT_EQ(range.totalMillis(), 0.0);
    range.checkReverse();
    EXPECT_EQ(range.startTime, t);
    EXPECT_EQ(range.endTime, t);

    // Times less than half a millisecond apart are the same time.
    EXPECT_FALSE(TTimeRange(t, t + 0.4 / millisPerDay).exists());
    EXPECT_TRUE(TTimeRange(t, incMilliSecond(t, 1)).exists());

    // A range of no length still labels its place, without dividing by zero.
    const TTimeLabels labels = range.getTimeLabels(800);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "15:30.250");
    EXPECT_EQ(labels[0].date, t);
    EXPECT_EQ(labels[0].pos, 0.0);
}

TEST(TimeRange, CheckReverseSwapsOnlyBackwardRanges)
{
    TTimeRange backwards(timeRangeAt(11, 0, 0), timeRangeAt(10, 0, 0));
    EXPECT_TRUE(backwards.exists());
    backwards.checkReverse();
    EXPECT_EQ(backwards.startTime, timeRangeAt(10, 0, 0));
    EXPECT_EQ(backwards.endTime, timeRangeAt(11, 0, 0));
    backwards.checkReverse();
    EXPECT_EQ(backwards.startTime, timeRangeAt(10, 0, 0));
}

TEST(TimeRange, WithinBoundsIncludesStartExcludesEnd)
{
    const TTimeRange range(timeRangeAt(10, 0, 0), timeRangeAt(11, 0, 0));
    // The same instants reached by other arithmetic, which need not give the
    // same bits.
    const TDateTime startByIndex = THelper::indexToOverallTime(3600, 1.0, timeRangeAt(9, 0, 0));
    const TDateTime startBySum = timeRangeAt(9, 0, 0) + 3600.0 / secsPerDay;
    const TDateTime endBySum = timeRangeAt(10, 0, 0) + 1.0 / 24.0;
    struct Case {
        TDateTime t;
        bool within;
        const char* what;
    };
    const Case cases[] = {
        {timeRangeAt(10, 0, 0), true, "start"},
        {timeRangeAt(11, 0, 0), false, "end"},
        {timeRangeAt(10, 59, 59, 999), true, "last millisecond"},
        {timeRangeAt(9, 59, 59, 999), false, "millisecond before start"},
        {timeRangeAt(10, 30, 0), true, "middle"},
        {startByIndex, true, "start by index"},
        {startBySum, true, "start by sum"},
        {endBySum, false, "end by sum"},
        {timeRangeAt(10, 0, 0) - 0.4 / millisPerDay, true, "start less 0.4 ms"},
        {timeRangeAt(11, 0, 0) - 0.4 / millisPerDay, false, "end less 0.4 ms"},
        {timeRangeNaN, false, "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(range.timeWithinBounds(c.t), c.within) << c.what;
}

TEST(TimeRange, TimeAtPortionLandsOnWholeMilliseconds)
{
    const TTimeRange range(timeRangeAt(10, 0, 0), timeRangeAt(11, 0, 0));
    EXPECT_EQ(range.timeAtPortion(0), range.startTime);
    EXPECT_EQ(range.timeAtPortion(1), range.endTime);
    EXPECT_EQ(range.timeAtPortion(0.5), timeRangeAt(10, 30, 0));
    EXPECT_EQ(range.timeAtPortion(-0.5), timeRangeAt(9, 30, 0));
    EXPECT_EQ(range.timeAtPortion(1.0 / 3), timeRangeAt(10, 20, 0));
    EXPECT_EQ(TTimeRange(timeRangeAt(11, 0, 0), timeRangeAt(10, 0, 0)).timeAtPortion(0.25), timeRangeAt(10, 45, 0));
    EXPECT_EQ(TTimeRange(timeRangeAt(10, 0, 0), timeRangeAt(10, 0, 0, 10)).timeAtPortion(1.0 / 3), timeRangeAt(10, 0, 0, 3));
    EXPECT_TRUE(std::isnan(range.timeAtPortion(timeRangeNaN)));
    EXPECT_TRUE(std::isnan(range.timeAtPortion(1e30)));
}

TEST(TimeRange, DurationsAreDistances)
{
    for (const TTimeRange& range : {TTimeRange(timeRangeAt(10, 15, 30), timeRangeAt(16, 15, 30)), TTimeRange(timeRangeAt(16, 15, 30), timeRangeAt(10, 15, 30))}) {
        EXPECT_EQ(range.totalMillis(), 21600000.0);
        EXPECT_EQ(range.totalSeconds(), 21600.0);
        EXPECT_EQ(range.totalMinutes(), 360.0);
        EXPECT_EQ(range.totalHours(), 6.0);
        EXPECT_EQ(range.totalDays(), 0.25);
    }
}

TEST(TimeRange, TimeBaseAtItsThresholds)
{
    struct Case {
        std::int64_t millis;
        TTimeBase base;
        const char* format;
        const char* title;
    };
    const Case cases[] = {
        {172800001, TTimeBase::Days, "mm/dd hh", "mm/dd hh"},
        {172800000, TTimeBase::Hours, "mm/dd hh:nn", "mm/dd hh:mm"},
        {7200001, TTimeBase::Hours, "mm/dd hh:nn", "mm/dd hh:mm"},
        {7200000, TTimeBase::Minutes, "hh:nn", "hh:mm"},
        {120001, TTimeBase::Minutes, "hh:nn", "hh:mm"},
        {120000, TTimeBase::Seconds, "hh:nn:ss", "hh:mm:ss"},
        {2001, TTimeBase::Seconds, "hh:nn:ss", "hh:mm:ss"},
        {2000, TTimeBase::Milliseconds, "nn:ss.zzz", "nn:ss.zzz"},
        {0, TTimeBase::Milliseconds, "nn:ss.zzz", "nn:ss.zzz"},
    };
    const TDateTime start = timeRangeAt(23, 59, 59, 999);
    for (const auto& c : cases) {
        const TDateTime end = incMilliSecond(start, c.millis);
        for (const TTimeRange& range : {TTimeRange(start, end), TTimeRange(end, start)}) {
            EXPECT_EQ(range.timeBase(), c.base) << c.millis;
            EXPECT_EQ(range.timeBaseFormat(), c.format) << c.millis;
            EXPECT_EQ(range.timeBaseString(), c.title) << c.millis;
        }
    }
}

TEST(TimeRange, HourLabelsAtWholeHours)
{
    const TTimeRange range(timeRangeAt(10, 15, 30), timeRangeAt(16, 15, 30));
    const TTimeLabels labels = range.getTimeLabels(300, TFormatSettings::invariant());
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(texts(labels), (std::vector<std::string>{"01/05 11:00", "01/05 13:00", "01/05 15:00"}));
    const double minutesFromStart[] = {44.5, 164.5, 284.5};
    const TDateTime dates[] = {timeRangeAt(11, 0, 0), timeRangeAt(13, 0, 0), timeRangeAt(15, 0, 0)};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(labels[i].date, dates[i]);
        EXPECT_DOUBLE_EQ(labels[i].pos, minutesFromStart[i] / 360);
    }

    // A wide axis would want steps below one hour: one hour it is.
    EXPECT_EQ(texts(range.getTimeLabels(1000, TFormatSettings::invariant())),
              (std::vector<std::string>{"01/05 11:00", "01/05 12:00", "01/05 13:00", "01/05 14:00",
                                        "01/05 15:00", "01/05 16:00"}));
}

TEST(TimeRange, MillisecondLabelsFromTheStart)
{
    const TTimeRange range(timeRangeAt(10, 15, 59, 500), timeRangeAt(10, 16, 1, 0));
    const TTimeLabels labels = range.getTimeLabels(1000, TFormatSettings::invariant());
    ASSERT_EQ(labels.size(), 10u);
    EXPECT_EQ(labels[0].text, "15:59.500");
    EXPECT_EQ(labels[3].text, "15:59.950");
    EXPECT_EQ(labels[4].text, "16:00.100");
    EXPECT_EQ(labels[9].text, "16:00.850");
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].date, incMilliSecond(range.startTime, 150 * static_cast<std::int64_t>(i)));
        EXPECT_DOUBLE_EQ(labels[i].pos, 0.1 * static_cast<double>(i));
    }
}

TEST(TimeRange, LabelTextsForEachTimeBase)
{
    TFormatSettings dots;
    dots.dateSeparator = '.';
    dots.timeSeparator = '.';
    struct Case {
        TTimeRange range;
        double w;
        std::vector<std::string> invariant;
        std::vector<std::string> localised;
        std::vector<double> pos;
    };
    const Case cases[] = {
        // Days: from the next midnight, c = floor(5 / 2.5) = 2 days.
        {TTimeRange(timeRangeAt(10, 0, 0, 0, 1, 3), timeRangeAt(10, 0, 0, 0, 6, 3)), 250,
         {"03/02 00", "03/04 00", "03/06 00"}, {"03.02 00", "03.04 00", "03.06 00"},
         {14.0 / 120, 62.0 / 120, 110.0 / 120}},
        // Days starting at midnight, over the leap day.
        {TTimeRange(timeRangeAt(0, 0, 0, 0, 28, 2, 2024), timeRangeAt(0, 0, 0, 0, 2, 3, 2024)), 400,
         {"02/28 00", "02/29 00", "03/01 00"}, {"02.28 00", "02.29 00", "03.01 00"}, {0.0, 1.0 / 3, 2.0 / 3}},
        // Minutes: from the next whole minute, c = floor(10 / 5) = 2.
        {TTimeRange(timeRangeAt(10, 0, 30), timeRangeAt(10, 10, 30)), 500,
         {"10:01", "10:03", "10:05", "10:07", "10:09"}, {"10.01", "10.03", "10.05", "10.07", "10.09"},
         {0.5 / 10, 2.5 / 10, 4.5 / 10, 6.5 / 10, 8.5 / 10}},
        // Seconds: c = floor(10 / 10) = 1, from the next whole second.
        {TTimeRange(timeRangeAt(23, 59, 55, 250), timeRangeAt(0, 0, 5, 250, 6)), 1000,
         {"23:59:56", "23:59:57", "23:59:58", "23:59:59", "00:00:00", "00:00:01", "00:00:02", "00:00:03",
          "00:00:04", "00:00:05"},
         {"23.59.56", "23.59.57", "23.59.58", "23.59.59", "00.00.00", "00.00.01", "00.00.02", "00.00.03",
          "00.00.04", "00.00.05"},
         {0.075, 0.175, 0.275, 0.375, 0.475, 0.575, 0.675, 0.775, 0.875, 0.975}},
    };
    for (const auto& c : cases) {
        const TTimeLabels labels = c.range.getTimeLabels(c.w, TFormatSettings::invariant());
        EXPECT_EQ(texts(labels), c.invariant);
        EXPECT_EQ(texts(c.range.getTimeLabels(c.w, dots)), c.localised);
        ASSERT_EQ(labels.size(), c.pos.size());
        for (std::size_t i = 0; i < labels.size(); ++i)
            EXPECT_NEAR(labels[i].pos, c.pos[i], 1e-12) << c.invariant[i];
    }
}

TEST(TimeRange, LabelsFollowTheGivenLocale)
{
    TFormatSettings dashes;
    dashes.dateSeparator = '-';
    dashes.timeSeparator = 'h';
    EXPECT_EQ(texts(TTimeRange(timeRangeAt(10, 15, 30), timeRangeAt(16, 15, 30)).getTimeLabels(300, dashes)),
              (std::vector<std::string>{"01-05 11h00", "01-05 13h00", "01-05 15h00"}));
    // Without one, the neutral separators.
    EXPECT_EQ(texts(TTimeRange(timeRangeAt(10, 15, 30), timeRangeAt(16, 15, 30)).getTimeLabels(300)),
              (std::vector<std::string>{"01/05 11:00", "01/05 13:00", "01/05 15:00"}));
}

TEST(TimeRange, LabelCountFollowsTheAxisWidth)
{
    // Two years over 800 pixels: c = floor(730 / 8) = 91 days.
    const TTimeRange years(timeRangeAt(6, 0, 0, 0, 1, 1, 2021), timeRangeAt(6, 0, 0, 0, 1, 1, 2023));
    const TTimeLabels labels = years.getTimeLabels(800);
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(labels[0].date, encodeDateTime({2021, 1, 2}));
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].date - labels[i - 1].date, 91.0);

    // An axis narrower than a label: one label; no width: none.
    EXPECT_EQ(years.getTimeLabels(1).size(), 1u);
    EXPECT_EQ(years.getTimeLabels(1e-300).size(), 1u);
    EXPECT_TRUE(years.getTimeLabels(0).empty());
    EXPECT_TRUE(years.getTimeLabels(-100).empty());
    EXPECT_TRUE(years.getTimeLabels(timeRangeNaN).empty());
    EXPECT_TRUE(TTimeRange(years.endTime, years.startTime).getTimeLabels(800).empty());
}
