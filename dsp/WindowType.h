#pragma once

namespace snv {

// Analysis windows applied before an FFT.  The ordinals are the positions of
// the FFT window's list ("Blackman-Harris", "Hamming", "Hanning", "Triangular",
// "Gaussian", "Rectangular").
enum class TWindowType : int {
    Blackman = 0,  // four-term Blackman-Harris
    Hamming = 1,
    Hann = 2,
    Triangular = 3,
    Gaussian = 4,
    Boxcar = 5,
};

} // namespace snv
