#include "ui/analysis/FFTCalculation.h"

#include <exception>
#include <utility>

namespace snv {

TFFTCalculation::TFFTCalculation(QObject* parent) : QObject(parent), job_(new TBackgroundJob(this))
{
    job_->onProgress = [this](std::int64_t done, std::int64_t total) {
        if (onProgress)
            onProgress(done, total);
    };
}

TFFTCalculation::~TFFTCalculation()
{
    cancelAndWait();
}

void TFFTCalculation::start(TTraceProvider provider, const TFFTAnalysisSettings& settings)
{
    job_->start<TFFTCalculationResult>(
        [provider = std::move(provider), settings](const TWrappedBool& cancel,
                                                   const TBackgroundJob::TProgress& progress) {
            return run(provider, settings, cancel, progress);
        },
        [this](TFFTCalculationResult& result) {
            if (onFinished)
                onFinished(result);
        });
}

void TFFTCalculation::cancel()
{
    job_->cancel();
}

void TFFTCalculation::cancelAndWait()
{
    job_->cancelAndWait();
}

TFFTCalculationResult TFFTCalculation::run(const TTraceProvider& provider, const TFFTAnalysisSettings& settings,
                                           const TWrappedBool& cancel, const TBackgroundJob::TProgress& progress)
{
    TFFTCalculationOptions options;
    options.cancel = &cancel;
    options.progress = progress;
    TFFTCalculationResult result;
    try {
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
