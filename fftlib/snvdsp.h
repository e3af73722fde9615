#pragma once

// The FFT library's whole interface: a forward transform of power-of-two
// length over real double-precision input.  The library holds one prepared
// transform per thread: a thread's set-up, transforms and release concern its
// own transform only, so several threads may transform at once.  A thread's
// transform is released when the thread ends, if it has not released it.

#include <cstdint>

#if defined(SNV_DSP_BUILDING)
#define SNV_DSP_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define SNV_DSP_EXPORT extern "C"
#endif

// Status codes.  Callers tell success (0) from failure (anything else); the
// values below -3 are the engine's own.
inline constexpr std::int32_t snvStsNoErr = 0;
inline constexpr std::int32_t snvStsBadArg = -1;         // length below 1, nil src or dst
inline constexpr std::int32_t snvStsNotPowerOfTwo = -3;  // length not a power of two
inline constexpr std::int32_t snvStsFlagErr = -6;        // unknown normalisation flag
inline constexpr std::int32_t snvStsNullPtrErr = -8;     // transform without a prepared plan
inline constexpr std::int32_t snvStsMemAllocErr = -9;    // buffers or plan could not be made

// Normalisation flags: which direction is scaled.  Only the forward transform
// exists here, so 1 divides its result by N, 4 by sqrt(N), and 2 and 8 leave
// it unscaled.
inline constexpr std::int32_t snvFFTDivFwdByN = 1;
inline constexpr std::int32_t snvFFTDivInvByN = 2;
inline constexpr std::int32_t snvFFTDivBySqrtN = 4;
inline constexpr std::int32_t snvFFTNoDivByAny = 8;

// Added to a normalisation flag: the transform writes only bins 0 .. len/2,
// all that a real signal's spectrum holds (the rest is their conjugate
// mirror), and may run in place.
inline constexpr std::int32_t snvFFTHalfSpectrum = 0x100;

// Prepares the transform of length len (a power of two, at least 1) with the
// normalisation flag, to which snvFFTHalfSpectrum may be added.  Any plan
// still held is released first, so a failed set-up leaves no plan.
SNV_DSP_EXPORT std::int32_t snvFFTInitAlloc(std::int32_t len, std::int32_t flag);

// Transforms the len real doubles at src into all len complex values at dst,
// stored as (re, im) pairs of doubles: X[k] = sum x[n] e^(-2 pi i k n / len).
// On a non-zero status dst is left untouched.  src is only read.  With
// snvFFTHalfSpectrum, dst receives bins 0 .. len/2 only (2 (len/2 + 1)
// doubles), and src may be dst itself or overlap it.
SNV_DSP_EXPORT std::int32_t snvFFTFwdReal(const double* src, void* dst);

// Releases the prepared transform, if any; always 0.
SNV_DSP_EXPORT std::int32_t snvFFTFree();
