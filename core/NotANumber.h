#pragma once

#include <limits>

namespace snv {

// The value of a level, gain or time that has none.
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();

} // namespace snv
