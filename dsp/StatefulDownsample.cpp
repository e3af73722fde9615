#include "dsp/StatefulDownsample.h"

#include "dsp/DSP.h"

#include <stdexcept>

namespace snv {

namespace {

TCascadeBiquadDef antialiasOrThrow(double fs, int aDownsampleBy)
{
    if (aDownsampleBy < 1)
        throw std::invalid_argument("The decimation factor must be at least 1.");
    auto def = TStatefulDownsample::antialiasForDownsampleBy(fs, aDownsampleBy);
    if (!def)
        throw std::invalid_argument("No anti-alias filter for this sampling rate.");
    return std::move(*def);
}

} // namespace

std::optional<TCascadeBiquadDef> TStatefulDownsample::antialiasForDownsampleBy(double fs,
                                                                              int aDownsampleBy)
{
    if (aDownsampleBy < 1)
        return std::nullopt;
    return TDSP::biquadLPButter(fs, fs * (1.0 / aDownsampleBy) * 0.85 / 2.0, 16);
}

TStatefulDownsample::TStatefulDownsample(double fs, int aDownsampleBy, int inLength)
    : filter_(antialiasOrThrow(fs, aDownsampleBy)), downsampleBy_(aDownsampleBy)
{
    if (inLength < 0)
        throw std::invalid_argument("The chunk length cannot be negative.");
    tmp0_.assign(static_cast<std::size_t>(inLength), 0.0);
}

void TStatefulDownsample::downsampleByN(std::span<const double> x, std::span<double> result)
{
    if (x.size() > tmp0_.size())
        throw std::invalid_argument("Chunk longer than the decimator was made for.");
    const auto step = static_cast<std::size_t>(downsampleBy_);
    if (!result.empty() && (result.size() - 1) * step >= x.size())
        throw std::invalid_argument("Decimated output longer than its chunk allows.");
    const std::span<double> filtered(tmp0_.data(), x.size());
    filter_.applyCascadeFilter(x, filtered);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = filtered[i * step];
}

} // namespace snv
