#pragma once

#include <cmath>

namespace snv {

// 10^(dB/10), the energy of a level.  Taken through exp, which is several
// times quicker than a general power of ten and agrees with it to a few
// units in the last place.
inline double energyOfLevel(double dB)
{
    constexpr double ln10Over10 = 0.23025850929940458; // ln(10) / 10
    return std::exp(dB * ln10Over10);
}

} // namespace snv
