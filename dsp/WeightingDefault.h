#pragma once

#include "core/Medium.h"

#include <array>
#include <string>

namespace snv {

// One row of the built-in weightings.  f3 and f4 are 0 in every row and
// never read.
struct TWeightingDefault {
    std::string weightingLabel;
    TMedium medium = TMedium::Water;
    bool isFormula = false;
    std::string formulaName;
    bool linear = false;
    std::string fullName;
    std::string unitLabel;
    std::string category;
    double a = 0, b = 0, f1 = 0, f2 = 0, C = 0, K = 0, f3 = 0, f4 = 0;
};

// Unweighted (air, water), the six marine-mammal weightings of NOAA
// Technical Memorandum NMFS-OPR-59 (2018) (water), A and C (air).  The
// category " Linear" starts with a blank so that it sorts first.
extern const std::array<TWeightingDefault, 10> weightingDefaults;

} // namespace snv
