#pragma once

#include "analysis/BandImage.h"
#include "core/ColourMap.h"
#include "core/FormatSettings.h"
#include "core/WrappedBool.h"
#include "dsp/LeqLpkSEL.h"
#include "recordings/PeriodLevels.h"

#include <optional>
#include <span>
#include <string>

namespace snv {

// Where the parts of the band spectrogram lie in a paint box of W x H
// pixels: the image in columns 60 ... W - 61 and rows 0 ... H - 31, band
// labels in the 60 px on the left, the colour scale in the 60 px on the right,
// time labels in the 30 px at the bottom.
struct TBandSpectrogramLayout {
    static constexpr int imageLeft = 60;

    int W = 0;
    int H = 0;

    int imageWidth() const { return W - 120; }
    int imageHeight() const { return H - 30; }
    // Too small an area draws nothing.
    bool drawable() const { return imageWidth() >= 1 && imageHeight() >= 2; }
};

// Lower and upper level of the colour scale.
struct TBandLevelLimits {
    double min = 0;
    double max = 0;
};

// The lowest and highest band level that is a finite number over all
// periods (unweighted); none when the first period has no band levels or no
// level is a number, or when cancel is set before the end.
std::optional<TBandLevelLimits> bandSpectrogramLevelRange(const TPeriodLevels& periods,
                                                          const TWrappedBool* cancel = nullptr);

// The limits to draw with: the two edit texts when both read as numbers in
// the locale, otherwise the data's range; none unless both are finite and
// min < max.
std::optional<TBandLevelLimits> bandSpectrogramLimits(const std::string& minText, const std::string& maxText,
                                                      std::optional<TBandLevelLimits> dataRange,
                                                      const TFormatSettings& format = TFormatSettings{});

// The band of pixel row y (0 at the top) of an image ih rows high showing nb
// bands: Round((nb - 1)(ih - 1 - y) / (ih - 1)), at most nb - 1; band 0 at
// the bottom.  ih >= 2.
int bandSpectrogramBandOfRow(int y, int ih, int nb);
// The first period of pixel column x of an image iw wide showing n periods:
// Floor(x n / iw) in integers, at most n - 1.  iw >= 1.
int bandSpectrogramPeriodOfColumn(int x, int iw, int n);
// The periods column x covers, first ... last: one period per column when
// the image is as wide as the periods or wider, else every period up to the
// next column's first.
struct TColumnPeriods {
    int first = 0;
    int last = 0;
};
TColumnPeriods bandSpectrogramPeriodsOfColumn(int x, int iw, int n);

// The weighted level of band b in period t, a missing one filled from the
// neighbouring periods of the band when there are more than two periods: the
// first period takes the second, the last the one before it; otherwise the
// next period when the previous is missing, the mean (in dB) of both when
// both are numbers, else the previous.  NaN when still missing.  Levels that
// are not finite are missing.
double bandSpectrogramCell(const TPeriodLevels& periods, int t, int b, double weight);

// The picture: iw x ih pixels, period columns left to right, bands bottom to
// top, each cell in the map's colour of (level - min) / (max - min) limited to
// 0 ... 1, missing cells in its no-data colour.  A column covering several
// periods shows the highest of their cells, so that an event of one period
// stays in the picture however narrow it is.  weights holds the gain of each
// band of the recorder shown.  Empty when the periods have no band levels or
// the size is too small.  The columns are worked out on up to maxWorkers
// threads (0: every core).
TBandImage bandSpectrogramImage(const TPeriodLevels& periods, std::span<const double> weights,
                                const TColourMap& map, TBandLevelLimits limits, int iw, int ih,
                                unsigned maxWorkers = 0);

// The unweighted, unfilled level under the mouse at (x, y) of the paint box,
// the highest of the periods its column covers; none outside the image or
// where every such level is missing.
std::optional<double> bandSpectrogramHoverLevel(const TPeriodLevels& periods, TBandSpectrogramLayout layout,
                                                double x, double y);

} // namespace snv
