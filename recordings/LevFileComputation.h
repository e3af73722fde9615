#pragma once

// The working set of a level computation, private to TLevFile.  Sized once
// when the computation is prepared and released by tearDownAfterChunks.

#include "dsp/FFTSession.h"
#include "dsp/StatefulDownsample.h"
#include "recordings/LevFile.h"
#include "recordings/LevFileBandPath.h"
#include "recordings/LevFileWorkspace.h"
#include "recordings/SamplePeriods.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace snv {

struct TLevFile::TComputation {
    double fs = 0;                       // Hz
    TSamplePeriods periods;
    std::int64_t count = 0;              // samples in the open period
    std::int64_t lastOutSamp = 0;        // index of the open period
    std::int64_t inSample = 0;           // index of the next sample
    std::int64_t nextPeriodSample = 0;   // first sample that closes the open period
    double accumulatedEnergy = 0;        // sum of squares of the open period
    double peakLev = 0;                  // largest magnitude of the open period
    bool ended = false;                  // the final chunk has been fed

    // With spectra: the band energies of the periods gather in `spectrum`
    // itself, [band][period], and become levels once no block can add to
    // them (the periods before `settledPeriods`).
    std::optional<TLevFileWorkspace> workspace;  // the arrays of the paths, one block
    std::unique_ptr<TStatefulDownsample> downsampler1;
    std::vector<double> thisDownsampled1;        // N div D decimated samples of the chunk
    std::unique_ptr<TFFTSession> fftSession;     // only while spectra are computed
    TBlockTransform transform;
    std::optional<TLevFileBandPath> fullRate;    // bands from the crossover up
    std::optional<TLevFileBandPath> decimated;   // bands below the crossover
    std::int64_t settledPeriods = 0;
};

} // namespace snv
