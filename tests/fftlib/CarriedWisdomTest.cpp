#include "core/FFTParameter.h"
#include "fftlib/FFTWisdom.inc"
#include "fftlib/PlannerFlags.h"
#include "fftlib/snvdsp.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Arrays from FFTW's allocator, as the library plans on.
struct TPlanArrays {
    explicit TPlanArrays(std::int32_t n)
        : in(fftw_alloc_real(static_cast<std::size_t>(n))),
          out(fftw_alloc_complex(static_cast<std::size_t>(n) / 2 + 1))
    {
    }
    ~TPlanArrays()
    {
        fftw_free(in);
        fftw_free(out);
    }
    TPlanArrays(const TPlanArrays&) = delete;
    TPlanArrays& operator=(const TPlanArrays&) = delete;
    double* in;
    fftw_complex* out;
};

bool plansFromWisdomAlone(std::int32_t n)
{
    TPlanArrays arrays(n);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(n, arrays.in, arrays.out, snv::fftwWisdomPlannerFlags);
    if (plan)
        fftw_destroy_plan(plan);
    return plan != nullptr;
}

// Bins 0 .. n/2 of x by FFTW's estimated plan, planned with no wisdom.
std::vector<double> estimatedTransform(const std::vector<double>& x)
{
    const auto n = static_cast<std::int32_t>(x.size());
    fftw_forget_wisdom();
    TPlanArrays arrays(n);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(n, arrays.in, arrays.out, snv::fftwPlannerFlags);
    std::copy(x.begin(), x.end(), arrays.in);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    const double* bins = &arrays.out[0][0];
    return {bins, bins + 2 * (x.size() / 2 + 1)};
}

// FFTW's planner is process-wide: each test leaves it holding the carried
// wisdom, as the library left it.
class CarriedWisdom : public ::testing::Test {
protected:
    void TearDown() override
    {
        snvFFTFree();
        fftw_forget_wisdom();
        fftw_import_wisdom_from_string(snv::carriedWisdom);
    }
};

TEST_F(CarriedWisdom, IsReadByTheLinkedFFTW)
{
    fftw_forget_wisdom();
    EXPECT_EQ(fftw_import_wisdom_from_string(snv::carriedWisdom), 1);
}

// The wisdom names vector code for AVX; a processor without it plans by
// estimate instead.
TEST_F(CarriedWisdom, PlansEveryLengthOfTheRateTable)
{
    if (!__builtin_cpu_supports("avx"))
        GTEST_SKIP() << "the processor runs none of the wisdom's vector code";
    fftw_forget_wisdom();
    ASSERT_EQ(fftw_import_wisdom_from_string(snv::carriedWisdom), 1);
    const std::vector<std::int32_t> lengths = snv::TFFTParameter::FFTlengths();
    EXPECT_EQ(lengths, (std::vector<std::int32_t>{1024, 2048, 4096, 8192, 16384, 32768}));
    for (const std::int32_t n : lengths)
        EXPECT_TRUE(plansFromWisdomAlone(n)) << n;
}

// The wisdom's algorithm and the estimated one sum in other orders: their
// bins differ by rounding only, far below what a wrong bin would be off by.
TEST_F(CarriedWisdom, LibraryTransformAgreesWithTheEstimatedPlanToRounding)
{
    std::mt19937_64 random(17);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (const std::int32_t n : snv::TFFTParameter::FFTlengths()) {
        SCOPED_TRACE(n);
        std::vector<double> x(static_cast<std::size_t>(n));
        double sumAbs = 0;
        for (double& v : x) {
            v = noise(random);
            sumAbs += std::fabs(v);
        }
        ASSERT_EQ(snvFFTInitAlloc(n, snvFFTNoDivByAny | snvFFTHalfSpectrum), snvStsNoErr);
        std::vector<double> library(2 * (x.size() / 2 + 1));
        ASSERT_EQ(snvFFTFwdReal(x.data(), library.data()), snvStsNoErr);
        snvFFTFree();
        const std::vector<double> estimated = estimatedTransform(x);
        fftw_import_wisdom_from_string(snv::carriedWisdom);
        const double tolerance = 1e-15 * std::log2(static_cast<double>(n)) * sumAbs / std::sqrt(static_cast<double>(n));
        double worst = 0;
        for (std::size_t i = 0; i < library.size(); ++i)
            worst = std::max(worst, std::fabs(library[i] - estimated[i]));
        EXPECT_LE(worst, tolerance);
    }
}

} // namespace
