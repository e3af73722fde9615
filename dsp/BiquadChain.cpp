#include "dsp/BiquadChain.h"

#include "dsp/BlockKernels.h"

#include <algorithm>
#include <stdexcept>

namespace snv {

namespace {

std::size_t roundUpTo4(std::size_t v) { return (v + 3) / 4 * 4; }

// Column j of a matrix of `rows` rows stored column by column.
double* column(TAlignedVector<double>& m, std::size_t rows, std::size_t j) { return m.data() + j * rows; }

} // namespace

TBiquadChain::TBiquadChain(std::vector<detail::TBiquadCoeffs> stages) : stages_(std::move(stages)) {}

double TBiquadChain::step(double* s, double u) const
{
    // v1, v2: the current stage's last two inputs.
    double v1 = s[0];
    double v2 = s[1];
    s[1] = s[0];
    s[0] = u;
    double in = u;
    for (std::size_t k = 0; k < stages_.size(); ++k) {
        const detail::TBiquadCoeffs& c = stages_[k];
        double* h = s + 2 + 2 * k;  // this stage's y1, y2
        const double y1 = h[0];
        const double y2 = h[1];
        const double y = ((c.b1 * v1 + c.b2 * v2) - c.a2 * y2 - c.a1 * y1) + c.b0 * in;
        h[1] = y1;
        h[0] = y;
        v1 = y1;
        v2 = y2;
        in = y;
    }
    return in;
}

// ---- Every D-th output ---------------------------------------------------------------

TBlockDecimator::TBlockDecimator(TBiquadChain chain, std::size_t D)
    : chain_(std::move(chain)), n_(chain_.stateSize()), D_(D), rows_(roundUpTo4(n_ - 2))
{
    if (D_ < 1)
        throw std::invalid_argument("The decimation factor must be at least 1.");
    if (chain_.numStages() > 0) {
        full_ = blockMatrix(D_);
        tail_ = blockMatrix(D_ - 1);
    }
    // Two inputs, then the stages' outputs padded to whole vectors.
    state_.assign(rows_ + 2, 0.0);
    next_.assign(rows_ + 2, 0.0);
}

TAlignedVector<double> TBlockDecimator::blockMatrix(std::size_t steps) const
{
    const std::size_t cols = n_ + steps;
    TAlignedVector<double> m(cols * rows_, 0.0);
    std::vector<double> s(n_);
    // Column j: from state e_j (j < n) or from a unit input at step j - n.
    for (std::size_t j = 0; j < cols; ++j) {
        std::fill(s.begin(), s.end(), 0.0);
        if (j < n_)
            s[j] = 1.0;
        for (std::size_t k = 0; k < steps; ++k)
            chain_.step(s.data(), j >= n_ && k == j - n_ ? 1.0 : 0.0);
        std::copy(s.begin() + 2, s.end(), column(m, rows_, j));
    }
    return m;
}

void TBlockDecimator::advance(const TAlignedVector<double>& m, const double* u, std::size_t count)
{
    // The new state is formed beside the old one, which the product reads.
    detail::columnProduct()(m.data(), rows_, state_.data(), n_, u, count, next_.data() + 2);
    if (count >= 2) {
        next_[0] = u[count - 1];
        next_[1] = u[count - 2];
    } else if (count == 1) {
        next_[0] = u[0];
        next_[1] = state_[0];
    } else {
        next_[0] = state_[0];
        next_[1] = state_[1];
    }
    state_.swap(next_);
}

void TBlockDecimator::decimate(std::span<const double> x, std::span<double> result)
{
    if (!result.empty() && (result.size() - 1) * D_ >= x.size())
        throw std::invalid_argument("Decimated output longer than its chunk allows.");
    if (chain_.numStages() == 0 || D_ < 2 || x.size() % D_ != 0 || result.size() != x.size() / D_) {
        // Outputs picked from the recursion, every input still taken.
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double y = chain_.step(state_.data(), x[i]);
            if (i % D_ == 0 && i / D_ < result.size())
                result[i / D_] = y;
        }
        return;
    }
    // Sample 0 ends the inputs of the first output; then every block of D
    // inputs ends at an output; the last D - 1 inputs wait for the next chunk's.
    const std::size_t last = n_ - 2;  // the last stage's newest output
    result[0] = chain_.step(state_.data(), x[0]);
    for (std::size_t b = 1; b < result.size(); ++b) {
        advance(full_, x.data() + (b - 1) * D_ + 1, D_);
        result[b] = state_[last];
    }
    advance(tail_, x.data() + (result.size() - 1) * D_ + 1, D_ - 1);
}

} // namespace snv
