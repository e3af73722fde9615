#include "analysis/FFTFrameTransformer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();

} // namespace

TFFTFrameTransformer::TFFTFrameTransformer(const TFFTAnalysisSettings& settings, std::span<const double> window)
    : layout_(settings), window_(window), session_(settings.N), x_(static_cast<std::size_t>(settings.N)),
      X_(static_cast<std::size_t>(settings.N))
{
}

void TFFTFrameTransformer::transform(std::int64_t f, const float* samples, std::int64_t samplesStart,
                                     const TFFTFrameTarget& target, std::span<double> sums)
{
    std::span<float> row = target.levels->frame(f);
    const double c = target.calibrationFactor;
    const bool hasLevels = !std::isnan(c) && loadFrame(f, samples, samplesStart) &&
                           session_.forward(x_.span(), X_.span()) == 0;
    if (!hasLevels) {
        std::fill(row.begin(), row.end(), nanF);
        return;
    }
    for (std::size_t k = 0; k < row.size(); ++k) {
        const double p = X_[k].magSquared() * target.powerScale;
        if (p > 0) {
            row[k] = static_cast<float>(10.0 * std::log10(p) + c);
            sums[k] += p;
        } else {
            row[k] = nanF;
        }
    }
}

// The windowed samples of frame f; false when one is not finite.
bool TFFTFrameTransformer::loadFrame(std::int64_t f, const float* samples, std::int64_t samplesStart)
{
    const double start = layout_.frameStart(f);
    bool finite = true;
    for (std::size_t k = 0; k < window_.size(); ++k) {
        const float v = samples[static_cast<std::int64_t>(start + static_cast<double>(k)) - samplesStart];
        finite = finite && std::isfinite(v);
        x_[k] = v * window_[k];
    }
    return finite;
}

} // namespace snv
