#pragma once

#include "dsp/Weighting.h"

#include <cmath>
#include <cstddef>

namespace snv {

// Sum over bands 0 .. count-1 whose level is not NaN of
// 10^((level + gain at the band's centre) / 10).  A gain that is NaN makes
// the sum NaN; 0 when no band contributes.
template <class Level, class Centre>
double weightedEnergySum(std::size_t count, Level level, Centre centre, const TWeighting& weighting)
{
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double value = level(i);
        if (std::isnan(value))
            continue;
        const double gain = weighting.weighting(centre(i));
        sum += std::pow(10.0, (value + gain) * 0.1);
    }
    return sum;
}

} // namespace snv
