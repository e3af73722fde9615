/*
 * Texts of the analysis settings, and the frame count of a layout worked out in integers.
 */
#include "analysis/FFTFrames.h"

namespace snv {

std::string TFFTAnalysisSettings::overlapText() const { return std::to_string(overlapPercent) + "%"; }

std::string TFFTAnalysisSettings::windowTypeText() const { return snv::windowTypeText(windowType); }

std::string windowTypeText(TWindowType type)
{
    switch (type) {
    case TWindowType::Blackman: return "Blackman-Harris";
    case TWindowType::Hamming: return "Hamming";
    case TWindowType::Hann: return "Hanning";
    case TWindowType::Triangular: return "Triangular";
    case TWindowType::Gaussian: return "Gaussian";
    case TWindowType::Boxcar: return "Rectangular";
    }
    return {};
}

std::int64_t TFFTFrameLayout::frameCount(std::int64_t L) const
{
    // A zero hop would divide by zero below.
    if (N_ < 1 || L < N_ || hopPercent_ < 1 || hopPercent_ > 100)
        return 0;
    // N 4096, hop 50, L 10000: (2 - 1) 100 / 50 + 1 = 3 frames.
    return (L / N_ - 1) * 100 / hopPercent_ + 1;
}

} // namespace snv
