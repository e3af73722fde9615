#pragma once

// The dense products behind the block forms of the recursive filters.  The
// matrix is stored column by column, each column padded to a multiple of four
// rows, so the inner loop runs down contiguous memory with independent
// multiply-adds (no sample waits for the previous one).

#include <cstddef>
#include <utility>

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

// Inputs a block filter takes at a time, and the largest state it runs.
inline constexpr std::size_t blockFilterLength = 16;
inline constexpr std::size_t blockFilterMaxStates = 48;

// Runs `blocks` blocks of blockFilterLength inputs through the block form of
// a linear system.  For each block, with v the state followed by the block's
// inputs: out[0 .. 16) := rows 0 .. 15 of m times v, and the state := rows
// 16 .. 16 + stateRows of m times v.  m is stored column by column, 16 +
// stateRows rows (stateRows a multiple of 8, at most blockFilterMaxStates)
// and stateCols + 16 columns, on 64-byte boundaries; the rows of an output
// must be zero in the columns of later inputs (a causal system), so out may
// be in.  state and spare hold stateRows values; the final state ends in
// state.  With lastInput given, the system takes the inputs' first
// differences, x[i] - x[i - 1] (one rounding), from x[-1] = *lastInput,
// which then becomes the last input.
using TBlockFilterFn = void (*)(const double* m, std::size_t stateRows, std::size_t stateCols, double* state,
                                double* spare, double* lastInput, const double* in, double* out,
                                std::size_t blocks);

// The fastest kernel this processor runs, as columnProduct() chooses.
TBlockFilterFn blockFilter();

// Each kernel, for tests that compare them; as the column products, the
// AVX2 and AVX-512 ones only where the processor has them.
void blockFilterGeneric(const double* m, std::size_t stateRows, std::size_t stateCols, double* state, double* spare,
                        double* lastInput, const double* in, double* out, std::size_t blocks);
void blockFilterAvx2(const double* m, std::size_t stateRows, std::size_t stateCols, double* state, double* spare,
                     double* lastInput, const double* in, double* out, std::size_t blocks);
void blockFilterAvx512(const double* m, std::size_t stateRows, std::size_t stateCols, double* state, double* spare,
                       double* lastInput, const double* in, double* out, std::size_t blocks);

} // namespace snv::detail
