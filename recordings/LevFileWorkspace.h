#pragma once

// The arrays a level computation works in at every chunk, in one block: the
// FFT input and spectrum (aligned for the transform), the analysis window and
// the decimated samples being gathered.  A fresh page costs a fault at its
// first touch, so the block is offered to the system as huge pages.

#include "dsp/SNVFFT.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace snv {

class TLevFileWorkspace {
public:
    // Arrays of fftLength elements each, set to 0.
    explicit TLevFileWorkspace(std::size_t fftLength);

    std::span<double> fftInput() const { return fftInput_; }
    std::span<TsnvCplx64f> spectrum() const { return spectrum_; }
    std::span<double> window() const { return window_; }
    std::span<double> decimatedBlock() const { return decimatedBlock_; }

private:
    struct TFree {
        void operator()(std::byte* p) const;
    };
    std::unique_ptr<std::byte, TFree> block_;
    std::span<double> fftInput_;
    std::span<TsnvCplx64f> spectrum_;
    std::span<double> window_;
    std::span<double> decimatedBlock_;
};

} // namespace snv
