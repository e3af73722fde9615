// Built with AVX2 and FMA (see CMakeLists.txt); called only where the
// processor has both.
#include "dsp/BlockKernels.h"

namespace snv::detail {

#define SNV_KERNEL_NAME columnProductAvx2
#include "dsp/BlockKernels.inc"
#undef SNV_KERNEL_NAME

#define SNV_BLOCK_FILTER_NAME blockFilterAvx2
#define SNV_BLOCK_FILTER_LANES 4
#include "dsp/BlockFilterKernel.inc"
#undef SNV_BLOCK_FILTER_LANES
#undef SNV_BLOCK_FILTER_NAME

} // namespace snv::detail
