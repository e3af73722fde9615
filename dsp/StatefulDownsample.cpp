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
    : filter_(antialiasOrThrow(fs, aDownsampleBy)),
      decimator_(filter_.stageCoeffs(), static_cast<std::size_t>(aDownsampleBy)),
      inLength_(inLength >= 0 ? static_cast<std::size_t>(inLength) : 0), downsampleBy_(aDownsampleBy)
{
    if (inLength < 0)
        throw std::invalid_argument("The chunk length cannot be negative.");
}

void TStatefulDownsample::downsampleByN(std::span<const double> x, std::span<double> result)
{
    if (x.size() > inLength_)
        throw std::invalid_argument("Chunk longer than the decimator was made for.");
    decimator_.process(x, result);
}

} // namespace snv
