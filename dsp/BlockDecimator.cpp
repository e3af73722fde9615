#include "dsp/BlockDecimator.h"

#include <algorithm>
#include <stdexcept>

namespace snv {

TBlockDecimator::TBlockDecimator(const std::vector<detail::TBiquadCoeffs>& sections, std::size_t D,
                                 detail::TBlockDecimatorFn kernel)
    : chain_(sections), kernel_(kernel), D_(D), stateCols_(chain_.stateSize()),
      stateRows_(detail::paddedStateRows(stateCols_))
{
    if (D_ < 1)
        throw std::invalid_argument("The decimation factor must be at least 1.");
    if (stateRows_ > detail::blockFilterMaxStates)
        throw std::invalid_argument("Too many filter sections for the block form.");
    // Column j of the matrices: from state e_j (j below the state's size) or
    // from a unit input at step j - stateCols_; the output at the first
    // step, and the state after D steps, or after one.
    matrix_.assign(stateRows_ * (stateRows_ + D_), 0.0);
    outputRow_.assign(stateRows_ + 1, 0.0);
    stepMatrix_.assign(stateRows_ * (stateRows_ + 1), 0.0);
    std::vector<long double> outputs(D_), s(stateCols_);
    for (std::size_t j = 0; j < stateCols_ + D_; ++j) {
        chain_.unitResponse(j, outputs, s);
        const std::size_t column = j < stateCols_ ? j : stateRows_ + (j - stateCols_);
        std::copy(s.begin(), s.end(), matrix_.begin() + static_cast<std::ptrdiff_t>(column * stateRows_));
        if (j <= stateCols_) {
            outputRow_[column] = static_cast<double>(outputs[0]);
            chain_.unitResponse(j, std::span(outputs).first(1), s);
            std::copy(s.begin(), s.end(), stepMatrix_.begin() + static_cast<std::ptrdiff_t>(column * stateRows_));
        }
    }
    state_.assign(stateRows_, 0.0);
    next_.assign(stateRows_, 0.0);
}

void TBlockDecimator::reset() { std::fill(state_.begin(), state_.end(), 0.0); }

double TBlockDecimator::step(double u)
{
    const double* input = stepMatrix_.data() + stateRows_ * stateRows_;
    for (std::size_t r = 0; r < stateCols_; ++r)
        next_[r] = input[r] * u;
    double y = outputRow_[stateRows_] * u;
    for (std::size_t j = 0; j < stateCols_; ++j) {
        const double* column = stepMatrix_.data() + j * stateRows_;
        for (std::size_t r = 0; r < stateCols_; ++r)
            next_[r] += column[r] * state_[j];
        y += outputRow_[j] * state_[j];
    }
    std::copy_n(next_.begin(), stateCols_, state_.begin());
    return y;
}

void TBlockDecimator::process(std::span<const double> x, std::span<double> result)
{
    if (!result.empty() && (result.size() - 1) * D_ >= x.size())
        throw std::invalid_argument("Decimated output longer than its chunk allows.");
    // Whole blocks up to the last output asked for, or to the chunk's end.
    const std::size_t blocks = std::min(result.size(), x.size() / D_);
    if (stateCols_ == 0) {
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = outputRow_[0] * x[i * D_];
        return;
    }
    kernel_(matrix_.data(), stateRows_, D_, outputRow_.data(), state_.data(), x.data(), result.data(), blocks);
    for (std::size_t i = blocks * D_; i < x.size(); ++i) {
        const double y = step(x[i]);
        if (i % D_ == 0 && i / D_ < result.size())
            result[i / D_] = y;
    }
}

} // namespace snv
