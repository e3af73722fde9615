#pragma once

#include "analysis/FFTStatistics.h"
#include "core/TimeRange.h"

#include <string>
#include <vector>

namespace snv {

class THydrophones;
class TLevFileList;

// What the FFT command hands to the FFT window: every recorder with level
// data in the selection (the window's recorder list, in project order) and,
// for those whose recordings could be opened, the samples to analyse, read
// block by block from the recordings when the calculation runs.
struct TFFTSelection {
    std::vector<std::string> recorderIds;
    std::vector<TFFTTraceInput> traces;
};

// Recordings not found add their level files to missing (when given), for
// the user to locate.  A recorder whose samples cannot be read stays in
// recorderIds and has no trace.
TFFTSelection fftSelection(THydrophones& project, const TTimeRange& selection, TLevFileList* missing);

} // namespace snv
