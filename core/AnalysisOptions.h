#pragma once

#include <cstdint>

namespace snv {

// How a recording is turned into a level file.
struct TAnalysisOptions {
    bool lowPass = false;
    bool highPass = true;
    double timePeriod = 0.1;        // s, averaging period of Leq and Lpk
    double lowPassFreq = 250000;    // Hz
    double highPassFreq = 10;       // Hz
    std::int32_t HPfilterOrder = 6;
    std::int32_t LPfilterOrder = 6;
    // Not stored in the settings file and offered by no dialog.
    std::int32_t minNumFFTLinesInBand = 9;

    bool operator==(const TAnalysisOptions&) const = default;
};

} // namespace snv
