#include "analysis/FFTFrameTransformer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace snv {

namespace {

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
// 10 log10(p) as 10 / ln(10) ln(p): the natural logarithm is the faster
// one here and agrees to within a few units of the last double digit,
// far below the float the level is kept as.
constexpr double decibelsPerNeper = 4.3429448190325182765;

bool isFinite(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

} // namespace

TFFTFrameTransformer::TFFTFrameTransformer(const TFFTAnalysisSettings& settings, std::span<const double> window)
    : layout_(settings), window_(window), session_(settings.N), x_(static_cast<std::size_t>(settings.N)),
      X_(static_cast<std::size_t>(settings.N))
{
}

void TFFTFrameTransformer::transform(std::int64_t f, const float* samples, std::int64_t samplesStart,
                                     const TFFTFrameTarget& target, std::span<double> sums, TFFTLevelRange& range)
{
    std::span<float> row = target.levels->frame(f);
    const double c = target.calibrationFactor;
    const bool hasLevels = std::isfinite(c) && loadFrame(f, samples, samplesStart) &&
                           session_.forward(x_, X_) == 0;
    if (!hasLevels) {
        std::fill(row.begin(), row.end(), nanF);
        return;
    }
    TFFTLevelRange frameRange; // a local: the row's floats could alias range's
    for (std::size_t k = 0; k < row.size(); ++k) {
        const double p = X_[k].magSquared() * target.powerScale;
        if (p > 0) {
            const auto level = static_cast<float>(decibelsPerNeper * std::log(p) + c);
            row[k] = level;
            frameRange.add(level);
            sums[k] += p;
        } else {
            row[k] = nanF;
        }
    }
    range.add(frameRange);
}

// The windowed samples of frame f; false when one is not finite.
bool TFFTFrameTransformer::loadFrame(std::int64_t f, const float* samples, std::int64_t samplesStart)
{
    return loadContiguous(samples + (layout_.firstSample(f) - samplesStart));
}

// The frame from samples s[0 ... N - 1]: one pass, the finiteness of the
// samples taken from their exponent bits without a branch.
bool TFFTFrameTransformer::loadContiguous(const float* s)
{
    double* x = x_.data();
    const double* w = window_.data();
    std::uint32_t nonFinite = 0;
    for (std::size_t k = 0; k < window_.size(); ++k) {
        nonFinite |= isFinite(s[k]) ? 0u : 1u;
        x[k] = s[k] * w[k];
    }
    return nonFinite == 0;
}

} // namespace snv
