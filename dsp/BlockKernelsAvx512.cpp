// Built with AVX-512F and FMA (see CMakeLists.txt); called only where the
// processor has both.  A sixteen-row tile is two 512-bit vectors, so each
// column costs two multiply-adds; four sets of accumulators take the columns
// in turn, so that eight independent chains keep both multiply-add units busy.
#include "dsp/BlockKernels.h"

#if defined(__AVX512F__) && defined(__FMA__)

namespace snv::detail {

namespace {

typedef double TVec8 __attribute__((vector_size(64)));
typedef double TVec4 __attribute__((vector_size(32)));
// Unaligned loads of matrix columns.
typedef double TLoad8 __attribute__((vector_size(64), aligned(8), may_alias));
typedef double TLoad4 __attribute__((vector_size(32), aligned(8), may_alias));

// Sixteen rows.  The accumulators are plain locals (not members a store
// could alias), so that they stay in registers.
void tile16(const double* m, const double* m2, std::size_t rows, const double* in1, std::size_t cols1,
            const double* in2, std::size_t cols2, double* out)
{
    TVec8 lo0 = {}, lo1 = {}, lo2 = {}, lo3 = {};
    TVec8 hi0 = {}, hi1 = {}, hi2 = {}, hi3 = {};
    const auto add = [&](const double* mat, const double* in, std::size_t cols) __attribute__((always_inline)) {
        const auto lo = [&](std::size_t j) { return *reinterpret_cast<const TLoad8*>(mat + j * rows); };
        const auto hi = [&](std::size_t j) { return *reinterpret_cast<const TLoad8*>(mat + j * rows + 8); };
        std::size_t j = 0;
        for (; j + 4 <= cols; j += 4) {
            const double v0 = in[j], v1 = in[j + 1], v2 = in[j + 2], v3 = in[j + 3];
            lo0 += v0 * lo(j);
            hi0 += v0 * hi(j);
            lo1 += v1 * lo(j + 1);
            hi1 += v1 * hi(j + 1);
            lo2 += v2 * lo(j + 2);
            hi2 += v2 * hi(j + 2);
            lo3 += v3 * lo(j + 3);
            hi3 += v3 * hi(j + 3);
        }
        if (j < cols) {
            lo0 += in[j] * lo(j);
            hi0 += in[j] * hi(j);
        }
        if (j + 1 < cols) {
            lo1 += in[j + 1] * lo(j + 1);
            hi1 += in[j + 1] * hi(j + 1);
        }
        if (j + 2 < cols) {
            lo2 += in[j + 2] * lo(j + 2);
            hi2 += in[j + 2] * hi(j + 2);
        }
    };
    // The inputs first: they do not wait for the state, which the previous
    // product may still be forming.
    add(m2, in2, cols2);
    add(m, in1, cols1);
    const TVec8 outLo = (lo0 + lo1) + (lo2 + lo3);
    const TVec8 outHi = (hi0 + hi1) + (hi2 + hi3);
    __builtin_memcpy(out, &outLo, sizeof outLo);
    __builtin_memcpy(out + 8, &outHi, sizeof outHi);
}

// Four rows.
void tile4(const double* m, const double* m2, std::size_t rows, const double* in1, std::size_t cols1,
           const double* in2, std::size_t cols2, double* out)
{
    TVec4 a0 = {}, a1 = {};
    const auto add = [&](const double* mat, const double* in, std::size_t cols) __attribute__((always_inline)) {
        std::size_t j = 0;
        for (; j + 2 <= cols; j += 2) {
            a0 += in[j] * *reinterpret_cast<const TLoad4*>(mat + j * rows);
            a1 += in[j + 1] * *reinterpret_cast<const TLoad4*>(mat + (j + 1) * rows);
        }
        if (j < cols)
            a0 += in[j] * *reinterpret_cast<const TLoad4*>(mat + j * rows);
    };
    add(m, in1, cols1);
    add(m2, in2, cols2);
    const TVec4 sum = a0 + a1;
    __builtin_memcpy(out, &sum, sizeof sum);
}

} // namespace

void columnProductAvx512(const double* m, std::size_t rows, const double* in1, std::size_t cols1,
                         const double* in2, std::size_t cols2, double* out)
{
    const double* m2 = m + cols1 * rows;
    std::size_t r = 0;
    for (; r + 16 <= rows; r += 16)
        tile16(m + r, m2 + r, rows, in1, cols1, in2, cols2, out + r);
    for (; r < rows; r += 4)
        tile4(m + r, m2 + r, rows, in1, cols1, in2, cols2, out + r);
}

#define SNV_BLOCK_FILTER_NAME blockFilterAvx512
#define SNV_BLOCK_FILTER_LANES 8
#include "dsp/BlockFilterKernel.inc"
#undef SNV_BLOCK_FILTER_LANES
#undef SNV_BLOCK_FILTER_NAME

} // namespace snv::detail

#else

namespace snv::detail {

void columnProductAvx512(const double* m, std::size_t rows, const double* in1, std::size_t cols1,
                         const double* in2, std::size_t cols2, double* out)
{
    columnProductAvx2(m, rows, in1, cols1, in2, cols2, out);
}

void blockFilterAvx512(const double* m, std::size_t stateRows, std::size_t stateCols, double* state, double* spare,
                       double* lastInput, const double* in, double* out, std::size_t blocks)
{
    blockFilterAvx2(m, stateRows, stateCols, state, spare, lastInput, in, out, blocks);
}

} // namespace snv::detail

#endif
