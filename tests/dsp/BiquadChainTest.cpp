// The pipelined and block forms of the filter chains against the plain
// recursion, run sample after sample over the whole signal.
#include "FilterResponse.h"

#include "dsp/BiquadChain.h"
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

namespace {

// A DC blocker y = a y[n-1] + x - x[n-1] starting from x[-1] = x0, y[-1] = 0.
std::vector<double> referenceDcBlocker(const std::vector<double>& x, double a, double x0)
{
    std::vector<double> y(x.size());
    double xPrev = x0, yPrev = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        yPrev = a * yPrev + x[i] - xPrev;
        xPrev = x[i];
        y[i] = yPrev;
    }
    return y;
}

std::vector<double> noiseWithOffset(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, 0.3);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 0.05 + dist(gen) + 0.2 * std::sin(0.001 * static_cast<double>(i));
    return x;
}

std::vector<detail::TBiquadCoeffs> coeffsOf(const TCascadeBiquadDef& def)
{
    std::vector<detail::TBiquadCoeffs> c;
    for (int s = 0; s < def.numBiquads; ++s)
        c.push_back({def.B[0][s], def.B[1][s], def.B[2][s], def.A[1][s], def.A[2][s]});
    return c;
}

double rms(const std::vector<double>& x)
{
    double s = 0;
    for (double v : x)
        s += v * v;
    return std::sqrt(s / static_cast<double>(x.size()));
}

struct ChainCase {
    double fs;
    double highF; // NaN: none
    int highOrder;
    double lowF;  // NaN: none
    int lowOrder;
};

const double none = std::nan("");

} // namespace

// DC blocker, optional low-pass and high-pass: chunks of the program's FFT
// lengths, and short ones that the pipeline cannot fill.
TEST(PipelinedFilter, AgreesWithTheRecursionOverRatesAndFilters)
{
    const ChainCase cases[] = {
        {96000, 10, 6, none, 0}, {48000, 10, 6, none, 0},  {576000, 10, 6, none, 0},
        {96000, none, 0, none, 0}, {44100, 20, 4, 8000, 8}, {96000, 100, 20, 20000, 2},
    };
    for (const ChainCase& c : cases) {
        const std::vector<double> x = noiseWithOffset(40000, 3);
        std::vector<double> expected = referenceDcBlocker(x, 0.99998, x[0]);
        std::vector<detail::TBiquadCoeffs> stages{dcBlockerStage(0.99998)};
        if (!std::isnan(c.lowF)) {
            const auto def = TDSP::biquadLPButter(c.fs, c.lowF, c.lowOrder);
            expected = test::referenceCascade(*def, expected);
            for (const auto& s : coeffsOf(*def))
                stages.push_back(s);
        }
        if (!std::isnan(c.highF)) {
            const auto def = TDSP::biquadHPButter(c.fs, c.highF, c.highOrder);
            expected = test::referenceCascade(*def, expected);
            for (const auto& s : coeffsOf(*def))
                stages.push_back(s);
        }
        const double scale = rms(expected);
        for (const std::size_t chunk : {std::size_t{8192}, std::size_t{1000}, std::size_t{7}, std::size_t{3}}) {
            TPipelinedFilter filter(stages);
            filter.stageStates()[0].x1 = x[0];
            std::vector<double> y(x.size());
            for (std::size_t i = 0; i < x.size(); i += chunk) {
                const std::size_t n = std::min(chunk, x.size() - i);
                std::vector<double> piece(x.begin() + static_cast<std::ptrdiff_t>(i),
                                          x.begin() + static_cast<std::ptrdiff_t>(i + n));
                filter.filter(piece, piece); // in place
                std::copy(piece.begin(), piece.end(), y.begin() + static_cast<std::ptrdiff_t>(i));
            }
            double worst = 0;
            for (std::size_t i = 0; i < x.size(); ++i)
                worst = std::max(worst, std::fabs(y[i] - expected[i]));
            // The recursion itself, evaluated in another order, differs by some 1e-10.
            EXPECT_LT(worst, 1e-9 * scale) << c.fs << " Hz, chunk " << chunk;
        }
    }
}

// Only every D-th output is formed; it is the output the full recursion gives
// there, chunk after chunk, also for chunks that are not whole blocks.
TEST(BlockDecimator, AgreesWithFilteringEverySampleAndPicking)
{
    struct Case {
        double fs;
        int D;
        std::size_t chunk;
    };
    for (const Case c : {Case{96000, 32, 8192}, Case{48000, 32, 4096}, Case{576000, 64, 32768},
                         Case{12000, 8, 1024}, Case{96000, 32, 1000}}) {
        const std::vector<double> x = noiseWithOffset(c.chunk * 6, 5);
        const auto def = TStatefulDownsample::antialiasForDownsampleBy(c.fs, c.D);
        const std::vector<double> filtered = test::referenceCascade(*def, x);
        const double scale = rms(filtered);
        TBlockDecimator decimator(TBiquadChain(coeffsOf(*def)), static_cast<std::size_t>(c.D));
        const auto D = static_cast<std::size_t>(c.D);
        std::vector<double> out((c.chunk + D - 1) / D);
        double worst = 0;
        for (std::size_t start = 0; start < x.size(); start += c.chunk) {
            decimator.decimate(std::span<const double>(x).subspan(start, c.chunk), out);
            for (std::size_t i = 0; i < out.size(); ++i)
                worst = std::max(worst, std::fabs(out[i] - filtered[start + i * D]));
        }
        EXPECT_LT(worst, 1e-11 * scale) << c.fs << " Hz, D " << c.D << ", chunk " << c.chunk;
    }
}

// Every kernel against the product summed plainly, for row counts of whole
// and partial sixteen-row tiles and for column splits that leave each
// remainder of the kernels' four-column steps.
TEST(BlockKernels, VectorAndPlainProductsAgree)
{
    if (!detail::processorHasAvx2Fma())
        GTEST_SKIP() << "no AVX2 with FMA here";
    std::vector<detail::TColumnProductFn> kernels{detail::columnProductGeneric, detail::columnProductAvx2};
    if (detail::processorHasAvx512Fma())
        kernels.push_back(detail::columnProductAvx512);
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> dist(-1, 1);
    struct Split {
        std::size_t state, inputs;  // the columns of the two parts
    };
    for (const std::size_t rows : {std::size_t{4}, std::size_t{16}, std::size_t{20}, std::size_t{28}, std::size_t{36}})
        for (const Split split : {Split{10, 16}, Split{18, 64}, Split{3, 7}, Split{0, 5}, Split{7, 0}, Split{1, 2}}) {
            const std::size_t cols = split.state + split.inputs;
            std::vector<double> m(rows * cols), in(cols), a(rows), exact(rows, 0.0);
            for (double& v : m)
                v = dist(gen);
            for (double& v : in)
                v = dist(gen);
            for (std::size_t j = 0; j < cols; ++j)
                for (std::size_t r = 0; r < rows; ++r)
                    exact[r] += m[j * rows + r] * in[j];
            for (std::size_t k = 0; k < kernels.size(); ++k) {
                kernels[k](m.data(), rows, in.data(), split.state, in.data() + split.state, split.inputs, a.data());
                for (std::size_t r = 0; r < rows; ++r)
                    EXPECT_NEAR(a[r], exact[r], 1e-13) << "kernel " << k << ", " << rows << " rows, columns "
                                                       << split.state << " + " << split.inputs << ", row " << r;
            }
        }
}
