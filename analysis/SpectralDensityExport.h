#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/SpectralDensity.h"
#include "core/FormatSettings.h"
#include "core/Progress.h"

#include <functional>
#include <string>
#include <string_view>

namespace snv {

// Receives an export's text piece by piece.
using TTextSink = std::function<void(std::string_view)>;

// The "Spectral Probability Densities" text of the shown recorder: its
// settings, the percentile spectra (L1 ... Leq) and the density map, lines
// 1 ... N/2 - 1, TAB-separated, every line ending in CR LF, numbers with the
// given decimal separator.  The progress (when given) counts the map's rows.
void writeSpectralDensityText(const TTextSink& sink, const TFFTAnalysisSettings& settings,
                              const TFFTTraceResult& trace, const TSpectralDensityMap& map,
                              const TFormatSettings& format, IProgress* progress = nullptr);

// The same text into a file, through a temporary file renamed over it when
// complete (a failure leaves the previous file); a final CR LF follows the
// last line.  Throws EFileError.
void exportSpectralDensity(const std::string& fileName, const TFFTAnalysisSettings& settings,
                           const TFFTTraceResult& trace, const TSpectralDensityMap& map,
                           const TFormatSettings& format, IProgress* progress = nullptr);

} // namespace snv
