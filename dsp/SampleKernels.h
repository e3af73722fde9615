#pragma once

// Per-sample loops of the level computation that run over whole chunks:
// decoding PCM samples, the energy and peak of a stretch of samples, the
// analysis window and the power of runs of FFT lines.  Each is chosen once
// for the processor (AVX2 with fused multiply-add where present, else plain
// loops).

#include <cstddef>
#include <cstdint>

namespace snv::detail {

struct TSampleKernels {
    // out[i] := the 24-bit little-endian sample at raw + 3 i, times scale.
    // Reads one byte beyond the last sample (the caller's buffer has it).
    void (*decodeInt24)(const std::uint8_t* raw, std::size_t frames, double scale, double* out);
    // out[i] := raw[i] * scale.
    void (*decodeInt16)(const std::int16_t* raw, std::size_t frames, double scale, double* out);
    // energy += the sum of x[i]^2; peak := the largest of peak and |x[i]|.  A
    // NaN sample makes the energy NaN and never becomes the peak.
    void (*energyAndPeak)(const double* x, std::size_t n, double& energy, double& peak);
    // The same, in the same pass windowed[i] := x[i] * w[i].
    void (*energyPeakAndWindow)(const double* x, std::size_t n, double& energy, double& peak, const double* w,
                                double* windowed);
    // out[i] := x[i] * w[i].
    void (*multiply)(const double* x, const double* w, double* out, std::size_t n);
    // The sum of re^2 + im^2 over n complex values stored as (re, im) pairs.
    double (*sumMagSquared)(const double* bins, std::size_t n);
};

// The kernels this processor runs.
const TSampleKernels& sampleKernels();

// Both sets, for tests that compare them; the AVX2 set only where the
// processor has AVX2 and FMA.
const TSampleKernels& sampleKernelsGeneric();
const TSampleKernels& sampleKernelsAvx2();

} // namespace snv::detail
