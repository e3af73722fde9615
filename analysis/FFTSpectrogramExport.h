#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/FFTSpectrogramImage.h"
#include "analysis/SpectralDensityExport.h"
#include "core/FormatSettings.h"
#include "core/Progress.h"
#include "core/WrappedBool.h"

#include <string>

namespace snv {

// The "Spectrogram" text of one recorder: its settings, then one row per
// frame with the frame's time and the levels of the FFT lines whose
// frequency lies in fMin ... fMax, fixed-point with one decimal ("NAN" for a
// missing level), every field followed by a TAB, every line ending in CR
// LF, then two empty lines.  The frame times are spread over the part of
// the selection the recorder's recordings cover.  Progress counts frames.
// False when cancel was set (the text is then incomplete).
bool writeFFTSpectrogramText(const TTextSink& sink, const TFFTAnalysisSettings& settings,
                             const TFFTTraceResult& trace, const TFrequencyLimits& limits,
                             const TFormatSettings& format, IProgress* progress = nullptr,
                             const TWrappedBool* cancel = nullptr);

// The same text into a file through a temporary file renamed over it when
// complete, with a final CR LF; a cancelled export leaves the previous file
// and returns false.  Throws EFileError.
bool exportFFTSpectrogram(const std::string& fileName, const TFFTAnalysisSettings& settings,
                          const TFFTTraceResult& trace, const TFrequencyLimits& limits, const TFormatSettings& format,
                          IProgress* progress = nullptr, const TWrappedBool* cancel = nullptr);

} // namespace snv
