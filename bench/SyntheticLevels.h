#pragma once

// A quick, repeatable generator of levels from 70 to 130 dB in steps of
// 1/stepsPerDb dB, with a missing value (NaN) about once in 997, for the
// benchmarks' synthetic level files.

#include <cstdint>
#include <limits>

namespace snv::bench {

class SyntheticLevels {
public:
    SyntheticLevels(std::uint64_t seed, std::uint64_t stepsPerDb)
        : state_(seed * 0x9E3779B97F4A7C15ull + 1), stepsPerDb_(stepsPerDb)
    {
    }

    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        if (state_ % 997 == 0)
            return std::numeric_limits<double>::quiet_NaN();
        return 70 + static_cast<double>(state_ % (60 * stepsPerDb_)) / static_cast<double>(stepsPerDb_);
    }

private:
    std::uint64_t state_;
    std::uint64_t stepsPerDb_;
};

} // namespace snv::bench
