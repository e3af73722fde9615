// Built with AVX2 and FMA (see CMakeLists.txt); called only where the
// processor has both.
#include "dsp/BlockKernels.h"

#include <array>

namespace snv::detail {

#define SNV_BLOCK_FILTER_NAME blockFilterAvx2
#define SNV_BLOCK_FILTER_LANES 4
#include "dsp/BlockFilterKernel.inc"
#define SNV_BLOCK_DECIMATOR_NAME blockDecimatorAvx2
#include "dsp/BlockDecimatorKernel.inc"
#undef SNV_BLOCK_DECIMATOR_NAME
#undef SNV_BLOCK_FILTER_LANES
#undef SNV_BLOCK_FILTER_NAME

} // namespace snv::detail
