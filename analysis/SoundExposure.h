#pragma once

#include "core/DateTime.h"
#include "core/TimeRange.h"
#include "core/WrappedBool.h"
#include "dsp/LeqLpkSEL.h"
#include "dsp/Weighting.h"
#include "recordings/PeriodLevels.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace snv {

// The broadband level and cumulative sound exposure of every period of a
// selection for one recorder.  Periods that no level file answers (a gap
// between recordings) hold no level and keep the exposure flat; they are
// not stored, so a selection across a long gap costs no more than its
// recordings.
struct TSoundExposure {
    // Consecutive periods answered by one level file.
    struct TRun {
        std::size_t first = 0;
        std::vector<double> levels;   // L(i), NaN where missing
        std::vector<double> exposure; // E(i) = E(i - 1) + 10^(L(i)/10) dt; flat where L is missing
    };

    std::size_t periodCount = 0; // n
    TTimeRange timeRange;        // t(i): portion i/(n - 1) of it
    std::vector<TRun> runs;      // in rising periods
    double lowest = std::numeric_limits<double>::quiet_NaN();  // over the levels that are numbers
    double highest = std::numeric_limits<double>::quiet_NaN();
    double totalExposure = 0; // Etot = E(n - 1)
    // Where 5 % and 95 % of the total are reached, as a fraction of the
    // selection (linear between periods), and the time there; NaN when not
    // reached.
    double fraction5 = std::numeric_limits<double>::quiet_NaN();
    double fraction95 = std::numeric_limits<double>::quiet_NaN();
    TDateTime time5 = std::numeric_limits<double>::quiet_NaN();
    TDateTime time95 = std::numeric_limits<double>::quiet_NaN();

    bool hasExposure() const { return totalExposure > 0; }
    std::size_t size() const { return periodCount; }
    // L(i), NaN where missing or without a file.
    double level(std::size_t i) const;
    // E(i).
    double exposureAt(std::size_t i) const;
    // E(i) * 100 / Etot; NaN when the total exposure is 0.
    double cumulativePercent(std::size_t i) const;
    TDateTime time(std::size_t i) const;
};

// The level of a period: its Leq under the linear weighting, otherwise the
// energy sum of its band levels plus the weighting's gain at each band's
// exact centre (NaN without band levels).  Levels that are not finite are
// missing.
double periodExposureLevel(const TLeqLpkSEL& period, const TWeighting& weighting);

// The series of the exposure window; dt is the period, s.  Levels are worked
// out on up to maxWorkers threads (0: one per processor).  Once cancel is set
// the computation stops within a few thousand periods and returns no levels.
TSoundExposure computeSoundExposure(const TPeriodLevels& periods, const TWeighting& weighting, double dt,
                                    const TTimeRange& timeRange, unsigned maxWorkers = 0,
                                    const TWrappedBool* cancel = nullptr);

// A point of a line on a chart.
struct TLinePoint {
    double key = 0;
    double value = 0;
};

// The points the chart draws of the level line (values L(i)) and of the
// cumulative line (E(i) * 100 / Etot), at the times t(i): every period
// while there are at most 2 * buckets of them; else the periods cut into
// `buckets` runs, each giving its lowest and highest value in time order, or
// one missing point (NaN) when it holds no value, so that peaks and long gaps
// stay visible while the chart draws a few thousand points.
std::vector<TLinePoint> exposureLevelLine(const TSoundExposure& exposure, std::size_t buckets);
std::vector<TLinePoint> exposureCumulativeLine(const TSoundExposure& exposure, std::size_t buckets);

// The left axis: RoundTo(Floor(lowest), tens) - 10 to RoundTo(Ceil(highest),
// tens) + 10, halves to even; none without levels.
struct TExposureLevelAxis {
    double bottom = 0;
    double top = 0;
};
std::optional<TExposureLevelAxis> exposureLevelAxis(const TSoundExposure& exposure);

// The 5 % and 95 % marks over the plot: vertical lines at x5 and x95 from the
// top to the bottom of the plot, horizontal lines across at the 95 % and 5 %
// heights of the right axis, and the parts outside 5 ... 95 % shaded in
// $FF8D9EBC at opacity 0.3.  None while either fraction is missing.
struct TExposureOverlay {
    double x5 = 0;
    double x95 = 0;
    double y95 = 0; // yt + 0.05 yh
    double y5 = 0;  // yt + 0.95 yh
};
inline constexpr std::uint32_t exposureShadeColour = 0xFF8D9EBC;
inline constexpr double exposureShadeOpacity = 0.3;
std::optional<TExposureOverlay> exposureOverlay(const TSoundExposure& exposure, double xs, double xw, double yt,
                                                double yh);

// Height of the exposure table with rowCount rows of rowHeight px beside a
// chart chartHeight px high: (rowCount + 1) rows, or chartHeight / 2 - 9 when
// that is more than chartHeight / 2 - 10.
double exposureTableHeight(int rowCount, double rowHeight, double chartHeight);

} // namespace snv
