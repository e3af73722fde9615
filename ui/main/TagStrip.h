#pragma once

#include "core/Tag.h"

#include <cstdint>
#include <vector>

namespace snv {

// The band of one tag in the strip along the top of the level chart.
struct TTagStripBand {
    double x1 = 0;
    double x2 = 0;
    bool excluded = false;
};

inline constexpr std::uint32_t tagStripColour = 0xFF1C355E;
inline constexpr std::uint32_t excludedTagStripColour = 0xFFF5CE3E;
// The strip runs from one pixel above the plot's top edge to this many below it.
inline constexpr int tagStripDepth = 10;

// The bands of the tags that meet the shown span axisMin .. axisMax (a tag
// end lies in it, or the tag covers it), drawn over width pixels from left;
// each end is held to the axis's pixels, so a tag wider than the span fills
// the strip.  In the order of the list.
std::vector<TTagStripBand> tagStripBands(const TTagList& tags, double axisMin, double axisMax, double left,
                                         double width);

} // namespace snv
