// Built with AVX2 and FMA (see CMakeLists.txt); used only where the processor
// has both.  Intrinsics and functions of this file alone, so no code built for
// AVX2 can be picked by the linker for another processor.
#include "dsp/SampleKernels.h"

#if defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>
#endif

namespace snv::detail {

#if defined(__AVX2__) && defined(__FMA__)

namespace {

double scalarMax(double a, double p) { return a > p ? a : p; }

// Bytes 3k .. 3k + 2 of 12 into the top three bytes of 32-bit lane k, so an
// arithmetic shift right by 8 sign-extends the sample.
__m256d fourInt24(const std::uint8_t* p, __m128i spread, __m256d scale)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i samples = _mm_srai_epi32(_mm_shuffle_epi8(bytes, spread), 8);
    return _mm256_mul_pd(_mm256_cvtepi32_pd(samples), scale);
}

void decodeInt24(const std::uint8_t* raw, std::size_t frames, double scale, double* out)
{
    const __m128i spread = _mm_setr_epi8(-128, 0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11);
    const __m256d s = _mm256_set1_pd(scale);
    // A 16-byte load takes four samples and four bytes beyond them; the
    // buffer holds one byte beyond the last sample.
    std::size_t i = 0;
    for (; 3 * (i + 8) + 3 <= 3 * frames; i += 8) {
        _mm256_storeu_pd(out + i, fourInt24(raw + 3 * i, spread, s));
        _mm256_storeu_pd(out + i + 4, fourInt24(raw + 3 * i + 12, spread, s));
    }
    for (; 3 * (i + 4) + 3 <= 3 * frames; i += 4)
        _mm256_storeu_pd(out + i, fourInt24(raw + 3 * i, spread, s));
    for (; i < frames; ++i) {
        const std::uint8_t* p = raw + 3 * i;
        const std::int32_t v = static_cast<std::int32_t>((std::uint32_t(p[0]) << 8) | (std::uint32_t(p[1]) << 16) |
                                                         (std::uint32_t(p[2]) << 24)) >> 8;
        out[i] = v * scale;
    }
}

void decodeInt16(const std::int16_t* raw, std::size_t frames, double scale, double* out)
{
    const __m256d s = _mm256_set1_pd(scale);
    std::size_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i));
        const __m256d lo = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(v));
        const __m256d hi = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_srli_si128(v, 8)));
        _mm256_storeu_pd(out + i, _mm256_mul_pd(lo, s));
        _mm256_storeu_pd(out + i + 4, _mm256_mul_pd(hi, s));
    }
    for (; i < frames; ++i)
        out[i] = raw[i] * scale;
}

double horizontalSum(__m256d v)
{
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

// _mm256_max_pd(a, p) is a > p ? a : p lane by lane: a NaN never wins.  With
// a window, the windowed samples are written in the same pass.
template <bool windowing>
void energyPeakWindowed(const double* x, std::size_t n, double& energy, double& peak, const double* w,
                        double* windowed)
{
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    __m256d e0 = _mm256_setzero_pd(), e1 = e0, e2 = e0, e3 = e0;
    __m256d p0 = _mm256_set1_pd(peak), p1 = p0, p2 = p0, p3 = p0;
    const auto window = [&](std::size_t at, __m256d v) {
        if constexpr (windowing)
            _mm256_storeu_pd(windowed + at, _mm256_mul_pd(v, _mm256_loadu_pd(w + at)));
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256d x0 = _mm256_loadu_pd(x + i), x1 = _mm256_loadu_pd(x + i + 4);
        const __m256d x2 = _mm256_loadu_pd(x + i + 8), x3 = _mm256_loadu_pd(x + i + 12);
        e0 = _mm256_fmadd_pd(x0, x0, e0);
        e1 = _mm256_fmadd_pd(x1, x1, e1);
        e2 = _mm256_fmadd_pd(x2, x2, e2);
        e3 = _mm256_fmadd_pd(x3, x3, e3);
        p0 = _mm256_max_pd(_mm256_and_pd(x0, magnitude), p0);
        p1 = _mm256_max_pd(_mm256_and_pd(x1, magnitude), p1);
        p2 = _mm256_max_pd(_mm256_and_pd(x2, magnitude), p2);
        p3 = _mm256_max_pd(_mm256_and_pd(x3, magnitude), p3);
        window(i, x0);
        window(i + 4, x1);
        window(i + 8, x2);
        window(i + 12, x3);
    }
    for (; i + 4 <= n; i += 4) {
        const __m256d x0 = _mm256_loadu_pd(x + i);
        e0 = _mm256_fmadd_pd(x0, x0, e0);
        p0 = _mm256_max_pd(_mm256_and_pd(x0, magnitude), p0);
        window(i, x0);
    }
    double e = horizontalSum(_mm256_add_pd(_mm256_add_pd(e0, e1), _mm256_add_pd(e2, e3)));
    const __m256d p = _mm256_max_pd(_mm256_max_pd(p1, p0), _mm256_max_pd(p3, p2));
    double lanes[4];
    _mm256_storeu_pd(lanes, p);
    double m = scalarMax(lanes[1], lanes[0]);
    m = scalarMax(scalarMax(lanes[3], lanes[2]), m);
    for (; i < n; ++i) {
        e += x[i] * x[i];
        m = scalarMax(__builtin_fabs(x[i]), m);
        if constexpr (windowing)
            windowed[i] = x[i] * w[i];
    }
    energy += e;
    peak = m;
}

void energyAndPeak(const double* x, std::size_t n, double& energy, double& peak)
{
    energyPeakWindowed<false>(x, n, energy, peak, nullptr, nullptr);
}

void energyPeakAndWindow(const double* x, std::size_t n, double& energy, double& peak, const double* w,
                         double* windowed)
{
    energyPeakWindowed<true>(x, n, energy, peak, w, windowed);
}

void multiply(const double* x, const double* w, double* out, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(out + i, _mm256_mul_pd(_mm256_loadu_pd(x + i), _mm256_loadu_pd(w + i)));
    for (; i < n; ++i)
        out[i] = x[i] * w[i];
}

double sumMagSquared(const double* bins, std::size_t n)
{
    const std::size_t values = 2 * n;
    __m256d s0 = _mm256_setzero_pd(), s1 = s0;
    std::size_t i = 0;
    for (; i + 8 <= values; i += 8) {
        const __m256d a = _mm256_loadu_pd(bins + i), b = _mm256_loadu_pd(bins + i + 4);
        s0 = _mm256_fmadd_pd(a, a, s0);
        s1 = _mm256_fmadd_pd(b, b, s1);
    }
    double s = horizontalSum(_mm256_add_pd(s0, s1));
    for (; i < values; ++i)
        s += bins[i] * bins[i];
    return s;
}

} // namespace

const TSampleKernels& sampleKernelsAvx2()
{
    static const TSampleKernels kernels{decodeInt24,         decodeInt16, energyAndPeak, energyPeakAndWindow,
                                        multiply,            sumMagSquared};
    return kernels;
}

#else

const TSampleKernels& sampleKernelsAvx2() { return sampleKernelsGeneric(); }

#endif

} // namespace snv::detail
