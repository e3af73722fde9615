#include "core/Helper.h"

#include <algorithm>

namespace snv {

namespace {

constexpr std::size_t progressStride = 10'000'000;

template <typename Sample, typename ToSingle>
void convertToSingles(std::span<const Sample> samples, std::vector<float>& out, IProgress* progress,
                      ToSingle toSingle)
{
    out.resize(samples.size());
    if (progress) {
        progress->setPosition(0);
        progress->setMaximum(static_cast<double>(samples.size()));
        progress->processMessages();
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (progress && i % progressStride == 0) {
            progress->setPosition(static_cast<double>(i));
            progress->processMessages();
        }
        out[i] = toSingle(samples[i]);
    }
}

} // namespace

std::vector<double> copyDoubleArray(std::span<const double> values)
{
    return {values.begin(), values.end()};
}

void fillDoubleArray(std::span<double> values, double value)
{
    std::fill(values.begin(), values.end(), value);
}

void smallIntsToSingles(std::span<const std::int16_t> samples, std::vector<float>& out, IProgress* progress)
{
    convertToSingles(samples, out, progress, [](std::int16_t s) { return static_cast<float>(s); });
}

void integersToSingles(std::span<const std::int32_t> samples, std::vector<float>& out, IProgress* progress)
{
    convertToSingles(samples, out, progress, [](std::int32_t s) { return static_cast<float>(s); });
}

void integer24sToSingles(std::span<const TInteger24> samples, std::vector<float>& out, IProgress* progress)
{
    convertToSingles(samples, out, progress, [](TInteger24 s) { return static_cast<float>(s.value()); });
}

} // namespace snv
