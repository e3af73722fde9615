#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/FFTSelection.h"
#include "ui/analysis/AnalysisInput.h"
#include "ui/analysis/FFTCalculation.h"

#include <string>
#include <vector>

namespace snv {

// The FFT window's input: it analyses unweighted samples, so the common
// input's time range (the selection) and medium are all it needs besides the
// recorders and their samples.
struct TFFTWindowInput : TAnalysisInput {
    // The window's recorder list.
    std::vector<std::string> recorderIds;
    // The recorders with samples to analyse.
    std::vector<std::string> analysedIds;
    // Builds the traces of those recorders for every calculation, on the worker.
    TFFTTraceProvider traces;
};

// The recorders found for a selection (found.recorderIds, the recorder list)
// and the samples of those whose recordings could be read (found.traces,
// analysed).  Every calculation reads those samples again from the start:
// the recordings are found and opened once.
TFFTWindowInput fftWindowInput(const TAnalysisInput& common, TFFTSelection found);

// The FFT spectrogram window's input: the FFT window's recorder list, time
// range and medium, and the results of its last completed calculation.
struct TFFTSpectrogramInput : TAnalysisInput {
    std::vector<std::string> recorderIds;
    TFFTResultSetPtr results;
};

} // namespace snv
