#pragma once

#include "dsp/AlignedVector.h"
#include "dsp/BiquadKernel.h"

#include <cstddef>
#include <span>
#include <vector>

namespace snv {

// Biquad stages in series, seen as one linear system whose state is the
// stages' own histories: the chain's last two inputs, then each stage's last
// two outputs (a stage's inputs are the previous stage's outputs, so they are
// not kept twice).  step() is the stages' recursion as the cascade filter
// runs it; the block form of TBlockDecimator is built from it.
class TBiquadChain {
public:
    explicit TBiquadChain(std::vector<detail::TBiquadCoeffs> stages);

    std::size_t stateSize() const { return 2 + 2 * stages_.size(); }
    std::size_t numStages() const { return stages_.size(); }

    // One sample through every stage; state has stateSize() values and is
    // moved on by the sample.  Returns the last stage's output (the input
    // itself for a chain of no stages).
    double step(double* state, double u) const;

private:
    std::vector<detail::TBiquadCoeffs> stages_;
};

// Runs a chain over successive chunks and gives only every D-th output, the
// first at each chunk's sample 0.  The state still takes every input, but the
// D inputs up to an output move the stages' outputs on in one matrix product
// whose rows are independent (no sample waits for the one before), and the
// output is the last stage's newest value; the D - 1 outputs nobody reads are
// never formed.  Chunks whose length is not a multiple of D run through the
// recursion.
class TBlockDecimator {
public:
    TBlockDecimator(TBiquadChain chain, std::size_t D);

    // result[i] := the chain's output at x[i * D], for every i of result, which
    // must not reach past x.  Allocates nothing.
    void decimate(std::span<const double> x, std::span<double> result);

    std::size_t factor() const { return D_; }
    std::span<double> state() { return {state_.data(), n_}; }

private:
    // The stages' outputs after `steps` inputs, as a matrix of rows_ rows
    // over the state and the inputs.
    TAlignedVector<double> blockMatrix(std::size_t steps) const;
    // Moves the state on by the inputs u (D or D - 1 of them) with matrix m.
    void advance(const TAlignedVector<double>& m, const double* u, std::size_t count);

    TBiquadChain chain_;
    std::size_t n_;
    std::size_t D_;
    std::size_t rows_;  // the stages' outputs (state after the chain's two inputs), padded to 4
    TAlignedVector<double> full_;  // D inputs; columns on cache-line boundaries
    TAlignedVector<double> tail_;  // D - 1 inputs
    std::vector<double> state_;  // n_ values, then padding
    std::vector<double> next_;   // the state being formed
};

} // namespace snv
