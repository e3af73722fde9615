#pragma once

#include <algorithm>
#include <limits>

namespace snv {

// The lowest and highest of a set of levels; empty at first.  The order in
// which levels are added does not change it.
struct TFFTLevelRange {
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();

    bool any() const { return lowest <= highest; }
    void add(float level)
    {
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
    }
    void add(const TFFTLevelRange& other)
    {
        lowest = std::min(lowest, other.lowest);
        highest = std::max(highest, other.highest);
    }
};

} // namespace snv
