// The block filter of the level computation's input chain (DC blocker,
// low-pass, high-pass) against the plain recursion and against the same
// sections run in extended precision, chunked and in one piece, with every
// kernel this processor runs; and the kernels against a plain evaluation.
#include "ChainSignals.h"
#include "FilterResponse.h"

#include "dsp/BlockFilter.h"
#include "dsp/BlockKernels.h"
#include "dsp/DSP.h"
#include "dsp/StateSpaceChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

constexpr double dcCoefficient = 0.99998;
const double none = std::nan("");

struct ChainCase {
    double fs;
    double highF;  // NaN: none
    int highOrder;
    double lowF;  // NaN: none
    int lowOrder;
};

// The program's default at three rates, the DC blocker alone, both
// pre-filters, and a steep high-pass with a low-pass near half the rate.
const ChainCase chainCases[] = {
    {96000, 10, 6, none, 0},   {48000, 10, 6, none, 0},  {576000, 10, 6, none, 0},
    {96000, none, 0, none, 0}, {44100, 20, 4, 8000, 8}, {96000, 100, 20, 20000, 2},
};

std::vector<detail::TBlockFilterFn> blockFilterKernels()
{
    return runnableKernels(detail::blockFilterGeneric, detail::blockFilterAvx2, detail::blockFilterAvx512);
}

struct Designs {
    std::optional<TCascadeBiquadDef> low, high;
};

Designs designsOf(const ChainCase& c)
{
    Designs d;
    if (!std::isnan(c.lowF))
        d.low = TDSP::biquadLPButter(c.fs, c.lowF, c.lowOrder);
    if (!std::isnan(c.highF))
        d.high = TDSP::biquadHPButter(c.fs, c.highF, c.highOrder);
    return d;
}

std::vector<detail::TBiquadCoeffs> sectionsOf(const Designs& d)
{
    std::vector<detail::TBiquadCoeffs> s{dcBlockerStage(dcCoefficient)};
    for (const auto* def : {&d.low, &d.high})
        if (*def)
            for (const auto& c : coeffsOf(**def))
                s.push_back(c);
    return s;
}

// The DC blocker y = a y[n-1] + x - x[n-1] from x[-1] = x[0], then every
// section sample after sample in double precision (the recursion the level
// computation ran before).
std::vector<double> doubleRecursion(const Designs& d, const std::vector<double>& x)
{
    std::vector<double> y(x.size());
    double xPrev = x[0], yPrev = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        yPrev = dcCoefficient * yPrev + x[i] - xPrev;
        xPrev = x[i];
        y[i] = yPrev;
    }
    for (const auto* def : {&d.low, &d.high})
        if (*def)
            y = referenceCascade(**def, y);
    return y;
}

std::vector<double> blockFiltered(const std::vector<detail::TBiquadCoeffs>& sections, const std::vector<double>& x,
                                  std::size_t chunk, detail::TBlockFilterFn kernel)
{
    TBlockFilter filter(sections, kernel);
    filter.prepare(x[0]);
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); i += chunk) {
        const std::size_t n = std::min(chunk, x.size() - i);
        std::vector<double> piece(x.begin() + static_cast<std::ptrdiff_t>(i),
                                  x.begin() + static_cast<std::ptrdiff_t>(i + n));
        filter.process(piece, piece);  // in place
        std::copy(piece.begin(), piece.end(), y.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return y;
}

} // namespace

