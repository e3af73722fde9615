#pragma once

#include "core/FormatSettings.h"
#include "core/Medium.h"

namespace snv {

// The analysis options a level computation takes besides its recording.
struct TLevFileOptions {
    double dt = 0.1;   // s, the averaging period
    double highF = 0;  // NaN: no high-pass
    double lowF = 0;   // NaN: no low-pass
    int HPfilterOrder = 6;
    int LPfilterOrder = 6;
    bool calcSpectra = true;
    int minNumFreqsInBand = 9;
    TMedium medium = TMedium::Water; // whose third-octave bands the spectra have
    TFormatSettings format;          // the user's, for the progress text
};

} // namespace snv
