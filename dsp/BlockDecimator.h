#pragma once

#include "dsp/AlignedVector.h"
#include "dsp/BiquadKernel.h"
#include "dsp/BlockKernels.h"
#include "dsp/StateSpaceChain.h"

#include <cstddef>
#include <span>
#include <vector>

namespace snv {

// Runs biquad sections in series over successive chunks and gives only every
// D-th output, the first at each chunk's sample 0.  The state still takes
// every input, but the D inputs from one output to the next move it on in one
// matrix product (the block form of TStateSpaceChain over D steps), whose rows
// are independent, so no sample waits for the one before; the D - 1 outputs
// nobody reads are never formed.  The inputs' part of several blocks is one
// pass over the matrix, as it does not depend on the state.  The matrices are
// formed in extended precision and the state keeps the chain's
// well-conditioned basis, as in TBlockFilter.  Inputs after a chunk's last
// whole block of D move the state on one at a time.
class TBlockDecimator {
public:
    // kernel: the processor's fastest unless a test asks for another.
    TBlockDecimator(const std::vector<detail::TBiquadCoeffs>& sections, std::size_t D,
                    detail::TBlockDecimatorFn kernel = detail::blockDecimator());

    // result[i] := the chain's output at x[i * D], for every i of result, which
    // must not reach past x.  Allocates nothing.
    void process(std::span<const double> x, std::span<double> result);

    // Back at rest, as constructed: the next chunk starts a new signal.
    void reset();

    std::size_t factor() const { return D_; }

private:
    // One input through the one-step form; returns the output at it.
    double step(double u);

    TStateSpaceChain chain_;
    detail::TBlockDecimatorFn kernel_;
    std::size_t D_;
    std::size_t stateCols_;
    std::size_t stateRows_;           // padded to whole vectors
    TAlignedVector<double> matrix_;   // D steps: the state's columns, then the inputs'
    TAlignedVector<double> outputRow_;  // the output from the state, then from the input
    std::vector<double> stepMatrix_;  // one step: the state's columns, then the input's
    TAlignedVector<double> state_;
    std::vector<double> next_;        // the state being formed by step()
};

} // namespace snv