// The double recursion rounds some 1e-10 of the signal away at 576 kHz,
// where the 10 Hz poles lie within 1e-4 of 1; the block form keeps the
// chain's well-conditioned basis and stays within 1e-12 of extended
// precision (whose own recursion there is good to about 1e-13).
TEST(BlockFilter, AgreesWithTheRecursionAndWithExtendedPrecision)
{
    for (const ChainCase& c : chainCases) {
        const Designs d = designsOf(c);
        const std::vector<detail::TBiquadCoeffs> sections = sectionsOf(d);
        const std::vector<double> x = noiseWithOffset(40000, 3);
        const std::vector<double> recursion = doubleRecursion(d, x);
        const std::vector<long double> extended = extendedRecursion(sections, x, x[0]);
        const double scale = rms(recursion);
        for (const detail::TBlockFilterFn kernel : blockFilterKernels()) {
            const std::vector<double> y = blockFiltered(sections, x, x.size(), kernel);
            double worstRecursion = 0, worstExtended = 0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                worstRecursion = std::max(worstRecursion, std::fabs(y[i] - recursion[i]));
                worstExtended = std::max(worstExtended, static_cast<double>(std::fabs(y[i] - extended[i])));
            }
            EXPECT_LT(worstRecursion, 1e-9 * scale) << c.fs << " Hz";
            EXPECT_LT(worstExtended, 1e-12 * scale) << c.fs << " Hz";
        }
    }
}

// Chunks of the program's FFT lengths, and short ones that end inside blocks
// and complete them later, give the outputs of one piece to the bit.
TEST(BlockFilter, ChunksGiveTheOutputsOfOnePiece)
{
    for (const ChainCase& c : chainCases) {
        const std::vector<detail::TBiquadCoeffs> sections = sectionsOf(designsOf(c));
        const std::vector<double> x = noiseWithOffset(20000, 7);
        for (const detail::TBlockFilterFn kernel : blockFilterKernels()) {
            const std::vector<double> whole = blockFiltered(sections, x, x.size(), kernel);
            for (const std::size_t chunk : {8192u, 1000u, 17u, 16u, 7u, 3u, 1u}) {
                const std::vector<double> y = blockFiltered(sections, x, chunk, kernel);
                std::size_t differing = 0;
                for (std::size_t i = 0; i < x.size(); ++i)
                    differing += y[i] != whole[i];
                EXPECT_EQ(differing, 0u) << c.fs << " Hz, chunk " << chunk;
            }
        }
    }
}

// A constant input, from its first sample on, leaves the DC blocker as
// exact zeros, and so every section after it: silence for the levels.
TEST(BlockFilter, ConstantInputGivesExactZeros)
{
    for (const ChainCase& c : chainCases)
        for (const double value : {0.0, 0.5, -0.25, 1.0 / 3})
            for (const detail::TBlockFilterFn kernel : blockFilterKernels()) {
                const std::vector<double> x(5000, value);
                const std::vector<double> y = blockFiltered(sectionsOf(designsOf(c)), x, 1000, kernel);
                EXPECT_EQ(std::count(y.begin(), y.end(), 0.0), 5000) << c.fs << " Hz, " << value;
            }
}

// The DC blocker alone starts from the input before the first: with x[-1] =
// x0 the first output is x[0] - x0, and a step then decays by the coefficient.
TEST(BlockFilter, StartsFromTheInputBeforeTheFirst)
{
    TBlockFilter filter({dcBlockerStage(0.5)});
    filter.prepare(2.0);
    std::vector<double> y(5);
    filter.process(std::vector<double>{3, 3, 3, 5, 5}, y);
    const std::vector<double> expected{1, 0.5, 0.25, 2.125, 1.0625};
    for (std::size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], expected[i], 1e-15) << i;

    TBlockFilter noHistory(coeffsOf(*TDSP::biquadLPButter(48000, 1000, 2)));
    EXPECT_THROW(noHistory.prepare(1.0), std::logic_error);
}

