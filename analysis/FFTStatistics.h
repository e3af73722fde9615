#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/FFTSampleSource.h"
#include "core/WrappedBool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace snv {

// One recorder to analyse: its samples of the selection with their rate and
// the recorder's calibration factor (NaN when not calibrated: no levels).
struct TFFTTraceInput {
    std::string hydrophoneId;
    double fs = 0;
    double calibrationFactor = 0;
    TTimeRange timeRange; // the part of the selection the samples cover
    std::unique_ptr<IFFTSampleSource> samples;
};

enum class TFFTOutcome {
    Completed, // results holds the new result set
    Short,     // a recorder has fewer samples than one window: "Not enough data"
    Cancelled, // the cancel flag was set; nothing is kept
    Refused,   // the results would exceed the memory budget; message says so
    Failed,    // the FFT could not be set up or a recording could not be read
};

struct TFFTCalculationResult {
    TFFTOutcome outcome = TFFTOutcome::Cancelled;
    std::string message; // for Short, Refused and Failed
    TFFTResultSetPtr results;
};

// The most memory the results of one calculation may take.
inline constexpr std::size_t defaultFFTResultBudgetBytes = std::size_t(1536) << 20;

struct TFFTCalculationOptions {
    std::size_t memoryBudgetBytes = defaultFFTResultBudgetBytes;
    // Read between frames and between groups of lines; once set the
    // calculation ends within a few milliseconds.
    const TWrappedBool* cancel = nullptr;
    // Called on the calculating thread with the frames done over all
    // recorders and their total, at most once per progressInterval.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    int progressIntervalMillis = 200;
    // Threads of the calculation, the calling one included; 0: all cores.
    // The results are the same bits whatever the number.
    unsigned threads = 0;
};

// Frames of every recorder with the settings (0 for a recorder with fewer
// samples than one window): the progress maximum.
std::int64_t fftTotalFrames(const std::vector<TFFTTraceInput>& traces, const TFFTAnalysisSettings& settings);
// The memory the results of the recorders will take, in bytes.
double fftResultBytes(const std::vector<TFFTTraceInput>& traces, const TFFTAnalysisSettings& settings);
// The refusal message when bytes exceed the budget; empty when they fit.
std::string fftMemoryBudgetMessage(double bytes, std::size_t budgetBytes);

// The FFT statistics of the recorders: every frame's power spectral density
// 2 |X[k]|^2 / (fs S) (S the window's sum of squares) in dB plus the
// calibration factor, and the statistics of every line.  A frame holding a
// NaN or infinite sample, or whose transform fails, has no levels; a line of
// power 0 has no level in that frame.  The memory budget is checked before
// anything is read.  Called on a worker thread, which reads the samples and
// shares the transforms and the statistics with threads of its own; each
// thread holds its own FFT set-up for the duration.
TFFTCalculationResult calculateFFTStatistics(std::vector<TFFTTraceInput> traces, const TFFTAnalysisSettings& settings,
                                             const TFFTCalculationOptions& options = {});

} // namespace snv
