#pragma once

#include <cstdint>
#include <vector>

namespace snv {

// FFT length and decimation factor of the level computation by sampling rate.
// Both give 0 for a rate they do not cover; their ranges differ on purpose:
// FFTlength covers 12000..999999 Hz in half-open rows, DecimateFactor
// 6001..788000 Hz split at the midpoints between rows.
struct TFFTParameter {
    static std::int32_t FFTlength(std::int32_t fs);
    static std::int32_t DecimateFactor(std::int32_t fs);
    // Every length FFTlength gives, ascending, each once.
    static std::vector<std::int32_t> FFTlengths();
};

} // namespace snv
