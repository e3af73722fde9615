#pragma once

// The FFT library's whole interface: one global forward transform of
// power-of-two length over real double-precision input.

#include <cstdint>

#if defined(SNV_DSP_BUILDING)
#define SNV_DSP_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define SNV_DSP_EXPORT extern "C"
#endif

// Status codes: 0 success, -1 bad argument, -3 length not a power of two, any
// other value the transform engine's own status.
inline constexpr std::int32_t snvStsNoErr = 0;
inline constexpr std::int32_t snvStsBadArg = -1;
inline constexpr std::int32_t snvStsNotPowerOfTwo = -3;
inline constexpr std::int32_t snvStsFlagErr = -6;
inline constexpr std::int32_t snvStsNullPtrErr = -8;
inline constexpr std::int32_t snvStsMemAllocErr = -9;

// Normalisation flags of the forward transform.
inline constexpr std::int32_t snvFFTDivFwdByN = 1;
inline constexpr std::int32_t snvFFTDivInvByN = 2;
inline constexpr std::int32_t snvFFTDivBySqrtN = 4;
inline constexpr std::int32_t snvFFTNoDivByAny = 8;

// Prepares the transform of length len with the normalisation flag.
SNV_DSP_EXPORT std::int32_t snvFFTInitAlloc(std::int32_t len, std::int32_t flag);
// Transforms len real doubles at src into len complex values (re, im) at dst.
SNV_DSP_EXPORT std::int32_t snvFFTFwdReal(const double* src, void* dst);
// Releases the prepared transform; always 0.
SNV_DSP_EXPORT std::int32_t snvFFTFree();