// After reset the filter forgets the signal before, its open block
// included: a second signal filters to the bits a new filter gives it.
TEST(BlockFilter, ResetStartsANewSignal)
{
    const ChainCase& c = chainCases[0];
    const std::vector<detail::TBiquadCoeffs> sections = sectionsOf(designsOf(c));
    const std::vector<double> first = noiseWithOffset(1000 + 5, 3);
    const std::vector<double> second = noiseWithOffset(3000, 4);
    for (const detail::TBlockFilterFn kernel : blockFilterKernels()) {
        const std::vector<double> expected = blockFiltered(sections, second, 700, kernel);
        TBlockFilter filter(sections, kernel);
        filter.prepare(first[0]);
        std::vector<double> y(first.size());
        filter.process(first, y);
        filter.reset();
        filter.prepare(second[0]);
        y.resize(second.size());
        for (std::size_t i = 0; i < second.size(); i += 700) {
            const std::size_t n = std::min<std::size_t>(700, second.size() - i);
            filter.process(std::span<const double>(second).subspan(i, n), std::span<double>(y).subspan(i, n));
        }
        EXPECT_EQ(y, expected);
    }
}

// Each kernel against the block form evaluated plainly in extended
// precision: random causal matrices over state sizes that fill vectors
// wholly and partly, several blocks in turn, on the inputs or on their first
// differences, in place and not.
TEST(BlockFilterKernels, AgreeWithThePlainProduct)
{
    constexpr std::size_t B = detail::blockFilterLength;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> dist(-1, 1);
    for (const std::size_t stateCols : {0u, 1u, 7u, 8u, 9u, 15u, 41u}) {
        const std::size_t stateRows = (stateCols + 7) / 8 * 8;
        const std::size_t rows = B + stateRows, cols = stateCols + B;
        TAlignedVector<double> m(rows * cols, 0.0);
        for (std::size_t j = 0; j < cols; ++j)
            for (std::size_t r = 0; r < B + stateCols; ++r) {
                const bool laterInput = j >= stateCols && r < B && j - stateCols > r;
                m[j * rows + r] = laterInput ? 0.0 : dist(gen) / 4;
            }
        const std::size_t blocks = 3;
        std::vector<double> in(blocks * B), state0(stateRows, 0.0);
        for (double& v : in)
            v = dist(gen);
        for (std::size_t r = 0; r < stateCols; ++r)
            state0[r] = dist(gen);
        const double before = 0.375;  // the input before the first
        for (const bool differenced : {false, true}) {
            // Plain evaluation, block after block.
            std::vector<long double> s(state0.begin(), state0.end()), expectedOut(in.size());
            for (std::size_t b = 0; b < blocks; ++b) {
                std::vector<long double> next(stateRows, 0.0L);
                for (std::size_t r = 0; r < B + stateCols; ++r) {
                    long double sum = 0;
                    for (std::size_t j = 0; j < cols; ++j) {
                        const std::size_t i = b * B + j - stateCols;
                        const long double u = j < stateCols   ? s[j]
                                              : !differenced ? in[i]
                                                             : static_cast<long double>(in[i]) - (i > 0 ? in[i - 1] : before);
                        sum += static_cast<long double>(m[j * rows + r]) * u;
                    }
                    (r < B ? expectedOut[b * B + r] : next[r - B]) = sum;
                }
                s = next;
            }
            for (const detail::TBlockFilterFn kernel : blockFilterKernels())
                for (const bool inPlace : {false, true}) {
                    std::vector<double> state = state0, data = in, out(in.size(), -7.0);
                    double last = before;
                    double* target = inPlace ? data.data() : out.data();
                    kernel(m.data(), stateRows, stateCols, state.data(), differenced ? &last : nullptr,
                           data.data(), target, blocks);
                    const std::string where = std::to_string(stateCols) + " states" + (inPlace ? ", in place" : "") +
                                              (differenced ? ", differences" : "");
                    for (std::size_t i = 0; i < in.size(); ++i)
                        EXPECT_NEAR(target[i], static_cast<double>(expectedOut[i]), 1e-14) << where << ", sample " << i;
                    for (std::size_t r = 0; r < stateCols; ++r)
                        EXPECT_NEAR(state[r], static_cast<double>(s[r]), 1e-14) << where << ", state " << r;
                    if (differenced) {
                        EXPECT_EQ(last, in.back()) << where;
                    }
                }
        }
    }
}
