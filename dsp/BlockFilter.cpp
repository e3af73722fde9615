#include "dsp/BlockFilter.h"

#include <algorithm>
#include <stdexcept>

namespace snv {

namespace {

// A numerator b0 (1 - z^-1).
bool takesDifferences(const std::vector<detail::TBiquadCoeffs>& sections)
{
    return !sections.empty() && sections[0].b0 != 0 && sections[0].b1 == -sections[0].b0 && sections[0].b2 == 0;
}

// The sections with the first one's zero at 1 taken out when it takes differences.
std::vector<detail::TBiquadCoeffs> withoutDifference(std::vector<detail::TBiquadCoeffs> sections)
{
    if (takesDifferences(sections))
        sections[0].b1 = 0;
    return sections;
}

} // namespace

TBlockFilter::TBlockFilter(std::vector<detail::TBiquadCoeffs> sections, detail::TBlockFilterFn kernel)
    : differenced_(takesDifferences(sections)), chain_(withoutDifference(std::move(sections))), kernel_(kernel),
      stateCols_(chain_.stateSize()), stateRows_(detail::paddedStateRows(stateCols_))
{
    if (stateRows_ > detail::blockFilterMaxStates)
        throw std::invalid_argument("Too many filter sections for the block form.");
    static_assert(blockLength == detail::blockFilterLength);
    const std::size_t rows = blockLength + stateRows_;
    const std::size_t cols = stateCols_ + blockLength;
    matrix_.assign(rows * cols, 0.0);
    // Column j: the outputs and the final state from state e_j (j below the
    // state's size) or from a unit input at step j - stateCols_.
    std::vector<long double> outputs(blockLength), s(stateCols_);
    for (std::size_t j = 0; j < cols; ++j) {
        chain_.unitResponse(j, outputs, s);
        double* column = matrix_.data() + j * rows;
        std::copy(outputs.begin(), outputs.end(), column);
        std::copy(s.begin(), s.end(), column + blockLength);
    }
    state_.assign(stateRows_, 0.0);
    scratch_.assign(stateRows_, 0.0);
}

void TBlockFilter::prepare(double x1)
{
    if (!differenced_)
        throw std::logic_error("This filter keeps no input history.");
    lastInput_ = x1;
}

void TBlockFilter::reset()
{
    lastInput_ = 0;
    std::fill(state_.begin(), state_.end(), 0.0);
    staging_.fill(0.0);
    stagingOut_.fill(0.0);
    pending_ = 0;
}

void TBlockFilter::runStaged(bool advance)
{
    double* state = state_.data();
    double lastInput = lastInput_;
    double* last = differenced_ ? &lastInput_ : nullptr;
    if (!advance) {
        std::copy(state_.begin(), state_.end(), scratch_.begin());
        state = scratch_.data();
        last = differenced_ ? &lastInput : nullptr;
    }
    kernel_(matrix_.data(), stateRows_, stateCols_, state, last, staging_.data(), stagingOut_.data(), 1);
}

void TBlockFilter::process(std::span<const double> x, std::span<double> y)
{
    if (x.size() != y.size())
        throw std::invalid_argument("Filter input and output differ in length.");
    std::size_t pos = 0;
    if (pending_ > 0 && !x.empty()) {
        // The open block's outputs up to here were given with the chunk before.
        const std::size_t take = std::min(blockLength - pending_, x.size());
        std::copy_n(x.begin(), take, staging_.begin() + static_cast<std::ptrdiff_t>(pending_));
        const bool complete = pending_ + take == blockLength;
        runStaged(complete);
        std::copy_n(stagingOut_.begin() + static_cast<std::ptrdiff_t>(pending_), take, y.begin());
        pending_ = complete ? 0 : pending_ + take;
        pos = take;
    }
    const std::size_t blocks = (x.size() - pos) / blockLength;
    kernel_(matrix_.data(), stateRows_, stateCols_, state_.data(), differenced_ ? &lastInput_ : nullptr,
            x.data() + pos, y.data() + pos, blocks);
    pos += blocks * blockLength;
    if (pos < x.size()) {
        // A block opens: its outputs so far, from the inputs so far (an
        // output does not depend on later inputs, so the zeros in their
        // place change no bit of it).
        const std::size_t rest = x.size() - pos;
        std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(pos), rest, staging_.begin());
        std::fill(staging_.begin() + static_cast<std::ptrdiff_t>(rest), staging_.end(), 0.0);
        runStaged(false);
        std::copy_n(stagingOut_.begin(), rest, y.begin() + static_cast<std::ptrdiff_t>(pos));
        pending_ = rest;
    }
}

} // namespace snv
