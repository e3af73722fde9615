/*
 * Runs the FFT analysis of a set of recorders into one shared result set. calculateFFTStatistics
 * first compares the estimated result memory with the budget and checks that every recorder has at
 * least one frame, all before any sample is read. A single TFFTFramePipeline then fills each
 * recorder's level matrix in turn, with progress reported over all recorders. Once the pipeline's
 * scope has closed, the line statistics of each recorder are computed from the totals it gathered.
 * Cancellation, read errors and allocation failures end the run with an outcome and no results.
 */
#include "analysis/FFTStatistics.h"

#include "analysis/FFTFramePipeline.h"
#include "analysis/FFTLineStatistics.h"
#include "core/Errors.h"
#include "core/Helper.h"
#include "core/NotANumber.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace snv {

namespace {

// Per line, what the statistics and density rows take beside the matrix.
constexpr double bytesPerLine = 1024;

using Clock = std::chrono::steady_clock;

// A null flag never cancels.
bool calculationCancelled(const TFFTCalculationOptions& o) { return o.cancel && o.cancel->isSet(); }

// Reports progress at most once per interval.
class ProgressThrottle {
public:
    // last_ starts at construction, so the first report comes only one full interval after the
    // throttle is made.
    ProgressThrottle(const TFFTCalculationOptions& o, std::int64_t total)
        : o_(o), total_(total), interval_(std::chrono::milliseconds(o.progressIntervalMillis)), last_(Clock::now())
    {
    }
    // Frames are counted even without a callback. Frames done within an interval show up in the
    // next report's done_.
    void framesDone(std::int64_t frames)
    {
        done_ += frames;
        if (!o_.progress)
            return;
        const auto now = Clock::now();
        if (now - last_ < interval_)
            return;
        last_ = now;
        o_.progress(done_, total_);
    }

private:
    const TFFTCalculationOptions& o_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    Clock::duration interval_;
    Clock::time_point last_;
};

// Bytes are converted to MB of 1024 * 1024 bytes with one decimal: 1610612736 bytes is 1536 MB
// before formatting.
std::string megabytes(double bytes) { return THelper::floatToStrPnt(THelper::round1(bytes / (1024.0 * 1024.0))); }

TFFTCalculationResult outcome(TFFTOutcome o, std::string message = {})
{
    return {o, std::move(message), nullptr};
}

} // namespace

// A recorder without samples adds 0 frames.
std::int64_t fftTotalFrames(const std::vector<TFFTTraceInput>& traces, const TFFTAnalysisSettings& settings)
{
    const TFFTFrameLayout layout(settings);
    std::int64_t total = 0;
    for (const auto& t : traces)
        total += t.samples ? layout.frameCount(t.samples->length()) : 0;
    return total;
}

// Each recorder adds bytesPerLine per line besides its matrix, even when it has no frames.
double fftResultBytes(const std::vector<TFFTTraceInput>& traces, const TFFTAnalysisSettings& settings)
{
    const TFFTFrameLayout layout(settings);
    double bytes = 0;
    for (const auto& t : traces) {
        const std::int64_t frames = t.samples ? layout.frameCount(t.samples->length()) : 0;
        bytes += TFFTLevelMatrix::bytesFor(frames, settings.lines()) + bytesPerLine * settings.lines();
    }
    return bytes;
}

// Only strictly more than the budget is refused; exactly the budget fits.
std::string fftMemoryBudgetMessage(double bytes, std::size_t budgetBytes)
{
    if (!(bytes > static_cast<double>(budgetBytes)))
        return {};
    return "The FFT results of the selected time range need " + megabytes(bytes) +
           " MB of memory, more than the limit of " + megabytes(static_cast<double>(budgetBytes)) +
           " MB. Select a shorter time range, a longer window or less overlap.";
}

TFFTCalculationResult calculateFFTStatistics(std::vector<TFFTTraceInput> traces, const TFFTAnalysisSettings& settings,
                                             const TFFTCalculationOptions& options)
{
    // This check comes before the frame check, so a selection too large for the budget is Refused
    // even if a recorder is also short.
    if (std::string message = fftMemoryBudgetMessage(fftResultBytes(traces, settings), options.memoryBudgetBytes);
        !message.empty())
        return outcome(TFFTOutcome::Refused, std::move(message));
    const TFFTFrameLayout layout(settings);
    // A single recorder without samples, or with less than one window of them, makes the whole
    // calculation Short.
    for (const auto& t : traces)
        if (!t.samples || layout.frameCount(t.samples->length()) < 1)
            return outcome(TFFTOutcome::Short, "Not enough data");

    auto results = std::make_shared<TFFTResultSet>();
    results->settings = settings;
    try {
        // Totals per recorder, filled by pipeline.run and read by the statistics pass after the
        // pipeline's scope.
        std::vector<TFFTFramePipeline::Totals> totals(traces.size());
        {
            TFFTFramePipeline pipeline(settings, options.threads, options.cancel);
            if (!pipeline.ready())
                return outcome(TFFTOutcome::Failed, "The FFT of length " + std::to_string(settings.N) +
                                                        " could not be set up.");
            ProgressThrottle progress(options, fftTotalFrames(traces, settings));
            const auto framesDone = [&](std::int64_t frames) { progress.framesDone(frames); };
            for (std::size_t i = 0; i < traces.size(); ++i) {
                TFFTTraceInput& t = traces[i];
                TFFTTraceResult& r = results->traces.emplace_back();
                r.hydrophoneId = t.hydrophoneId;
                r.fs = t.fs;
                r.calibrationFactor = t.calibrationFactor;
                r.timeRange = t.timeRange;
                r.levels = TFFTLevelMatrix(layout.frameCount(t.samples->length()), settings.lines());
                // With fs 0 the scale is infinite, so it is unusable. The target then gets a NaN
                // calibration factor and the recorder gets no levels.
                const double scale = 2.0 / (t.fs * pipeline.windowSumOfSquares());
                // Without a usable sample rate no power has a density.
                const bool usableScale = std::isfinite(scale) && scale > 0;
                const TFFTFrameTarget target{&r.levels, scale, usableScale ? t.calibrationFactor : nan};
                // run returns false when cancelled; results is dropped, so no partial set is
                // returned.
                if (!pipeline.run(*t.samples, target, totals[i], framesDone))
                    return outcome(TFFTOutcome::Cancelled);
            }
        }
        for (std::size_t i = 0; i < traces.size(); ++i) {
            TFFTTraceResult& r = results->traces[i];
            auto stats = computeFFTLineStatistics(r.levels, totals[i].range, totals[i].powerSums,
                                                  r.calibrationFactor, options.threads, options.cancel);
            if (!stats)
                return outcome(TFFTOutcome::Cancelled);
            r.statistics = std::move(*stats);
        }
    } catch (const EFileError& e) {
        return outcome(TFFTOutcome::Failed, e.what());
    } catch (const std::bad_alloc&) {
        return outcome(TFFTOutcome::Failed, "Not enough memory for the FFT results of the selected time range.");
    }
    // Checked once more, so a cancel set during the last step still reports Cancelled.
    if (calculationCancelled(options))
        return outcome(TFFTOutcome::Cancelled);
    return {TFFTOutcome::Completed, {}, std::move(results)};
}

} // namespace snv
