#pragma once

// The working set of a level computation, private to TLevFile.  Sized once
// when the computation is prepared and released by tearDownAfterChunks.

#include "core/PeriodGrid.h"
#include "dsp/FFTSession.h"
#include "dsp/StatefulDownsample.h"
#include "recordings/LevFile.h"
#include "recordings/LevFileWorkspace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace snv {

// Consecutive FFT lines [first, end) that all feed one band.
struct TBandLineRun {
    std::int32_t band = 0;
    std::size_t first = 0;
    std::size_t end = 0;
};

struct TLevFile::TComputation {
    double fs = 0;                       // Hz
    std::int64_t samplesPerPeriod = 0;   // when a period is a whole number of samples, else 0
    TPeriodGrid periods;                 // from the first sample, for other periods (1 ms or more)
    std::int64_t count = 0;              // samples in the open period
    std::int64_t lastOutSamp = 0;        // index of the open period
    std::int64_t inSample = 0;           // index of the next sample
    std::int64_t nextPeriodSample = 0;   // first sample that closes the open period
    double accumulatedEnergy = 0;        // sum of squares of the open period
    double peakLev = 0;                  // largest magnitude of the open period
    double windowReduction = 0;          // dB, negative

    // The full-rate block is the chunk itself: chunks are N samples long and
    // start at sample 0, so a block completes on the last sample of each.
    std::optional<TLevFileWorkspace> workspace;   // the arrays below, one block
    std::span<double> downsampledFFTCalcBuffer;  // N decimated samples being filled
    std::unique_ptr<TStatefulDownsample> downsampler1;
    std::int64_t downsampledIndex = 0;
    std::vector<double> accumulatedFFT;             // per band, since the last period close
    std::vector<double> accumulatedFFTDownsampled;  // per band, since the last decimated output
    std::int32_t accumulatedFFTCount = 0;
    std::int32_t accumulatedFFTDownsampledCount = 0;
    std::int64_t prevFFTDownsampledOutputInd = -1;
    std::span<double> window;
    // The windowed block, turned in place into bins 0 .. N/2 as (re, im)
    // pairs; aligned for the transform.
    std::span<double> fftwData;
    std::vector<double> thisDownsampled1;  // N div D decimated samples of the chunk
    std::vector<std::int32_t> downsampledfftInds;
    std::vector<std::int32_t> fftInds;
    // The two maps as runs of lines, lowest line first.
    std::vector<TBandLineRun> fftRuns;
    std::vector<TBandLineRun> downsampledfftRuns;
    std::unique_ptr<TFFTSession> fftSession;  // only while spectra are computed

    std::int64_t periodOfSample(std::int64_t s) const;
};

} // namespace snv
