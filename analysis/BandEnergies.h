#pragma once

#include "recordings/LevelEnergy.h"

#include <span>
#include <vector>

namespace snv {

// 10^(level/10) of one period's band levels.  The levels are copied into a
// buffer padded with zeros to a multiple of four, so every band takes the
// four-at-a-time path and none falls to the scalar tail (43 bands would
// leave three).  Reuses its buffers from period to period.
class TBandEnergies {
public:
    std::span<const double> of(std::span<const double> levels)
    {
        const std::size_t padded = (levels.size() + 3) / 4 * 4;
        levels_.assign(levels.begin(), levels.end());
        levels_.resize(padded, 0.0);
        energies_.resize(padded);
        energiesOfLevels(levels_, 0, energies_);
        return std::span<const double>(energies_).first(levels.size());
    }

private:
    std::vector<double> levels_;
    std::vector<double> energies_;
};

} // namespace snv
