#include "analysis/FFTFrames.h"

#include <cmath>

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

std::int64_t TFFTFrameLayout::sampleIndex(std::int64_t f, int k) const
{
    return static_cast<std::int64_t>(std::trunc(frameStart(f) + k));
}

std::int64_t TFFTFrameLayout::frameCount(std::int64_t L) const
{
    if (N_ < 1 || L < N_ || !(step_ > 0))
        return 0;
    const double whole = static_cast<double>(L / N_ - 1);
    std::int64_t frames = static_cast<std::int64_t>(std::trunc(whole / step_)) + 1;
    while (frames > 0 && sampleIndex(frames - 1, N_ - 1) >= L)
        --frames;
    return frames;
}

} // namespace snv
