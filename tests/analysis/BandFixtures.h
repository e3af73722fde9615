#pragma once

#include "core/ColourMap.h"
#include "dsp/LeqLpkSEL.h"

#include <limits>
#include <vector>

namespace snv::test {

inline constexpr double missingLevel = std::numeric_limits<double>::quiet_NaN();

// One period record per row of band levels [period][band].
inline std::vector<TLeqLpkSEL> periodsOf(const std::vector<std::vector<double>>& levels, int firstBandRelInd = 0)
{
    std::vector<TLeqLpkSEL> periods(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        periods[i].spect = levels[i];
        periods[i].firstBandRelInd = firstBandRelInd;
    }
    return periods;
}

// Black at 0 to white at 1, and a no-data colour told apart from both.
inline TColourMap greyscale()
{
    TColourMap grey("Greyscale");
    grey.add(0, opaqueBlack);
    grey.add(1, opaqueWhite);
    grey.noDataColour = 0xFF123456;
    return grey;
}

} // namespace snv::test
