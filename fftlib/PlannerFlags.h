#pragma once

#include <fftw3.h>

namespace snv {

// What every plan of the library is asked to keep: r2c keeps its input by
// default; the flag says so because the library runs the plan on the
// caller's const input.
inline constexpr unsigned fftwProblemFlags = FFTW_PRESERVE_INPUT;

// How the library plans its transform.  First from the wisdom it carries
// (fftlib/FFTWisdom.inc, timed once on the machine kind the program runs
// on): FFTW_WISDOM_ONLY makes no plan unless the wisdom holds the length's
// algorithm, and with FFTW_ESTIMATE the planner runs no timed trials, so the
// plan is the wisdom's on every run.  Else FFTW_ESTIMATE alone, which chooses
// the algorithm from a model of the processor.  Either way one input gives
// the same bits on every run and every machine of the same kind, and planning
// takes no noticeable time; FFTW_MEASURE at run time would pick another
// algorithm on some runs, which changes the last bits of the spectrum.
inline constexpr unsigned fftwWisdomPlannerFlags = FFTW_WISDOM_ONLY | FFTW_ESTIMATE | fftwProblemFlags;
inline constexpr unsigned fftwPlannerFlags = FFTW_ESTIMATE | fftwProblemFlags;

// How the carried wisdom is made (fftlib/wisdom/MakeFFTWisdom.cpp): FFTW
// times its algorithms and keeps the fastest.  Wisdom made at this patience
// serves the less patient FFTW_ESTIMATE plans above.
inline constexpr unsigned fftwWisdomMakingFlags = FFTW_PATIENT | fftwProblemFlags;

} // namespace snv
