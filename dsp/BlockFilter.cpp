#include "dsp/BlockFilter.h"

#include <algorithm>
#include <stdexcept>

namespace snv {

namespace {

std::size_t roundUpTo8(std::size_t v) { return (v + 7) / 8 * 8; }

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
      stateCols_(chain_.stateSize()), stateRows_(roundUpTo8(stateCols_))
{
    if (stateRows_ > detail::blockFilterMaxStates)
        throw std::invalid_argument("Too many filter sections for the block form.");
    static_assert(blockLength == detail::blockFilterLength);
    const std::size_t rows = blockLength + stateRows_;
    const std::size_t cols = stateCols_ + blockLength;
    matrix_.assign(rows * cols, 0.0);
    // Column j: the outputs and the final state from state e_j (j below the
    // state's size) or from a unit input at step j - stateCols_.
    std::vector<long double> s(stateCols_);
    for (std::size_t j = 0; j < cols; ++j) {
        std::fill(s.begin(), s.end(), 0.0L);
        if (j < stateCols_)
            s[j] = 1;
        double* column = matrix_.data() + j * rows;
        for (std::size_t k = 0; k < blockLength; ++k)
            column[k] = static_cast<double>(chain_.step(s, j >= stateCols_ && k == j - stateCols_ ? 1.0L : 0.0L));
        for (std::size_t r = 0; r < stateCols_; ++r)
            column[blockLength + r] = static_cast<double>(s[r]);
    }
    state_.assign(stateRows_, 0.0);
    spare_.assign(stateRows_, 0.0);
    scratch_.assign(stateRows_, 0.0);
}

void TBlockFilter::startFrom(double x1)
{
    if (!differenced_)
        throw std::logic_error("This filter keeps no input history.");
    lastInput_ = x1;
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
    kernel_(matrix_.data(), stateRows_, stateCols_, state, spare_.data(), last, staging_.data(), stagingOut_.data(), 1);
}

void TBlockFilter::filter(std::span<const double> x, std::span<double> y)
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
    kernel_(matrix_.data(), stateRows_, stateCols_, state_.data(), spare_.data(), differenced_ ? &lastInput_ : nullptr,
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
