#pragma once

#include "analysis/FFTFrames.h"
#include "core/Percentile.h"
#include "core/TimeRange.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace snv {

// Returns a level matrix's block to the system.
struct TFFTLevelRelease {
    std::size_t bytes = 0;
    void operator()(float* p) const;
};

// One recorder's frame levels, [frame][FFT line], in dB (power spectral
// density, calibrated), NaN where a frame has no level.  Stored as floats in
// one block: the levels of an hour at 96 kHz take 1.4 GB this way.
class TFFTLevelMatrix {
public:
    TFFTLevelMatrix() = default;
    // All levels 0 at first.  Throws std::bad_alloc when the memory cannot be had.
    TFFTLevelMatrix(std::int64_t frames, int lines);

    std::int64_t frames() const { return frames_; }
    int lines() const { return lines_; }
    bool empty() const { return frames_ == 0 || lines_ == 0; }
    std::span<const float> frame(std::int64_t f) const
    {
        return {levels_.get() + static_cast<std::size_t>(f) * static_cast<std::size_t>(lines_),
                static_cast<std::size_t>(lines_)};
    }
    std::span<float> frame(std::int64_t f)
    {
        return {levels_.get() + static_cast<std::size_t>(f) * static_cast<std::size_t>(lines_),
                static_cast<std::size_t>(lines_)};
    }
    float at(std::int64_t f, int line) const { return frame(f)[static_cast<std::size_t>(line)]; }

    static double bytesFor(std::int64_t frames, int lines) { return static_cast<double>(frames) * lines * sizeof(float); }

private:
    std::int64_t frames_ = 0;
    int lines_ = 0;
    std::unique_ptr<float[], TFFTLevelRelease> levels_;
};

// The statistics of each FFT line over the frames, computed from the frame
// levels as stored in the matrix.  Percentiles follow the level lists'
// rule: Ln is the level at index Round((100 - n) / 100 count) of the line's
// levels sorted ascending, NaN when that index reaches count.
struct TFFTLineStatistics {
    std::vector<double> L1, L5, L50, L95, L99; // per line
    std::vector<double> Leq;                  // energy mean of the line's levels
    std::vector<double> min, max;
    std::vector<std::int64_t> count;          // levels of the line (frames with a level)

    // How many levels of each line lie in each 1 dB row: row r holds the
    // levels v with densityLo + r <= v < densityLo + r + 1.  The rows run
    // from the lowest level of the recorder to its highest, so every level
    // is in a row.  [line * densityRows + r].
    int densityLo = 0;
    int densityRows = 0;
    std::vector<std::uint32_t> densityCounts;

    int lines() const { return static_cast<int>(count.size()); }
    // L1, L5, L50, L95, L99, Leq, MaxLeq (max) and MinLeq (min); NaN for the others.
    double level(TPercentile p, int line) const;
    std::uint32_t densityCount(int line, int row) const
    {
        return densityCounts[static_cast<std::size_t>(line) * static_cast<std::size_t>(densityRows) +
                             static_cast<std::size_t>(row)];
    }
    // Lowest and highest level of all lines; NaN when there is none.
    double lowestLevel() const;
    double highestLevel() const;
};

// One analysed recorder.
struct TFFTTraceResult {
    std::string hydrophoneId;
    double fs = 0;                 // Hz
    double calibrationFactor = 0;  // dB
    // The part of the selection the recorder's recordings cover, which the
    // frames span.
    TTimeRange timeRange;
    TFFTLevelMatrix levels;
    TFFTLineStatistics statistics;
};

// What one completed FFT calculation produced, with the settings it was made
// with.  Shared, never copied: the spectra, density map and spectrogram all
// read the one set.
struct TFFTResultSet {
    TFFTAnalysisSettings settings;
    std::vector<TFFTTraceResult> traces;

    // nullptr when the recorder was not analysed.
    const TFFTTraceResult* find(const std::string& hydrophoneId) const;
};

using TFFTResultSetPtr = std::shared_ptr<const TFFTResultSet>;

} // namespace snv
