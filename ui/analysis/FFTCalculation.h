#pragma once

#include "analysis/FFTStatistics.h"
#include "core/WrappedBool.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace snv {

// Builds the traces an FFT statistics calculation analyses; runs on the
// worker, so that every calculation reads its samples afresh.
using TFFTTraceProvider = std::function<std::vector<TFFTTraceInput>()>;

// One FFT statistics calculation of the FFT window, on its worker: the
// traces the provider builds under the settings.  Cancel set before the
// analysis begins gives a cancelled outcome; a failure is an outcome too,
// with its message.
TFFTCalculationResult fftWindowCalculation(const TFFTTraceProvider& provider, const TFFTAnalysisSettings& settings,
                                           const TWrappedBool& cancel,
                                           const std::function<void(std::int64_t done, std::int64_t total)>& progress);

} // namespace snv
