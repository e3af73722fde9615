#pragma once

#include <string>

namespace snv {

// The shortest general-format text of a value with at most 15 significant
// digits: fixed notation when the value is at least 1e-4 in magnitude and has
// no more than 15 integer digits, scientific ("1.5E-5", "2E20") otherwise.
// NaN gives "NAN", infinities "INF" and "-INF".  No thousands separator.
std::string formatFloatGeneral(double value, char decimalSeparator);

// The same layout with as many significant digits as it takes to read back
// the very same double (up to 17).
std::string formatFloatRoundTrip(double value, char decimalSeparator);

} // namespace snv
