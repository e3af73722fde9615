#pragma once

#include <string>

namespace snv {

// The program's version as "major.minor.release.build", taken from the build's
// project version (a missing build number counts as 0); "?" when the build
// carries no version.  Never throws.
std::string appVersionString();

} // namespace snv
