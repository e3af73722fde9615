#include "analysis/FFTStatistics.h"

#include "analysis/FFTLevelWriter.h"
#include "analysis/FFTPrefetchSource.h"
#include "analysis/FFTLineStatistics.h"
#include "core/Errors.h"
#include "core/Helper.h"
#include "dsp/DSP.h"
#include "dsp/FFTSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace snv {

namespace {

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
// Samples read from a recording at a time.
constexpr std::int64_t readBlockSamples = 1 << 16;
// Per line, what the statistics and density rows take beside the matrix.
constexpr double bytesPerLine = 1024;

using Clock = std::chrono::steady_clock;

bool cancelled(const TFFTCalculationOptions& o) { return o.cancel && o.cancel->isSet(); }

unsigned threadsFor(const TFFTCalculationOptions& o)
{
    return o.threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : o.threads;
}

// Threads that turn powers into levels beside the transforming one.
unsigned helperThreads(const TFFTCalculationOptions& o) { return threadsFor(o) - 1; }

// Reports progress at most once per interval.
class ProgressThrottle {
public:
    ProgressThrottle(const TFFTCalculationOptions& o, std::int64_t total)
        : o_(o), total_(total), interval_(std::chrono::milliseconds(o.progressIntervalMillis)), last_(Clock::now())
    {
    }
    void frameDone()
    {
        ++done_;
        if (!o_.progress || (done_ & 15) != 0)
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

// The samples of one recorder held a block at a time: a sliding window over
// the source that always holds the frame being transformed.
class SampleWindow {
public:
    SampleWindow(IFFTSampleSource& source, int N)
        : source_(source), buffer_(static_cast<std::size_t>(std::max<std::int64_t>(readBlockSamples, 2 * N)))
    {
    }

    // Makes the samples [first, last] present (first never goes back, last -
    // first is below N); returns the address of sample first.
    const float* cover(std::int64_t first, std::int64_t last)
    {
        while (last >= start_ + length_) {
            const std::int64_t keepFrom = std::clamp(first, start_, start_ + length_);
            const std::int64_t keep = start_ + length_ - keepFrom;
            std::copy(buffer_.begin() + (keepFrom - start_), buffer_.begin() + length_, buffer_.begin());
            start_ = keepFrom;
            const auto room = static_cast<std::int64_t>(buffer_.size()) - keep;
            source_.readNext(std::span<float>(buffer_.data() + keep, static_cast<std::size_t>(room)));
            length_ = static_cast<std::int64_t>(buffer_.size());
        }
        return buffer_.data() + (first - start_);
    }

private:
    IFFTSampleSource& source_;
    std::vector<float> buffer_;
    std::int64_t start_ = 0;  // sample index of buffer_[0]
    std::int64_t length_ = 0; // samples held
};

// A buffer on a 64-byte boundary: the FFT library runs its plan on the
// caller's arrays only when they are aligned as its own, and copies through
// them otherwise.
template <class T>
class AlignedBuffer {
public:
    explicit AlignedBuffer(std::size_t n)
        : n_(n), data_(static_cast<T*>(std::aligned_alloc(64, (n * sizeof(T) + 63) / 64 * 64)))
    {
        if (!data_)
            throw std::bad_alloc();
        std::uninitialized_value_construct_n(data_.get(), n);
    }
    std::span<T> span() { return {data_.get(), n_}; }
    T& operator[](std::size_t i) { return data_.get()[i]; }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::size_t n_;
    std::unique_ptr<T, Free> data_;
};

// Transforms the frames of one recorder after another; holds the window,
// the input buffer and the spectrum, sized once.
class FrameTransformer {
public:
    FrameTransformer(const TFFTAnalysisSettings& settings, const TFFTSession& session)
        : settings_(settings), layout_(settings), session_(session),
          window_(TDSP::analysisWindow(settings.N, settings.windowType)),
          x_(static_cast<std::size_t>(settings.N)), X_(static_cast<std::size_t>(settings.N))
    {
        for (double w : window_)
            sumSquares_ += w * w;
    }

    // The levels and line power sums of one recorder; false when cancelled.
    bool transform(TFFTTraceInput& trace, TFFTLevelMatrix& levels, std::vector<double>& powerSums,
                   const TFFTCalculationOptions& options, ProgressThrottle& progress)
    {
        // Beside the transforms, a thread of its own reads the samples ahead.
        std::unique_ptr<IFFTSampleSource> prefetched;
        if (threadsFor(options) > 1)
            prefetched = std::make_unique<TFFTPrefetchSource>(std::move(trace.samples));
        SampleWindow samples(prefetched ? *prefetched : *trace.samples, settings_.N);
        powerSums.assign(static_cast<std::size_t>(settings_.lines()), 0.0);
        const double scale = 2.0 / (trace.fs * sumSquares_);
        const double c = trace.calibrationFactor;
        TFFTLevelWriter writer(levels, c, helperThreads(options));
        for (std::int64_t f = 0; f < levels.frames(); ++f) {
            if (cancelled(options))
                return false;
            std::span<double> powers = writer.beginFrame();
            const bool hasLevels = loadFrame(samples, f) && session_.forward(x_.span(), X_.span()) == 0 && !std::isnan(c);
            if (hasLevels) {
                for (std::size_t k = 0; k < powers.size(); ++k) {
                    const double p = X_[k].magSquared() * scale;
                    powers[k] = p;
                    if (p > 0)
                        powerSums[k] += p;
                }
            }
            writer.endFrame(hasLevels);
            progress.frameDone();
        }
        writer.finish();
        return true;
    }

private:
    // The windowed samples of frame f; false when one is not finite.
    bool loadFrame(SampleWindow& samples, std::int64_t f)
    {
        const int N = settings_.N;
        const std::int64_t first = layout_.sampleIndex(f, 0);
        const float* s = samples.cover(first, layout_.sampleIndex(f, N - 1));
        const double start = layout_.frameStart(f);
        bool finite = true;
        for (int k = 0; k < N; ++k) {
            const float v = s[static_cast<std::int64_t>(start + k) - first];
            finite = finite && std::isfinite(v);
            x_[static_cast<std::size_t>(k)] = v * window_[static_cast<std::size_t>(k)];
        }
        return finite;
    }

    const TFFTAnalysisSettings& settings_;
    TFFTFrameLayout layout_;
    const TFFTSession& session_;
    std::vector<double> window_;
    double sumSquares_ = 0;
    AlignedBuffer<double> x_;
    AlignedBuffer<TsnvCplx64f> X_;
};

std::string megabytes(double bytes) { return THelper::floatToStrPnt(THelper::round1(bytes / (1024.0 * 1024.0))); }

TFFTCalculationResult outcome(TFFTOutcome o, std::string message = {})
{
    return {o, std::move(message), nullptr};
}

} // namespace

std::int64_t fftTotalFrames(const std::vector<TFFTTraceInput>& traces, const TFFTAnalysisSettings& settings)
{
    const TFFTFrameLayout layout(settings);
    std::int64_t total = 0;
    for (const auto& t : traces)
        total += t.samples ? layout.frameCount(t.samples->length()) : 0;
    return total;
}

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
    if (std::string message = fftMemoryBudgetMessage(fftResultBytes(traces, settings), options.memoryBudgetBytes);
        !message.empty())
        return outcome(TFFTOutcome::Refused, std::move(message));
    const TFFTFrameLayout layout(settings);
    for (const auto& t : traces)
        if (!t.samples || layout.frameCount(t.samples->length()) < 1)
            return outcome(TFFTOutcome::Short, "Not enough data");

