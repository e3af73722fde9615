#include "dsp/BlockKernels.h"

#include <array>

namespace snv::detail {

// Two doubles, an SSE2 register.
#define SNV_BLOCK_FILTER_NAME blockFilterGeneric
#define SNV_BLOCK_FILTER_LANES 2
#include "dsp/BlockFilterKernel.inc"
#define SNV_BLOCK_DECIMATOR_NAME blockDecimatorGeneric
#include "dsp/BlockDecimatorKernel.inc"
#undef SNV_BLOCK_DECIMATOR_NAME
#undef SNV_BLOCK_FILTER_LANES
#undef SNV_BLOCK_FILTER_NAME

bool processorHasAvx2Fma()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool processorHasAvx512Fma()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && processorHasAvx2Fma();
#else
    return false;
#endif
}

TBlockDecimatorFn blockDecimator()
{
    static const TBlockDecimatorFn chosen = processorHasAvx512Fma() ? blockDecimatorAvx512
                                            : processorHasAvx2Fma() ? blockDecimatorAvx2
                                                                    : blockDecimatorGeneric;
    return chosen;
}

TBlockFilterFn blockFilter()
{
    static const TBlockFilterFn chosen = processorHasAvx512Fma() ? blockFilterAvx512
                                         : processorHasAvx2Fma() ? blockFilterAvx2
                                                                 : blockFilterGeneric;
    return chosen;
}

} // namespace snv::detail
