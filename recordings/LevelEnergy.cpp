/*
 * Converts decibel levels to energies, 10^((level+offset)/10), for arrays of doubles or floats.
 * Each public overload checks once, at run time, for AVX2 and FMA. If both are present, groups of
 * four go through a four-lane exponential; any group with an out-of-range or NaN value, and the
 * last few levels, go through the scalar loop.
 */
#include "recordings/LevelEnergy.h"

#include <cstdint>
#include <cstring>

namespace snv {

namespace {

template <class T>
void scalarEnergies(std::span<const T> levels, double offset, std::span<double> energies)
{
    // energies must hold at least levels.size() elements; nothing here checks it.
    for (std::size_t i = 0; i < levels.size(); ++i)
        energies[i] = energyOfLevel(levels[i] + offset);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

using V4d = double __attribute__((vector_size(32)));
using V4u = std::uint64_t __attribute__((vector_size(32)));
using V4i = std::int64_t __attribute__((vector_size(32)));

// exp(x) = 2^n * e^r with n = round(x / ln 2) and |r| <= ln 2 / 2, e^r by
// its Taylor series to the 13th power (remainder below 1e-17), the power of
// two put straight into the exponent bits.  Exact to an ulp for |x| < 700;
// other lanes (and NaN) go to std::exp.
// Four levels as doubles.
__attribute__((target("avx2,fma"))) inline V4d loadFour(const double* p)
{
    V4d x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

using V4f = float __attribute__((vector_size(16)));

// Each float widens to exactly the same value as a double.
__attribute__((target("avx2,fma"))) inline V4d loadFour(const float* p)
{
    V4f x;
    std::memcpy(&x, p, sizeof x);
    return __builtin_convertvector(x, V4d);
}

template <class T>
__attribute__((target("avx2,fma"))) void vectorEnergies(std::span<const T> levels, double offset,
                                                          std::span<double> energies)
{
    constexpr double ln10Over10 = 0.23025850929940458;
    constexpr double log2e = 1.4426950408889634;
    constexpr double shifter = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    constexpr double ln2High = 6.93147180369123816490e-01;
    constexpr double ln2Low = 1.90821492927058770002e-10;
    constexpr double limit = 700;
    // The shifter's bit pattern; subtracting it from kd's bits leaves the integer k in the low
    // mantissa bits.
    const V4u shifterBits = (V4u)(V4d{shifter, shifter, shifter, shifter});
    const std::size_t n = levels.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        V4d x = loadFour(levels.data() + i);
        x = (x + offset) * ln10Over10;
        // Vector comparisons give all-ones (-1) in a true lane and 0 in a false one, and NaN
        // compares false, so a lane is -1 only when it is inside ±700.
        const V4i inRange = (x > -limit) & (x < limit);
        if (!(inRange[0] & inRange[1] & inRange[2] & inRange[3])) {
            // One lane out of range sends the whole group of four through the scalar formula.
            for (std::size_t j = i; j < i + 4; ++j)
                energies[j] = energyOfLevel(levels[j] + offset);
            continue;
        }
        const V4d kd = x * log2e + shifter;
        const V4d k = kd - shifter;
        const V4d r = (x - k * ln2High) - k * ln2Low;
        V4d p = r * (1.0 / 6227020800.0) + 1.0 / 479001600.0;
        p = p * r + 1.0 / 39916800.0;
        p = p * r + 1.0 / 3628800.0;
        p = p * r + 1.0 / 362880.0;
        p = p * r + 1.0 / 40320.0;
        p = p * r + 1.0 / 5040.0;
        p = p * r + 1.0 / 720.0;
        p = p * r + 1.0 / 120.0;
        p = p * r + 1.0 / 24.0;
        p = p * r + 1.0 / 6.0;
        p = p * r + 0.5;
        p = p * r + 1.0;
        p = p * r + 1.0;
        // Adding the 1023 bias and shifting into the exponent field builds 2^k exactly; for
        // example, a level of 10 dB gives x = 2.3026, k = 3, r = 0.2231, p ≈ 1.25, and 1.25 * 8 =
        // 10.
        const V4u exponent = ((V4u)kd - shifterBits + 1023) << 52;
        const V4d e = p * (V4d)exponent;
        std::memcpy(energies.data() + i, &e, sizeof e);
    }
    // The last n % 4 levels, none when n is a multiple of four.
    scalarEnergies(levels.subspan(i), offset, energies.subspan(i));
}

bool hasVectorEnergies()
{
    // Tested once; the function-local static is initialised thread-safely.
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}

#else

template <class T>
void vectorEnergies(std::span<const T> levels, double offset, std::span<double> energies)
{
    scalarEnergies(levels, offset, energies);
}

bool hasVectorEnergies() { return false; }

#endif

} // namespace

void energiesOfLevels(std::span<const double> levels, double offset, std::span<double> energies)
{
    // The target attribute compiles vectorEnergies for AVX2 and FMA whatever the build flags are,
    // so it may run only after this check.
    if (hasVectorEnergies())
        vectorEnergies(levels, offset, energies);
    else
        scalarEnergies(levels, offset, energies);
}

void energiesOfLevels(std::span<const float> levels, double offset, std::span<double> energies)
{
    if (hasVectorEnergies())
        vectorEnergies(levels, offset, energies);
    else
        scalarEnergies(levels, offset, energies);
}

} // namespace snv
