#pragma once

#include "dsp/AlignedVector.h"
#include "dsp/BiquadKernel.h"
#include "dsp/BlockKernels.h"
#include "dsp/StateSpaceChain.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace snv {

// Runs biquad sections in series over successive chunks with every output,
// sixteen samples at a time: the sixteen outputs and the state after them
// are one matrix product of the state before and the sixteen inputs (the
// block form of TStateSpaceChain), whose rows are independent, so no sample
// waits for the one before.  The matrix is formed in extended precision and
// the state keeps the chain's well-conditioned basis, so the outputs lie
// closer to the exact filter than a double-precision recursion's.
//
// A first section whose numerator is b0 (1 - z^-1), as the DC blocker's,
// takes the input's first difference (exact for samples of integer
// recordings, whose differences fit a double) and keeps only its poles in
// the block form: a constant input then gives exact zeros, as the
// recursion y = (a y[n-1] + x) - x[n-1] does.
//
// Blocks are counted from the first sample of the signal, whatever the
// chunks: a chunk that ends inside a block gives the outputs it holds, and
// the block is completed with the next chunk, so filtering in chunks of any
// lengths gives the same outputs as in one piece, to the bit.  Inputs are
// finite.
class TBlockFilter {
public:
    // kernel: the processor's fastest unless a test asks for another.
    explicit TBlockFilter(std::vector<detail::TBiquadCoeffs> sections,
                          detail::TBlockFilterFn kernel = detail::blockFilter());

    // Starts as if the input before the first had been x1 (every output
    // before it zero).  Before the first chunk, and only for a first section
    // that takes differences (std::logic_error otherwise).
    void prepare(double x1);

    // x into y (same length; y may be x itself).  Allocates nothing.
    void process(std::span<const double> x, std::span<double> y);

    // Back at rest, as constructed: the next chunk starts a new signal.
    void reset();

private:
    static constexpr std::size_t blockLength = 16;

    // One block from staging_ into stagingOut_; the state moves on only when
    // advance is set.
    void runStaged(bool advance);

    bool differenced_;
    double lastInput_ = 0;  // before the open block, for the first differences
    TStateSpaceChain chain_;
    detail::TBlockFilterFn kernel_;
    std::size_t stateCols_;
    std::size_t stateRows_;  // padded to whole vectors
    TAlignedVector<double> matrix_;
    std::vector<double> state_;    // at the start of the open block
    std::vector<double> scratch_;  // a state that is thrown away
    std::array<double, blockLength> staging_{};  // inputs of the open block, the rest zero
    std::array<double, blockLength> stagingOut_{};
    std::size_t pending_ = 0;  // inputs of the open block already taken
};

} // namespace snv