    auto results = std::make_shared<TFFTResultSet>();
    results->settings = settings;
    try {
        std::vector<std::vector<double>> powerSums(traces.size());
        {
            const TFFTSession session(settings.N);
            if (!session.ready())
                return outcome(TFFTOutcome::Failed, "The FFT of length " + std::to_string(settings.N) +
                                                        " could not be set up.");
            FrameTransformer transformer(settings, session);
            ProgressThrottle progress(options, fftTotalFrames(traces, settings));
            for (std::size_t i = 0; i < traces.size(); ++i) {
                TFFTTraceInput& t = traces[i];
                TFFTTraceResult& r = results->traces.emplace_back();
                r.hydrophoneId = t.hydrophoneId;
                r.fs = t.fs;
                r.calibrationFactor = t.calibrationFactor;
                r.timeRange = t.timeRange;
                r.levels = TFFTLevelMatrix(layout.frameCount(t.samples->length()), settings.lines());
                if (!transformer.transform(t, r.levels, powerSums[i], options, progress))
                    return outcome(TFFTOutcome::Cancelled);
            }
        }
        for (std::size_t i = 0; i < traces.size(); ++i) {
            TFFTTraceResult& r = results->traces[i];
            auto stats = computeFFTLineStatistics(r.levels, powerSums[i], r.calibrationFactor, options.threads,
                                                  options.cancel);
            if (!stats)
                return outcome(TFFTOutcome::Cancelled);
            r.statistics = std::move(*stats);
        }
    } catch (const EFileError& e) {
        return outcome(TFFTOutcome::Failed, e.what());
    } catch (const std::bad_alloc&) {
        return outcome(TFFTOutcome::Failed, "Not enough memory for the FFT results of the selected time range.");
    }
    if (cancelled(options))
        return outcome(TFFTOutcome::Cancelled);
    return {TFFTOutcome::Completed, {}, std::move(results)};
}

} // namespace snv
