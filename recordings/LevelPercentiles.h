#pragma once

#include "core/Percentile.h"

#include <span>

namespace snv {

// The ten statistics that TDoubleList::percentiles gives for a list of
// levels (NaN ordered first, percentile ranks rounded half to even and not
// clamped), found by selection instead of a full sort, so a list of
// millions of levels costs a few passes.  The values are reordered.
// energy is the sum of 10^(x/10) over the values, which the caller has
// already accumulated; the Leq entry is 10 log10(energy / count) (NaN when a
// value is NaN).
TPercentileResult levelPercentiles(std::span<double> values, double energy);

} // namespace snv
