#pragma once

// The dense products behind the block forms of the recursive filters.  The
// matrices are stored column by column, each column padded to whole vectors,
// so the inner loops run down contiguous memory with independent
// multiply-adds (no sample waits for the previous one).  Each kernel is built
// for AVX-512, for AVX2 with fused multiply-add and for plain SSE2; the
// fastest the processor runs is chosen once.

#include <cstddef>
#include <utility>

namespace snv::detail {

bool processorHasAvx2Fma();
bool processorHasAvx512Fma();

// Inputs a block filter takes at a time, and the largest state it runs.
inline constexpr std::size_t blockFilterLength = 16;
inline constexpr std::size_t blockFilterMaxStates = 48;

// State rows are padded to whole vectors of eight doubles.
constexpr std::size_t paddedStateRows(std::size_t states) { return (states + 7) / 8 * 8; }

// Runs `blocks` blocks of blockFilterLength inputs through the block form of
// a linear system.  For each block, with v the state followed by the block's
// inputs: out[0 .. 16) := rows 0 .. 15 of m times v, and the state := rows
// 16 .. 16 + stateRows of m times v.  m is stored column by column, 16 +
// stateRows rows (stateRows a multiple of 8, at most blockFilterMaxStates)
// and stateCols + 16 columns, on 64-byte boundaries; the rows of an output
// must be zero in the columns of later inputs (a causal system), so out may
// be in.  state holds stateRows values and ends as the final state.  With
// lastInput given, the system takes the inputs' first
// differences, x[i] - x[i - 1] (one rounding), from x[-1] = *lastInput,
// which then becomes the last input.
using TBlockFilterFn = void (*)(const double* m, std::size_t stateRows, std::size_t stateCols, double* state,
                                double* lastInput, const double* in, double* out, std::size_t blocks);

TBlockFilterFn blockFilter();

// Each kernel, for tests that compare them; the AVX2 and AVX-512 ones only
// where the processor has them.
void blockFilterGeneric(const double* m, std::size_t stateRows, std::size_t stateCols, double* state,
                        double* lastInput, const double* in, double* out, std::size_t blocks);
void blockFilterAvx2(const double* m, std::size_t stateRows, std::size_t stateCols, double* state,
                     double* lastInput, const double* in, double* out, std::size_t blocks);
void blockFilterAvx512(const double* m, std::size_t stateRows, std::size_t stateCols, double* state,
                       double* lastInput, const double* in, double* out, std::size_t blocks);

// Runs `blocks` blocks of `factor` inputs through the block form of a linear
// system and gives its output at each block's first input only.  For block b,
// with s the state before it and u its inputs: out[b] := outputRow[0 ..
// stateRows) . s + outputRow[stateRows] u[0], then s := m times (s, u).  m is
// stored column by column, stateRows rows (a multiple of 8, at least 8 and at
// most blockFilterMaxStates) and stateRows + factor columns, on 64-byte
// boundaries; the rows and columns past the system's state are zero.  state
// holds stateRows values and ends as the final state; out must not overlap in.
using TBlockDecimatorFn = void (*)(const double* m, std::size_t stateRows, std::size_t factor,
                                   const double* outputRow, double* state, const double* in, double* out,
                                   std::size_t blocks);

TBlockDecimatorFn blockDecimator();

// Each kernel, as those of the block filter.
void blockDecimatorGeneric(const double* m, std::size_t stateRows, std::size_t factor, const double* outputRow,
                           double* state, const double* in, double* out, std::size_t blocks);
void blockDecimatorAvx2(const double* m, std::size_t stateRows, std::size_t factor, const double* outputRow,
                        double* state, const double* in, double* out, std::size_t blocks);
void blockDecimatorAvx512(const double* m, std::size_t stateRows, std::size_t factor, const double* outputRow,
                          double* state, const double* in, double* out, std::size_t blocks);

} // namespace snv::detail
