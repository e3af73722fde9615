/*
 * TFFTMemorySource copies from its vector and pads with zeros past the end.
 * TFloatLeakyDifferentiator runs the DC blocker step by step, and its state can be read and
 * restored, so blocks filtered apart give the results of one pass.
 */
#include "analysis/FFTSampleSource.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace snv {

void TFFTMemorySource::readNext(std::span<float> out)
{
    // next_ advances by the full out.size() even past the end, so it can exceed the size; this
    // guard keeps the subtraction from wrapping.
    const std::size_t available = next_ < samples_.size() ? samples_.size() - next_ : 0;
    const std::size_t n = std::min(available, out.size());
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(next_), n, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0f);
    next_ += out.size();
}

bool TFloatLeakyDifferentiator::State::operator==(const State& other) const
{
    // By the bits: -0 and +0 lead to different signs of later zeros.
    return started == other.started &&
           std::bit_cast<std::uint32_t>(lastOut) == std::bit_cast<std::uint32_t>(other.lastOut) &&
           std::bit_cast<std::uint64_t>(lastIn) == std::bit_cast<std::uint64_t>(other.lastIn);
}

void TFloatLeakyDifferentiator::prepare(const State& state)
{
    started_ = state.started;
    lastOut_ = state.lastOut;
    lastIn_ = state.lastIn;
}

void TFloatLeakyDifferentiator::process(std::span<float> x)
{
    std::size_t i = 0;
    // The first sample passes through unchanged and seeds both states; x = {5, 5} with p 0.99998
    // gives 5, then 0.99998*5 + 5 - 5 = 4.9999.
    if (!started_ && !x.empty()) {
        started_ = true;
        lastOut_ = x[0];
        lastIn_ = x[0];
        i = 1;
    }
    for (; i < x.size(); ++i) {
        // A NaN input becomes lastOut_. The sample after a NaN passes through unchanged, while
        // lastIn_ keeps the last input before the NaN.
        if (std::isnan(x[i]) || std::isnan(lastOut_)) {
            lastOut_ = x[i];
            continue;
        }
        const double cur = x[i];
        // Computed in double from the float lastOut_, then rounded to float.
        x[i] = static_cast<float>((p_ * static_cast<double>(lastOut_) + cur) - lastIn_);
        lastIn_ = cur;
        lastOut_ = x[i];
    }
}

} // namespace snv
