// The block decimator against the plain recursion, run sample after sample
// over the whole signal, and the products behind it.
#include "ChainSignals.h"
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
using namespace snv::test;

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
        const std::vector<double> filtered = referenceCascade(*def, x);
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
