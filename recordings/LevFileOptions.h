#pragma once

#include "core/AnalysisOptions.h"
#include "core/FormatSettings.h"
#include "core/Medium.h"

#include <cmath>
#include <limits>

namespace snv {

// The corner frequency of a pre-filter that is switched off.
inline constexpr double filterOff = std::numeric_limits<double>::quiet_NaN();

// Whether a corner frequency (Hz) asks for no filter.
inline bool isFilterOff(double cornerHz) { return std::isnan(cornerHz); }

// The analysis options a level computation takes besides its recording.
struct TLevFileOptions {
    double dt = 0.1;   // s, the averaging period
    double highF = 0;  // filterOff: no high-pass
    double lowF = 0;   // filterOff: no low-pass
    int HPfilterOrder = 6;
    int LPfilterOrder = 6;
    bool calcSpectra = true;
    int minNumFreqsInBand = 9;
    TMedium medium = TMedium::Water; // whose third-octave bands the spectra have
    TFormatSettings format;          // the user's, for the progress text
};

// The computation's options from the user's analysis options: the averaging
// period as dt, each corner or filterOff for a filter switched off.
TLevFileOptions levFileOptions(const TAnalysisOptions& options, bool calcSpectra, TMedium medium,
                               const TFormatSettings& format);

} // namespace snv
