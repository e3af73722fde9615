#include "dsp/DSP.h"

#include <cmath>

namespace snv {

namespace {

constexpr std::size_t differentiatorProgressStep = 5'000'000;

// The step is skipped when the current or the already processed previous
// sample is NaN, so a gap does not poison the rest of the array.
template <typename T>
void differentiate(double p, std::span<T> x, IProgress* pb)
{
    if (pb != nullptr) {
        pb->setMaximum(static_cast<double>(x.size()));
        pb->setPosition(0);
    }
    if (x.empty())
        return;
    double prev = x[0];
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (std::isnan(x[i]) || std::isnan(x[i - 1]))
            continue;
        const double cur = x[i];
        x[i] = static_cast<T>((p * static_cast<double>(x[i - 1]) + cur) - prev);
        prev = cur;
        if (pb != nullptr && i % differentiatorProgressStep == 0) {
            pb->setPosition(static_cast<double>(i));
            pb->processMessages();
        }
    }
}

} // namespace

void TDSP::leakyDifferentiator(double p, std::span<double> x)
{
    differentiate(p, x, nullptr);
}

void TDSP::leakyDifferentiator(double p, std::span<float> x, IProgress* pb)
{
    differentiate(p, x, pb);
}

} // namespace snv
