#include "ui/analysis/FFTCalculation.h"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace snv {

TFFTCalculation::TFFTCalculation(QObject* parent) : QObject(parent) {}

TFFTCalculation::~TFFTCalculation()
{
    cancelAndWait();
}

void TFFTCalculation::start(TTraceProvider provider, const TFFTAnalysisSettings& settings)
{
    cancelAndWait();
    cancel_ = std::make_shared<TWrappedBool>();
    running_ = true;
    worker_ = std::thread([this, generation = generation_, provider = std::move(provider), settings]() mutable {
        run(generation, std::move(provider), settings);
    });
}

void TFFTCalculation::cancel()
{
    if (cancel_)
        cancel_->set();
}

void TFFTCalculation::cancelAndWait()
{
    cancel();
    if (worker_.joinable())
        worker_.join();
    ++generation_; // whatever it queued is stale now
    running_ = false;
}

void TFFTCalculation::run(std::uint64_t generation, TTraceProvider provider, TFFTAnalysisSettings settings)
{
    const std::shared_ptr<TWrappedBool> cancel = cancel_;
    TFFTCalculationOptions options;
    options.cancel = cancel.get();
    options.progress = [this, generation](std::int64_t done, std::int64_t total) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, done, total] {
                if (generation == generation_ && onProgress)
                    onProgress(done, total);
            },
            Qt::QueuedConnection);
    };
    TFFTCalculationResult result;
    try {
        std::vector<TFFTTraceInput> traces = provider ? provider() : std::vector<TFFTTraceInput>{};
        if (cancel->isSet())
            result.outcome = TFFTOutcome::Cancelled;
        else
            result = calculateFFTStatistics(std::move(traces), settings, options);
    } catch (const std::exception& e) {
        result = TFFTCalculationResult{TFFTOutcome::Failed, e.what(), nullptr};
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, result = std::move(result)] {
            if (generation != generation_)
                return;
            if (worker_.joinable())
                worker_.join(); // it has finished: this call is its last act
            ++generation_;
            running_ = false;
            if (onFinished)
                onFinished(result);
        },
        Qt::QueuedConnection);
}

} // namespace snv
