/*
 * Maps the user's analysis options onto the options of one level computation, adding the caller's
 * spectrum choice, medium and format.
 */
#include "recordings/LevFileOptions.h"

namespace snv {

TLevFileOptions levFileOptions(const TAnalysisOptions& options, bool calcSpectra, TMedium medium,
                               const TFormatSettings& format)
{
    TLevFileOptions o;
    o.dt = options.timePeriod;
    // A switched-off filter gets NaN instead of its stored corner, so isFilterOff can tell it
    // apart.
    o.highF = options.highPass ? options.highPassFreq : filterOff;
    o.lowF = options.lowPass ? options.lowPassFreq : filterOff;
    o.HPfilterOrder = options.HPfilterOrder;
    o.LPfilterOrder = options.LPfilterOrder;
    o.calcSpectra = calcSpectra;
    o.minNumFreqsInBand = options.minNumFFTLinesInBand;
    o.medium = medium;
    o.format = format;
    return o;
}

} // namespace snv
