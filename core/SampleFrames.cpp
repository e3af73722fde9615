#include "core/SampleFrames.h"

#include "core/Helper.h"

#include <cmath>
#include <limits>

namespace snv {

namespace {

constexpr double largestExactRate = 9007199254740992.0; // 2^53

bool usableRate(double fs) { return std::isfinite(fs) && fs > 0; }

bool wholeRate(double fs) { return fs > 0 && fs < largestExactRate && fs == std::trunc(fs); }

std::int64_t clampedToInt64(long double v)
{
    if (!(v == v))
        return 0;
    constexpr auto top = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    if (v >= top)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -top)
        return -std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}

std::int64_t clampedToInt64(__int128 v)
{
    constexpr auto top = static_cast<__int128>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(v > top ? top : v < -top ? -top : v);
}

} // namespace

std::int64_t framesInMillis(std::int64_t millis, double fs)
{
    if (wholeRate(fs)) {
        const __int128 product = static_cast<__int128>(millis) * static_cast<std::int64_t>(fs);
        __int128 frames = product / 1000;
        if (product % 1000 < 0)
            --frames; // floor, also before the first frame
        return clampedToInt64(frames);
    }
    return clampedToInt64(std::floor(static_cast<long double>(millis) * fs / 1000.0L));
}

std::int64_t millisOfFrames(std::int64_t frames, double fs)
{
    if (wholeRate(fs))
        return clampedToInt64(static_cast<__int128>(frames) * 1000 / static_cast<std::int64_t>(fs));
    return clampedToInt64(std::trunc(static_cast<long double>(frames) * 1000.0L / fs));
}

std::int64_t framesBetween(TDateTime a, TDateTime b, double fs)
{
    const double millis = THelper::millisBetween(a, b);
    if (!std::isfinite(millis) || !usableRate(fs))
        return 0;
    return framesInMillis(static_cast<std::int64_t>(millis), fs);
}

TDateTime timeAfterFrames(TDateTime start, std::int64_t frames, double fs)
{
    return usableRate(fs) ? incMilliSecond(start, millisOfFrames(frames, fs)) : start;
}

} // namespace snv
