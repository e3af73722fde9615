#include "dsp/SNVFFT.h"

namespace snv {

std::int32_t fftFwdReal(const double* src, TsnvCplx64f* dst)
{
    return fftStatusInRange(snvFFTFwdReal(src, dst));
}

} // namespace snv
