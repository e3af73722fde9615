#include "analysis/FFTResultSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double at(const std::vector<double>& v, int line)
{
    return line >= 0 && static_cast<std::size_t>(line) < v.size() ? v[static_cast<std::size_t>(line)] : nan;
}

} // namespace

double TFFTLineStatistics::level(TPercentile p, int line) const
{
    switch (p) {
    case TPercentile::L1: return at(L1, line);
    case TPercentile::L5: return at(L5, line);
    case TPercentile::L50: return at(L50, line);
    case TPercentile::L95: return at(L95, line);
    case TPercentile::L99: return at(L99, line);
    case TPercentile::Leq: return at(Leq, line);
    case TPercentile::MaxLeq: return at(max, line);
    case TPercentile::MinLeq: return at(min, line);
    default: return nan;
    }
}

double TFFTLineStatistics::lowestLevel() const
{
    double lowest = nan;
    for (double v : min)
        if (!std::isnan(v) && !(v >= lowest))
            lowest = v;
    return lowest;
}

double TFFTLineStatistics::highestLevel() const
{
    double highest = nan;
    for (double v : max)
        if (!std::isnan(v) && !(v <= highest))
            highest = v;
    return highest;
}

const TFFTTraceResult* TFFTResultSet::find(const std::string& hydrophoneId) const
{
    const auto it = std::find_if(traces.begin(), traces.end(),
                                 [&](const TFFTTraceResult& t) { return t.hydrophoneId == hydrophoneId; });
    return it == traces.end() ? nullptr : &*it;
}

} // namespace snv
