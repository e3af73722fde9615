#pragma once

#include <vector>

namespace snv {

// The levels labelled on a colour scale between two limits (dB): every
// multiple of a step of 10 dB, the step doubled while more than ten steps
// fit.  No levels when the limits are no finite rising pair, when their
// span overflows, or when they lie beyond any level a recorder measures:
// there the multiples of the step are no longer distinct numbers and a
// label's whole-number text would not hold them.
struct TLevelScaleSteps {
    double step = 10;
    std::vector<double> levels;
};

// Limits further from 0 dB than this get no labels.
inline constexpr double levelScaleLimit = 1e12;

TLevelScaleSteps levelScaleSteps(double minLevel, double maxLevel);

} // namespace snv
