#include "recordings/SamplePeriods.h"

#include "core/SampleFrames.h"

#include <cmath>

namespace snv {

TSamplePeriods::TSamplePeriods(double fs, double dt)
    : fs_(fs), samplesPerPeriod_(wholeSamplesPerPeriod(fs, dt)), grid_(TPeriodGrid::fromMillis(0, dt))
{
}

std::int64_t TSamplePeriods::wholeSamplesPerPeriod(double fs, double dt)
{
    const double samples = fs * dt;
    const double whole = std::nearbyint(samples);
    return whole >= 1 && std::fabs(samples - whole) <= 1e-9 * samples ? static_cast<std::int64_t>(whole) : 0;
}

std::int64_t TSamplePeriods::periodOf(std::int64_t s) const
{
    if (samplesPerPeriod_ > 0)
        return s / samplesPerPeriod_;
    return grid_.periodAt(millisOfFrames(s, fs_));
}

// The first sample whose whole millisecond is at or after the period's start.
std::int64_t TSamplePeriods::firstSample(std::int64_t p) const
{
    if (samplesPerPeriod_ > 0)
        return p * samplesPerPeriod_;
    const std::int64_t start = grid_.startOf(p);
    std::int64_t s = framesInMillis(start, fs_);
    while (millisOfFrames(s, fs_) < start)
        ++s;
    while (s > 0 && millisOfFrames(s - 1, fs_) >= start)
        --s;
    return s;
}

} // namespace snv
