#pragma once

// The dense products behind the block forms of the recursive filters.  The
// matrix is stored column by column, each column padded to a multiple of four
// rows, so the inner loop runs down contiguous memory with independent
// multiply-adds (no sample waits for the previous one).

#include <cstddef>

namespace snv::detail {

// out[r] := sum over j < cols1 of in1[j] * m[j * rows + r], plus the sum over
// j < cols2 of in2[j] * m[(cols1 + j) * rows + r], for r < rows: the product of
// a matrix with the inputs in1 and in2 one after the other.  rows is a
// multiple of 4; out must not overlap in1, in2 or m.
using TColumnProductFn = void (*)(const double* m, std::size_t rows, const double* in1, std::size_t cols1,
                                  const double* in2, std::size_t cols2, double* out);

// The fastest kernel this processor runs (AVX-512 or AVX2 with fused
// multiply-add where present, else plain SSE2).
TColumnProductFn columnProduct();

// The SSE2 kernel, for tests that compare the two.
void columnProductGeneric(const double* m, std::size_t rows, const double* in1, std::size_t cols1,
                          const double* in2, std::size_t cols2, double* out);
// The AVX2 kernel; only where the processor has AVX2 and FMA.
void columnProductAvx2(const double* m, std::size_t rows, const double* in1, std::size_t cols1, const double* in2,
                       std::size_t cols2, double* out);
// The AVX-512 kernel; only where the processor has AVX-512F and FMA.
void columnProductAvx512(const double* m, std::size_t rows, const double* in1, std::size_t cols1,
                         const double* in2, std::size_t cols2, double* out);
bool processorHasAvx2Fma();
bool processorHasAvx512Fma();

} // namespace snv::detail

namespace snv::detail {

struct TBiquadCoeffs;
struct TBiquadState;

// Four biquad stages over n samples in one pass, stage k running 4k samples
// behind stage 0, so that the four stages of one step are independent lanes
// of one vector.  Each stage computes
//   y = ((b0 x + (b1 x1 + b2 x2)) - a2 y2) - a1 y1
// with multiply-adds; a stage's input is the previous stage's output of four
// steps before, so a step waits for the previous one only through a1 y1.
// out may equal in.  Only where the processor has AVX2 and FMA.
void runFourStagesAvx2(const TBiquadCoeffs* c, TBiquadState* st, const double* in, double* out, std::size_t n);

} // namespace snv::detail
