#pragma once

#include <cmath>
#include <span>

namespace snv {

// 10^(dB/10), the energy of a level.  Taken through exp, which is several
// times quicker than a general power of ten and agrees with it to a few
// units in the last place.
inline double energyOfLevel(double dB)
{
    constexpr double ln10Over10 = 0.23025850929940458; // ln(10) / 10
    return std::exp(dB * ln10Over10);
}

// energies[i] := energyOfLevel(levels[i] + offset) for every level (NaN for
// NaN), within an ulp of it; four at a time where the processor has AVX2 and
// FMA.  energies holds at least as many elements as levels.
void energiesOfLevels(std::span<const double> levels, double offset, std::span<double> energies);
// The same of levels kept in single precision, each taken as the double it is.
void energiesOfLevels(std::span<const float> levels, double offset, std::span<double> energies);

} // namespace snv
