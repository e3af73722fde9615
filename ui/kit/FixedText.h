#pragma once

#include <string>

namespace snv {

// A value in fixed notation the way the program's legends write it: rounded
// to `precision` significant digits, then to `digits` decimals (halves away
// from zero at each step), with the given decimal separator.  A value with
// more integer digits than `precision` comes out in scientific notation
// ("1.235E+004").  NaN gives "NAN", infinities "INF" and "-INF".
std::string formatFloatFixed(double value, int precision, int digits, char decimalSeparator);

} // namespace snv
