#pragma once

#include "core/DateTime.h"
#include "core/FormatSettings.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace snv {

enum class TTimeBase { Days, Hours, Minutes, Seconds, Milliseconds };

// One label of a time axis; pos is its place along the range, 0 at the start
// and 1 at the end.
struct TTimeLabel {
    std::string text;
    TDateTime date = 0;
    double pos = 0;

    TTimeLabel() = default;
    TTimeLabel(std::string text, TDateTime date, double pos)
        : text(std::move(text)), date(date), pos(pos)
    {
    }
};

using TTimeLabels = std::vector<TTimeLabel>;

// A span of time: the user's selection, the span of an analysis or of a
// calibration.  Copied by value.  Both times are NaN until set.
//
// The times are compared and subtracted as whole milliseconds, so a time that
// was computed on a millisecond boundary tests exactly against the range.
struct TTimeRange {
    TDateTime startTime = nan();
    TDateTime endTime = nan();

    TTimeRange() = default;
    TTimeRange(TDateTime start, TDateTime end) : startTime(start), endTime(end) {}

    void clear();
    // Both times set and at least a millisecond apart.
    bool exists() const;
    // Swaps the times of an existing range that runs backwards.
    void checkReverse();
    // startTime <= t < endTime.
    bool timeWithinBounds(TDateTime t) const;
    // The time a portion p of the way from start to end, on a whole millisecond.
    TDateTime timeAtPortion(double p) const;

    // Distances between the two times, never negative; NaN unless both are set.
    double totalMillis() const;
    double totalSeconds() const;
    double totalMinutes() const;
    double totalHours() const;
    double totalDays() const;

    TTimeBase timeBase() const;
    // The pattern of the axis labels ('/' and ':' become the locale's separators).
    std::string timeBaseFormat() const;
    // The same pattern as written in an axis title.
    std::string timeBaseString() const;
    // Labels at whole units of the time base, about one per 100 pixels of an
    // axis w pixels long.  A range of no length gets one label at its start;
    // a range not set, running backwards, or an axis of no width gets none.
    TTimeLabels getTimeLabels(double w, const TFormatSettings& format = TFormatSettings{}) const;

private:
    static constexpr TDateTime nan() { return std::numeric_limits<double>::quiet_NaN(); }
    bool hasBothTimes() const;
};

} // namespace snv
