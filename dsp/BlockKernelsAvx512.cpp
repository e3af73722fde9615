// Built with AVX-512F and FMA (see CMakeLists.txt); called only where the
// processor has both.
#include "dsp/BlockKernels.h"

#include <array>

#if defined(__AVX512F__) && defined(__FMA__)

namespace snv::detail {

#define SNV_BLOCK_FILTER_NAME blockFilterAvx512
#define SNV_BLOCK_FILTER_LANES 8
#include "dsp/BlockFilterKernel.inc"
#define SNV_BLOCK_DECIMATOR_NAME blockDecimatorAvx512
#include "dsp/BlockDecimatorKernel.inc"
#undef SNV_BLOCK_DECIMATOR_NAME
#undef SNV_BLOCK_FILTER_LANES
#undef SNV_BLOCK_FILTER_NAME

} // namespace snv::detail

#else

namespace snv::detail {

void blockFilterAvx512(const double* m, std::size_t stateRows, std::size_t stateCols, double* state,
                       double* lastInput, const double* in, double* out, std::size_t blocks)
{
    blockFilterAvx2(m, stateRows, stateCols, state, lastInput, in, out, blocks);
}

void blockDecimatorAvx512(const double* m, std::size_t stateRows, std::size_t factor, const double* outputRow,
                          double* state, const double* in, double* out, std::size_t blocks)
{
    blockDecimatorAvx2(m, stateRows, factor, outputRow, state, in, out, blocks);
}

} // namespace snv::detail

#endif
