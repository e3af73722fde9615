// The block decimator against the plain recursions, run sample after sample
// over the whole signal in double and in extended precision, with every
// kernel this processor runs; and the kernels against a plain evaluation.
#include "ChainSignals.h"
#include "FilterResponse.h"

#include "dsp/BlockDecimator.h"
#include "dsp/BlockKernels.h"
#include "dsp/DSP.h"
#include "dsp/StatefulDownsample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

std::vector<detail::TBlockDecimatorFn> kernels()
{
    return runnableKernels(detail::blockDecimatorGeneric, detail::blockDecimatorAvx2, detail::blockDecimatorAvx512);
}

} // namespace

// Only every D-th output is formed; it is the output the full recursion gives
// there, chunk after chunk, also for chunks that are not whole blocks.  The
// block form keeps the chain's well-conditioned basis: it lies within a few
// 1e-15 of the signal from the extended-precision recursion, where the
// double one lies some 1e-13 away.
TEST(BlockDecimator, AgreesWithFilteringEverySampleAndPicking)
{
    struct Case {
        double fs;
        int D;
        std::size_t chunk;
    };
    for (const Case c : {Case{96000, 32, 8192}, Case{48000, 32, 4096}, Case{576000, 64, 32768},
                         Case{12000, 8, 1024}, Case{96000, 32, 1000}, Case{96000, 32, 8192 + 40}}) {
        const std::vector<double> x = noiseWithOffset(c.chunk * 6, 5);
        const auto def = TStatefulDownsample::antialiasForDownsampleBy(c.fs, c.D);
        const std::vector<double> filtered = referenceCascade(*def, x);
        const std::vector<long double> extended = extendedRecursion(coeffsOf(*def), x, 0);
        const double scale = rms(filtered);
        const auto D = static_cast<std::size_t>(c.D);
        for (const detail::TBlockDecimatorFn kernel : kernels()) {
            TBlockDecimator decimator(coeffsOf(*def), D, kernel);
            std::vector<double> out((c.chunk + D - 1) / D);
            double worst = 0, worstExtended = 0;
            for (std::size_t start = 0; start < x.size(); start += c.chunk) {
                decimator.decimate(std::span<const double>(x).subspan(start, c.chunk), out);
                for (std::size_t i = 0; i < out.size(); ++i) {
                    worst = std::max(worst, std::fabs(out[i] - filtered[start + i * D]));
                    worstExtended = std::max(
                        worstExtended, static_cast<double>(std::fabs(out[i] - extended[start + i * D])));
                }
            }
            EXPECT_LT(worst, 1e-11 * scale) << c.fs << " Hz, D " << c.D << ", chunk " << c.chunk;
            EXPECT_LT(worstExtended, 2e-14 * scale) << c.fs << " Hz, D " << c.D << ", chunk " << c.chunk;
        }
    }
}

// Fewer outputs than the chunk holds, or none, still move the state on by
// every input: the next chunk's outputs are those of the whole signal.
TEST(BlockDecimator, StateTakesEveryInputWhateverTheOutputsAskedFor)
{
    const auto def = TStatefulDownsample::antialiasForDownsampleBy(96000, 32);
    const std::vector<double> x = noiseWithOffset(3 * 1024, 9);
    const std::vector<double> filtered = referenceCascade(*def, x);
    for (const std::size_t asked : {0u, 1u, 20u, 32u}) {
        TBlockDecimator decimator(coeffsOf(*def), 32);
        std::vector<double> first(asked), out(32);
        decimator.decimate(std::span<const double>(x).first(1024), first);
        decimator.decimate(std::span<const double>(x).subspan(1024, 1024), out);
        for (std::size_t i = 0; i < asked; ++i)
            EXPECT_NEAR(first[i], filtered[i * 32], 1e-11) << asked << " " << i;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], filtered[1024 + i * 32], 1e-11) << asked << " " << i;
    }
}

// Every kernel against the sums written out plainly, for every state size
// the kernels take, factors with and without a vector's multiple, and block
// counts that leave each remainder of the blocks taken together.
TEST(BlockDecimatorKernels, VectorAndPlainEvaluationsAgree)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> dist(-1, 1);
    for (std::size_t stateRows = 8; stateRows <= detail::blockFilterMaxStates; stateRows += 8)
        for (const std::size_t factor : {1u, 7u, 32u, 64u})
            for (const std::size_t blocks : {1u, 2u, 3u, 5u, 8u, 9u}) {
                // A contracting state matrix, so the sums stay of the inputs' size.
                std::vector<double> m(stateRows * (stateRows + factor)), outputRow(stateRows + 1);
                for (std::size_t j = 0; j < stateRows + factor; ++j)
                    for (std::size_t r = 0; r < stateRows; ++r)
                        m[j * stateRows + r] = dist(gen) / (j < stateRows ? static_cast<double>(stateRows) : 1.0);
                for (double& v : outputRow)
                    v = dist(gen);
                std::vector<double> in(blocks * factor), start(stateRows);
                for (double& v : in)
                    v = dist(gen);
                for (double& v : start)
                    v = dist(gen);
                std::vector<double> plainState = start, plainOut(blocks);
                for (std::size_t b = 0; b < blocks; ++b) {
                    const double* u = in.data() + b * factor;
                    plainOut[b] = outputRow[stateRows] * u[0];
                    for (std::size_t j = 0; j < stateRows; ++j)
                        plainOut[b] += outputRow[j] * plainState[j];
                    std::vector<double> next(stateRows, 0.0);
                    for (std::size_t j = 0; j < stateRows + factor; ++j)
                        for (std::size_t r = 0; r < stateRows; ++r)
                            next[r] += m[j * stateRows + r] * (j < stateRows ? plainState[j] : u[j - stateRows]);
                    plainState = next;
                }
                for (const detail::TBlockDecimatorFn kernel : kernels()) {
                    TAlignedVector<double> alignedM(m.begin(), m.end());
                    std::vector<double> state = start, out(blocks);
                    kernel(alignedM.data(), stateRows, factor, outputRow.data(), state.data(), in.data(), out.data(),
                           blocks);
                    for (std::size_t b = 0; b < blocks; ++b)
                        EXPECT_NEAR(out[b], plainOut[b], 1e-12) << stateRows << " rows, factor " << factor;
                    for (std::size_t r = 0; r < stateRows; ++r)
                        EXPECT_NEAR(state[r], plainState[r], 1e-12) << stateRows << " rows, factor " << factor;
                }
            }
}
