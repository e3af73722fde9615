#pragma once

// The program's binding to the FFT library (fftlib/snvdsp.h declares its
// three functions): the element type of the transform's output and the
// forward transform with its status folded into the program's status range.

#include "fftlib/snvdsp.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace snv {

// One complex bin as the library writes it: real part, then imaginary part.
struct TsnvCplx64f {
    double re = 0.0;
    double im = 0.0;

    // Squared magnitude of the bin, unscaled.
    double magSquared() const { return re * re + im * im; }
};

static_assert(sizeof(TsnvCplx64f) == 16);
static_assert(offsetof(TsnvCplx64f, re) == 0 && offsetof(TsnvCplx64f, im) == 8);
static_assert(std::is_standard_layout_v<TsnvCplx64f> && std::is_trivially_copyable_v<TsnvCplx64f>);

// The program's statuses run from fftStatusMin to 0 (success).
inline constexpr std::int32_t fftStatusMin = -9999;

// A library status in the program's range: 0 and -1..-9999 stay as they are,
// anything else (a positive warning, or below -9999) becomes -9999.
constexpr std::int32_t fftStatusInRange(std::int32_t status)
{
    return status >= fftStatusMin && status <= 0 ? status : fftStatusMin;
}

// Forward transform of the prepared length N: src holds N samples, dst
// receives N bins.  Returns the status in the program's range; on anything
// but 0 dst is left as it was.
std::int32_t fftFwdReal(const double* src, TsnvCplx64f* dst);

} // namespace snv
