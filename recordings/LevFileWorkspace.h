#pragma once

// The arrays a level computation works in at every chunk, in one block: the
// windowed block and its half spectrum (aligned for the transform), the
// analysis window and the last N samples of each band path's stream (the
// recording's, the decimated copy's).  A fresh page costs a fault at its first touch, so
// the block is offered to the system as huge pages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace snv {

class TLevFileWorkspace {
public:
    // Arrays of fftLength elements each (fftLength + 2 for the FFT's data,
    // room for bins 0 .. fftLength/2), set to 0.
    explicit TLevFileWorkspace(std::size_t fftLength);

    std::span<double> fftData() const { return fftData_; }
    std::span<double> blockInput() const { return blockInput_; }
    std::span<double> window() const { return window_; }
    std::span<double> fullRateRing() const { return fullRateRing_; }
    std::span<double> decimatedRing() const { return decimatedRing_; }

private:
    struct TFree {
        void operator()(std::byte* p) const;
    };
    std::unique_ptr<std::byte, TFree> block_;
    std::span<double> fftData_;
    std::span<double> blockInput_;
    std::span<double> window_;
    std::span<double> fullRateRing_;
    std::span<double> decimatedRing_;
};

} // namespace snv
