#pragma once

#include "core/FormatSettings.h"
#include "core/Progress.h"
#include "core/ThirdOctaveBands.h"
#include "core/TimeRange.h"
#include "dsp/LeqLpkSEL.h"
#include "dsp/Weighting.h"
#include "recordings/PeriodLevels.h"

#include <span>
#include <string>

namespace snv {

// The weighted band levels of the recorder shown, as the tab-separated text
// of "Save Levels to File" (CR LF line ends, numbers and times in the
// locale):
//   "Spectrogram, one-third octave bands."
//   "ID:" TAB id
//   "Weighting:" TAB weighting label
//   (empty)
//   "Time" TAB, then each band's nominal frequency + " Hz" TAB
//   per period i of n that a level file answers (the periods between
//   recordings have no row): time of portion i/n of the selection
//   ("yyyy/mm/dd hh:nn:ss:zzz") TAB, then each band's level + gain with one
//   decimal, or "NAN" when missing, each followed by TAB
//   two empty lines and the final line end.
// bands is the recorder's own band layout: the header, the gains and the
// columns all follow it.  The text streams through the atomic writer, so a
// failed export leaves an earlier file as it was; progress every 1000 rows.
// False, writing nothing, when there are no periods or the first has no band
// levels.  Throws EFileError when the file cannot be written.
bool writeBandSpectrogramLevels(const std::string& fileName, const std::string& recorderId,
                                const TWeighting& weighting, const TThirdOctaveBands& bands,
                                const TPeriodLevels& periods, const TTimeRange& timeRange,
                                const TFormatSettings& format = TFormatSettings{}, IProgress* progress = nullptr);

// One level with one decimal in the locale ("123.5", "87,5"); "NAN" when it
// is not a finite number.
std::string bandLevelText(double level, char decimalSeparator);

} // namespace snv
