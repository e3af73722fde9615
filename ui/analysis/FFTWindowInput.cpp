/*
 * Turns the traces found for a selection into a provider that the worker calls once per
 * calculation. The found sample sources move into shared ownership, held by a list the provider
 * captures. Each call hands out fresh traces whose sources wrap the shared ones and rewind them on
 * construction, so every calculation starts at the first sample without reopening the recordings.
 */
#include "ui/analysis/FFTWindowInput.h"

#include <memory>
#include <span>
#include <utility>

namespace snv {

namespace {

// One recorder's samples as found for a showing: every calculation of the
// showing reads them again from the start, from the recordings opened once.
class TFoundSource final : public IFFTSampleSource {
public:
    explicit TFoundSource(std::shared_ptr<IFFTSampleSource> source) : source_(std::move(source))
    {
        // Rewinding here, as the provider builds each trace, is what makes each calculation read
        // from the start rather than where the last one stopped.
        source_->rewind();
    }
    std::int64_t length() const override { return source_->length(); }
    void readNext(std::span<float> out) override { source_->readNext(out); }
    void setReadThreads(unsigned threads) override { source_->setReadThreads(threads); }

private:
    std::shared_ptr<IFFTSampleSource> source_;
};

struct TFoundTrace {
    std::string hydrophoneId;
    double fs = 0;
    double calibrationFactor = 0;
    TTimeRange timeRange;
    std::shared_ptr<IFFTSampleSource> samples;
};

} // namespace

TFFTWindowInput fftWindowInput(const TAnalysisInput& common, TFFTSelection found)
{
    std::vector<std::string> analysed;
    // Shared so that every copy of the provider lambda uses the same list, and with it the same
    // opened sources.
    auto traces = std::make_shared<std::vector<TFoundTrace>>();
    for (TFFTTraceInput& trace : found.traces) {
        analysed.push_back(trace.hydrophoneId);
        // The unique source is moved into a shared_ptr, because each calculation's wrapper must
        // hold it while the list keeps it too.
        traces->push_back({trace.hydrophoneId, trace.fs, trace.calibrationFactor, trace.timeRange,
                           std::shared_ptr<IFFTSampleSource>(std::move(trace.samples))});
    }
    // Called on the worker, one calculation at a time.
    auto provider = [traces] {
        std::vector<TFFTTraceInput> inputs;
        for (const TFoundTrace& trace : *traces) {
            TFFTTraceInput input;
            input.hydrophoneId = trace.hydrophoneId;
            input.fs = trace.fs;
            input.calibrationFactor = trace.calibrationFactor;
            input.timeRange = trace.timeRange;
            input.samples = std::make_unique<TFoundSource>(trace.samples);
            inputs.push_back(std::move(input));
        }
        return inputs;
    };
    TFFTWindowInput input;
    // Assigns only the TAnalysisInput base, which copies the common fields and leaves the
    // FFT-specific ones to the lines below.
    static_cast<TAnalysisInput&>(input) = common;
    input.recorderIds = std::move(found.recorderIds);
    input.analysedIds = std::move(analysed);
    input.traces = std::move(provider);
    return input;
}

} // namespace snv
