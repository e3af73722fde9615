#pragma once

#include "core/ColourMap.h"
#include "core/DateTime.h"
#include "core/ThirdOctaveBands.h"
#include "core/TimeRange.h"
#include "recordings/SpectrogramParams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snv {

class TWeighting;

// Images are ARGB pixels row by row: pixel (x, y) at index y * width + x,
// y = 0 at the top.

// The band that pixel row y of an image h rows high shows: the bottom row
// band 0, the top row maxBandInd, evenly between (halves to even).  An image
// one row high shows band 0.
int spectrogramBandOfRow(int y, int h, int maxBandInd);

// The colour table index (0 ... 255) of a cached level v (not 0) in a band of
// weight w on a colour scale from minLev to maxLev; 0 (the no-data colour)
// when the scale has no height or the index is not a number.
int spectrogramColourIndex(std::uint8_t v, double w, double minLev, double maxLev);

// The cache rows that pixel column x of an image w columns wide covers, for
// a display span of length rows from row displayStart: a column narrower
// than a row covers the row it starts in.
struct TRowRun {
    std::int64_t first = 0;
    std::int64_t last = -1;
};
TRowRun spectrogramColumnRows(int x, int w, std::int64_t displayStart, std::int64_t length);

// The spectrogram of the shown span, w x h pixels into out: each
// column shows, band by band, the highest level of the cache rows it covers,
// weighted and coloured on the scale minWeightedLev ... maxWeightedLev;
// columns and cells without a level take the colour map's no-data colour
// (opaque white without a colour map).  Reads only the cache's rows.
void spectrogramPixels(const TSpectrogramParams& params, const TTimeRange& shown, int h, int w,
                       std::vector<std::uint32_t>& out);

// The vertical colour scale of a map, w x h pixels: row y takes the colour of
// (h - y) / h, so the top row is 1 and the bottom row 1 / h.
void colourScalePixels(const TColourMap& colourMap, int h, int w, std::vector<std::uint32_t>& out);

// A label at a value of an axis.
struct TSpectrogramAxisLabel {
    double value = 0;
    std::string text;
};

// Every fourth band from band 0, at its band index, reading its nominal
// frequency ("12.5", "1.25k", "125k"; the axis is titled in Hz).
std::vector<TSpectrogramAxisLabel> spectrogramFrequencyLabels(const TThirdOctaveBands& bands,
                                                   const TFormatSettings& format = TFormatSettings{});
// "SPL (" + the weighting's unit + ")"; "SPL (dB)" without a weighting or unit.
std::string spectrogramLevelTitle(const TWeighting* weighting);

// The shown span after a wheel turn of delta over the time centre: each end
// moves towards the centre by delta x 0.004 of its distance (a positive turn
// narrows the span, by 0.48 of it for 120); a turn of 240 or more narrows by
// 0.96 at most, so the span never turns backwards.  Unchanged when the centre
// or the span is not a number.
TTimeRange spectrogramWheelZoom(const TTimeRange& shown, TDateTime centre, int delta);

// The shown span dragged by dx pixels on a plot w pixels wide: a drag to the
// right brings earlier times into view.
TTimeRange spectrogramPan(const TTimeRange& shown, double dx, double w);

} // namespace snv
