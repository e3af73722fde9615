#pragma once

#include "analysis/BandSpectrogram.h"
#include "core/ColourMap.h"
#include "core/FormatSettings.h"
#include "core/ThirdOctaveBands.h"
#include "core/TimeRange.h"
#include "dsp/Weighting.h"

#include <string>
#include <vector>

namespace snv {

// A label of the band spectrogram and the pixel position along its edge
// where its tick sits.  Texts and ticks of the time and band labels are drawn
// in $FF1C355E, the level labels in black.
struct TBandAxisLabel {
    double pos = 0;
    std::string text;
};

inline constexpr TAlphaColor bandLabelColour = 0xFF1C355E;
inline constexpr TAlphaColor bandLevelLabelColour = 0xFF000000;

// Time labels along the bottom: x = (W - 120) p + 60 for each label of the
// selection at portion p, about one per 100 px of W; each text centred on x
// in a 30 px high box whose top is H - 30, tick from (x, H - 30) to (x, H - 24).
std::vector<TBandAxisLabel> bandSpectrogramTimeLabels(const TTimeRange& timeRange, TBandSpectrogramLayout layout,
                                                      const TFormatSettings& format = TFormatSettings{});

// Band labels on the left: the labelled octave frequencies between the
// nominal frequencies of the first and last band, every (count div 5)-th by
// table index (every one when there are fewer than five), spaced evenly from
// the image's bottom (lowest) to its top (highest): y = (i1 - i)/(i1 - i0) ih.
// Each name left-aligned, vertically centred in the box from (20, y - 5),
// 55 x 10 px, tick from (54, y) to (60, y).  None when fewer than two
// labelled frequencies fall in the range.
std::vector<TBandAxisLabel> bandSpectrogramBandLabels(const TThirdOctaveBands& bands, TBandSpectrogramLayout layout);

// Level labels of the colour scale: a step of 10 dB, doubled while more than
// ten steps fit between the limits, a label at every multiple of the step
// within them: y = (1 - (level - min)/(max - min)) (H - 30), text in whole dB,
// left-aligned and vertically centred in the box from (W - 35, y - 5),
// 60 x 10 px, tick from (W - 45, y) to (W - 39, y).
struct TBandLevelScale {
    double step = 10;
    std::vector<TBandAxisLabel> labels;
};
TBandLevelScale bandSpectrogramLevelScale(TBandLevelLimits limits, TBandSpectrogramLayout layout);

// The colour strip of the scale, one colour per pixel row y = 0 ... H - 31
// (lines from (W - 50, y) to (W - 45, y)): the map's colour of 1 - y/(h - 1),
// 1 at the top.  Empty when fewer than two rows.
std::vector<TAlphaColor> bandSpectrogramColourStrip(const TColourMap& map, TBandSpectrogramLayout layout);

// "Third octave band levels - " full name " weighting", above the picture.
std::string bandSpectrogramWeightingText(const TWeighting& weighting);

} // namespace snv
