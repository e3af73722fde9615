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
                decimator.process(std::span<const double>(x).subspan(start, c.chunk), out);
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
        decimator.process(std::span<const double>(x).first(1024), first);
        decimator.process(std::span<const double>(x).subspan(1024, 1024), out);
        for (std::size_t i = 0; i < asked; ++i)
            EXPECT_NEAR(first[i], filtered[i * 32], 1e-11) << asked << " " << i;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], filtered[1024 + i * 32], 1e-11) << asked << " " << i;
    }
}

// After reset the decimator forgets the signal before: a second signal
// decimates to the bits a new decimator gives it.
TEST(BlockDecimator, ResetStartsANewSignal)
{
    const auto def = TStatefulDownsample::antialiasForDownsampleBy(96000, 32);
    const std::vector<double> first = noiseWithOffset(1000, 3);
    const std::vector<double> second = noiseWithOffset(2048, 4);
    for (const detail::TBlockDecimatorFn kernel : kernels()) {
        TBlockDecimator fresh(coeffsOf(*def), 32, kernel);
        TBlockDecimator reused(coeffsOf(*def), 32, kernel);
        std::vector<double> expected(64), out(64), ignored(32);
        fresh.process(second, expected);
        reused.process(first, ignored);
        reused.reset();
        reused.process(second, out);
        EXPECT_EQ(out, expected);
    }
}

namespace {

// A system of the kernels' form with random values, and inputs for it.
struct TRandomSystem {
    std::size_t stateRows, factor;
    std::vector<double> m, outputRow, in, start;
};

TRandomSystem randomSystem(std::mt19937& gen, std::size_t stateRows, std::size_t factor, std::size_t blocks)
{
    std::uniform_real_distribution<double> dist(-1, 1);
    TRandomSystem sys{stateRows, factor, std::vector<double>(stateRows * (stateRows + factor)),
                      std::vector<double>(stateRows + 1), std::vector<double>(blocks * factor),
                      std::vector<double>(stateRows)};
    // A contracting state matrix, so the sums stay of the inputs' size.
    for (std::size_t j = 0; j < stateRows + factor; ++j)
        for (std::size_t r = 0; r < stateRows; ++r)
            sys.m[j * stateRows + r] = dist(gen) / (j < stateRows ? static_cast<double>(stateRows) : 1.0);
    for (std::vector<double>* values : {&sys.outputRow, &sys.in, &sys.start})
        for (double& v : *values)
            v = dist(gen);
    return sys;
}

// Runs blocks first .. first + blocks of the system's inputs through a
// kernel, from the state given, which it moves on.
void runKernel(detail::TBlockDecimatorFn kernel, const TRandomSystem& sys, const TAlignedVector<double>& alignedM,
               std::vector<double>& state, std::size_t first, std::size_t blocks, double* out)
{
    kernel(alignedM.data(), sys.stateRows, sys.factor, sys.outputRow.data(), state.data(),
           sys.in.data() + first * sys.factor, out, blocks);
}

} // namespace

// Every kernel against the sums written out plainly, for every state size
// the kernels take, factors with and without a vector's multiple, and block
// counts that leave each remainder of the blocks taken together, with and
// without several groups in a row.
TEST(BlockDecimatorKernels, VectorAndPlainEvaluationsAgree)
{
    std::mt19937 gen(11);
    for (std::size_t stateRows = 8; stateRows <= detail::blockFilterMaxStates; stateRows += 8)
        for (const std::size_t factor : {1u, 7u, 32u, 64u})
            for (const std::size_t blocks : {1u, 2u, 3u, 5u, 8u, 9u, 16u, 17u, 33u}) {
                const TRandomSystem sys = randomSystem(gen, stateRows, factor, blocks);
                const std::vector<double>& m = sys.m;
                const std::vector<double>& outputRow = sys.outputRow;
                std::vector<double> plainState = sys.start, plainOut(blocks);
                for (std::size_t b = 0; b < blocks; ++b) {
                    const double* u = sys.in.data() + b * factor;
                    plainOut[b] = outputRow[stateRows] * u[0];
                    for (std::size_t j = 0; j < stateRows; ++j)
                        plainOut[b] += outputRow[j] * plainState[j];
                    std::vector<double> next(stateRows, 0.0);
                    for (std::size_t j = 0; j < stateRows + factor; ++j)
                        for (std::size_t r = 0; r < stateRows; ++r)
                            next[r] += m[j * stateRows + r] * (j < stateRows ? plainState[j] : u[j - stateRows]);
                    plainState = next;
                }
                const TAlignedVector<double> alignedM(m.begin(), m.end());
                for (const detail::TBlockDecimatorFn kernel : kernels()) {
                    std::vector<double> state = sys.start, out(blocks);
                    runKernel(kernel, sys, alignedM, state, 0, blocks, out.data());
                    for (std::size_t b = 0; b < blocks; ++b)
                        EXPECT_NEAR(out[b], plainOut[b], 1e-12) << stateRows << " rows, factor " << factor;
                    for (std::size_t r = 0; r < stateRows; ++r)
                        EXPECT_NEAR(state[r], plainState[r], 1e-12) << stateRows << " rows, factor " << factor;
                }
            }
}

// Each block's sums take their terms in the same order however the blocks
// are grouped: the blocks run a few at a time, in calls of every count that
// starts or ends a group somewhere else, give the outputs and the state of
// one call to the bit.
TEST(BlockDecimatorKernels, BlocksRunInPiecesGiveTheBitsOfOnePiece)
{
    std::mt19937 gen(12);
    constexpr std::size_t blocks = 60;
    for (std::size_t stateRows = 8; stateRows <= detail::blockFilterMaxStates; stateRows += 8)
        for (const std::size_t factor : {1u, 7u, 32u}) {
            const TRandomSystem sys = randomSystem(gen, stateRows, factor, blocks);
            const TAlignedVector<double> alignedM(sys.m.begin(), sys.m.end());
            for (const detail::TBlockDecimatorFn kernel : kernels()) {
                std::vector<double> wholeState = sys.start, whole(blocks);
                runKernel(kernel, sys, alignedM, wholeState, 0, blocks, whole.data());
                std::vector<double> state = sys.start, pieces(blocks);
                const std::size_t counts[] = {1, 2, 3, 5, 8, 9, 16, 17};
                for (std::size_t b = 0, i = 0; b < blocks; ++i) {
                    const std::size_t n = std::min(counts[i % std::size(counts)], blocks - b);
                    runKernel(kernel, sys, alignedM, state, b, n, pieces.data() + b);
                    b += n;
                }
                EXPECT_EQ(pieces, whole) << stateRows << " rows, factor " << factor;
                EXPECT_EQ(state, wholeState) << stateRows << " rows, factor " << factor;
            }
        }
}
