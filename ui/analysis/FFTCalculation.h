#pragma once

#include "analysis/FFTStatistics.h"
#include "ui/analysis/BackgroundJob.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

namespace snv {

// One FFT statistics calculation at a time on a background job.  Starting a
// new one first cancels the running one and waits for its thread to end, so
// two calculations never hold the FFT library together.  Progress and the
// result reach the UI thread as queued calls; those of a calculation that a
// newer one (or cancelAndWait) has superseded are dropped.
class TFFTCalculation : public QObject {
    Q_OBJECT
public:
    // Builds the traces to analyse; runs on the worker.
    using TTraceProvider = std::function<std::vector<TFFTTraceInput>()>;
    using TProgressHandler = std::function<void(std::int64_t done, std::int64_t total)>;
    using TFinishedHandler = std::function<void(const TFFTCalculationResult&)>;

    explicit TFFTCalculation(QObject* parent = nullptr);
    ~TFFTCalculation() override;

    TProgressHandler onProgress;
    TFinishedHandler onFinished;

    void start(TTraceProvider provider, const TFFTAnalysisSettings& settings);
    // Asks the running calculation to stop; its result still arrives (as
    // cancelled or, when it had already ended, as it ended).
    void cancel();
    // Stops the running calculation and waits for its thread; nothing of it
    // arrives afterwards.
    void cancelAndWait();
    bool running() const { return job_->running(); }

private:
    static TFFTCalculationResult run(const TTraceProvider& provider, const TFFTAnalysisSettings& settings,
                                     const TWrappedBool& cancel, const TBackgroundJob::TProgress& progress);

    TBackgroundJob* job_;
};

} // namespace snv
