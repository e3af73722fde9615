/*
 * Picks the labelled levels of a colour scale. The step starts at 10 dB and doubles while more
 * than ten steps span the limits, then every multiple of it between them is listed. Example: -35
 * ... 180 spans 215, giving step 40 and levels 0, 40, ... 160.
 */
#include "analysis/LevelScaleSteps.h"

#include <cmath>

namespace snv {

TLevelScaleSteps levelScaleSteps(double minLevel, double maxLevel)
{
    TLevelScaleSteps scale;
    const double span = maxLevel - minLevel;
    if (!(span > 0) || !std::isfinite(span) || !(std::abs(minLevel) <= levelScaleLimit)
        || !(std::abs(maxLevel) <= levelScaleLimit))
        return scale;
    while (span / scale.step > 10)
        scale.step *= 2;
    const auto first = static_cast<long long>(std::ceil(minLevel / scale.step));
    const auto last = static_cast<long long>(std::floor(maxLevel / scale.step));
    for (long long k = first; k <= last; ++k)
        scale.levels.push_back(static_cast<double>(k) * scale.step);
    return scale;
}

} // namespace snv
