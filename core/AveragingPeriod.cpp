#include "core/AveragingPeriod.h"

#include "core/Helper.h"

#include <cmath>

namespace snv {

namespace {

// A period of dt at fs is this many whole samples, within the rounding of
// the period's own digits; 0 when it is not.
double wholeSamples(double dt, double fs)
{
    const double samples = fs * dt;
    const double whole = std::nearbyint(samples);
    return whole >= 1 && std::fabs(samples - whole) <= 1e-9 * samples ? whole : 0;
}

constexpr double relativeSlack = 1e-9;

// Some whole rate in the computation's range makes dt a whole number of
// samples: for each sample count k, the rates k / dt within the slack.
bool wholeSamplesAtSomeRate(double dt)
{
    const double mostSamples = std::ceil(highestComputedRate * dt);
    for (double k = 1; k <= mostSamples; ++k) {
        const double lowest = std::ceil(k / (dt * (1 + relativeSlack)));
        const double highest = std::floor(k / (dt * (1 - relativeSlack)));
        for (double fs = std::max<double>(lowest, lowestComputedRate);
             fs <= std::min<double>(highest, highestComputedRate); ++fs)
            if (wholeSamples(dt, fs) > 0)
                return true;
    }
    return false;
}

} // namespace

bool averagingPeriodFitsRate(double dt, double fs)
{
    return std::isfinite(dt) && dt > 0 && dt <= maxAveragingPeriod && dt * fs >= 1.0 &&
           (dt >= shortestGridPeriod || wholeSamples(dt, fs) > 0);
}

bool isUsableAveragingPeriod(double dt)
{
    if (!std::isfinite(dt) || !(dt > 0) || dt > maxAveragingPeriod)
        return false;
    return dt >= shortestGridPeriod || wholeSamplesAtSomeRate(dt);
}

std::string averagingPeriodProblem(double dt)
{
    if (isUsableAveragingPeriod(dt))
        return {};
    const std::string period = "a period of " + THelper::floatToStrPnt(dt) + " s";
    if (!std::isfinite(dt) || !(dt > 0))
        return period + " is not a positive number of seconds";
    if (dt > maxAveragingPeriod)
        return period + " is longer than " + THelper::floatToStrPnt(maxAveragingPeriod) + " s";
    return period + " is below 1 ms and no whole number of samples at any sampling rate";
}

} // namespace snv
