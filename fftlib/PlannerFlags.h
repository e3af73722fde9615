#pragma once

#include <fftw3.h>

namespace snv {

// How the library plans its transform.  FFTW_ESTIMATE chooses the algorithm
// without timed trial runs, so one input gives the same bits on every run and
// every machine of the same kind, and planning takes no noticeable time;
// FFTW_MEASURE may pick another algorithm on each run, which changes the last
// bits of the spectrum from run to run.  r2c keeps its input by default; the
// flag says so because the library runs the plan on the caller's const input.
inline constexpr unsigned fftwPlannerFlags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;

} // namespace snv
