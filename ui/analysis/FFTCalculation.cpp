/*
 * Wraps one FFT statistics calculation for the worker, turning a cancel before the analysis and
 * any std::exception into outcomes instead of letting them escape.
 */
#include "ui/analysis/FFTCalculation.h"

#include <exception>
#include <utility>

namespace snv {

TFFTCalculationResult fftWindowCalculation(const TFFTTraceProvider& provider, const TFFTAnalysisSettings& settings,
                                           const TWrappedBool& cancel,
                                           const std::function<void(std::int64_t done, std::int64_t total)>& progress)
{
    TFFTCalculationOptions options;
    options.cancel = &cancel;
    options.progress = progress;
    TFFTCalculationResult result;
    try {
        // An empty provider gives no traces; exceptions thrown while building traces also become a
        // Failed outcome with their message.
        std::vector<TFFTTraceInput> traces = provider ? provider() : std::vector<TFFTTraceInput>{};
        if (cancel.isSet())
            result.outcome = TFFTOutcome::Cancelled;
        else
            result = calculateFFTStatistics(std::move(traces), settings, options);
    } catch (const std::exception& e) {
        result = TFFTCalculationResult{TFFTOutcome::Failed, e.what(), nullptr};
    }
    return result;
}

} // namespace snv
