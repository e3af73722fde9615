#pragma once

#include "core/Matrix.h"
#include "dsp/FFTSession.h"
#include "recordings/SamplePeriods.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace snv {

// Consecutive FFT lines [first, end) that all feed one band.
struct TBandLineRun {
    std::int32_t band = 0;
    std::size_t first = 0;
    std::size_t end = 0;
};

// The transform the band paths of one computation share: its session, the
// windowed block and its half spectrum, both aligned.
struct TBlockTransform {
    const TFFTSession* session = nullptr;
    std::span<double> input;      // N doubles
    std::span<double> data;       // N + 2 doubles: bins 0 .. N/2
    std::int64_t failed = 0;      // blocks whose transform failed; they are left out
};

// One of a level computation's two band paths: the recording at its own
// rate, or its decimated copy for the low bands.  The path's stream is cut
// into blocks of N samples at a hop of N/2, the first starting N/2 samples
// before the recording.  The window's squares over the blocks that cover a
// sample sum to the same at every sample, so every sample of the recording
// weighs the same in the band energies wherever it falls.  Each block's band
// energy is shared among the periods its samples belong to, in proportion to
// its squared window over each period's part of the block: summed over the
// periods, every block's energy is counted once.
//
// Zeros stand for the samples before the recording's first and after its
// last, so a sample at either end weighs as much as any other; a block
// reaching beyond an end gives its energy to the recording's periods alone,
// in proportion to its squared window over each.  (A steady tone cut short
// there spreads some of its energy into the neighbouring bands of the
// periods within N/2 samples of the ends.)
//
// The energies go into a matrix [band][period] that starts at 0; a period's
// energy divided by energyOfUnitPower() and its samples is the band's mean
// power over the period.
class TLevFileBandPath {
public:
    static constexpr std::int64_t noEnd = std::numeric_limits<std::int64_t>::max();

    // window: N points (N even); samplesPerStep: the recording's samples per
    // sample of the stream (1, or the decimation factor); runs: the lines of
    // the bands this path gives; ring: N doubles of working room, zeros.
    TLevFileBandPath(std::span<const double> window, std::int64_t samplesPerStep, std::vector<TBandLineRun> runs,
                     std::span<double> ring);

    // Appends samples to the stream; every block they complete is
    // transformed and shared among the periods.  Allocates nothing.
    void process(std::span<const double> samples, TBlockTransform& transform, const TSamplePeriods& periods,
                 TMatrix& energies);
    // The recording ended after recordingSamples samples: the blocks that
    // reach beyond the stream so far are completed with zeros.
    void finish(std::int64_t recordingSamples, TBlockTransform& transform, const TSamplePeriods& periods,
                TMatrix& energies);

    // The recording's samples before this one get no more energy from this
    // path (noEnd once finished).
    std::int64_t settledBefore() const;
    // A period's band energy for a signal of power 1 in the band, per sample
    // of the period: N times the squared windows' sum at a sample, over the
    // samples per step.
    double energyOfUnitPower() const { return energyOfUnitPower_; }

private:
    void pushWholeBlock(std::span<const double> samples, TBlockTransform& transform, const TSamplePeriods& periods,
                        TMatrix& energies);
    // Windows the block from the ring, then transformBlock.
    void completeBlock(TBlockTransform& transform, const TSamplePeriods& periods, TMatrix& energies);
    // Transforms the windowed block in transform.input and shares its band
    // energy among the periods.
    void transformBlock(TBlockTransform& transform, const TSamplePeriods& periods, TMatrix& energies);
    void windowBlock(std::span<double> out) const;
    // The squared window over the block's first t samples of the recording
    // (t in the recording's samples, fractions of a step pro rata).
    double massBefore(std::int64_t t) const;

    std::span<const double> window_;
    std::vector<double> squares_;     // window^2
    std::vector<double> cumulative_;  // N + 1 running sums of squares_
    std::int64_t step_;
    std::vector<TBandLineRun> runs_;
    std::vector<double> runEnergy_;
    std::span<double> ring_;
    std::int64_t n_;
    std::int64_t pushed_ = 0;         // stream samples so far
    std::int64_t nextBlockFirst_;     // stream sample starting the next block
    std::int64_t recordingEnd_ = noEnd;
    bool finished_ = false;
    double energyOfUnitPower_ = 0;
};

} // namespace snv
