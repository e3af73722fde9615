#include "analysis/FFTFramePipeline.h"

#include "core/ThreadCount.h"
#include "dsp/DSP.h"

#include <algorithm>
#include <chrono>

namespace snv {

namespace {

// Frames whose powers are summed together: the unit of work of a thread.
constexpr int batchFrames = 32;
// Samples a chunk takes in about: a few megabytes, several batches.
constexpr double chunkSamples = 1 << 20;
// How often a waiting calling thread looks at the cancel flag.
constexpr auto cancelPoll = std::chrono::milliseconds(10);

int framesPerChunk(const TFFTAnalysisSettings& settings)
{
    const double hop = std::max(1.0, settings.N * (1.0 - settings.overlapFraction()));
    const auto batches = static_cast<int>(std::clamp(chunkSamples / (batchFrames * hop), 1.0, 64.0));
    return batches * batchFrames;
}

} // namespace

TFFTFramePipeline::TFFTFramePipeline(const TFFTAnalysisSettings& settings, unsigned threads,
                                     const TWrappedBool* cancel)
    : settings_(settings), layout_(settings), cancel_(cancel),
      window_(TDSP::analysisWindow(settings.N, settings.windowType)),
      lines_(static_cast<std::size_t>(settings.lines())), chunkFrames_(framesPerChunk(settings)),
      own_(settings, window_)
{
    for (double w : window_)
        sumSquares_ += w * w;
    const auto batches = static_cast<std::size_t>(chunkFrames_ / batchFrames);
    for (Chunk& c : ring_) {
        c.batchSums.resize(batches * lines_);
        c.batchRanges.resize(batches);
    }
    if (!own_.ready())
        return;
    workers_.start(threadsFor(threads) - 1, [this](unsigned) { workerLoop(); });
}

TFFTFramePipeline::~TFFTFramePipeline() { workers_.stop(mutex_, workReady_); }

bool TFFTFramePipeline::run(IFFTSampleSource& source, const TFFTFrameTarget& target, Totals& totals,
                            const std::function<void(std::int64_t)>& framesDone)
{
    // However run ends, no thread touches the target after it.
    struct Abandon {
        TFFTFramePipeline& pipeline;
        ~Abandon() { pipeline.abandonOutstanding(); }
    } abandon{*this};
    totals.powerSums.assign(lines_, 0.0);
    totals.range = {};
    source.setReadThreads(static_cast<unsigned>(workers_.size() + 1));
    const std::int64_t frames = target.levels->frames();
    std::int64_t readPosition = 0;
    for (std::int64_t first = 0; first < frames; first += chunkFrames_) {
        if (published_ - retired_ == ringChunks && !retireOldest(totals, framesDone))
            return false;
        if (cancelled())
            return false;
        Chunk& chunk = ring_[published_ % ringChunks];
        const Chunk& previous = ring_[(published_ + ringChunks - 1) % ringChunks];
        fill(chunk, previous, first, static_cast<int>(std::min<std::int64_t>(chunkFrames_, frames - first)), source,
             readPosition);
        publish(chunk, target);
    }
    while (retired_ < published_)
        if (!retireOldest(totals, framesDone))
            return false;
    return !cancelled();
}

// Reads the chunk's samples; those it shares with the previous chunk are
// copied from there, as the source goes forward only.
void TFFTFramePipeline::fill(Chunk& chunk, const Chunk& previous, std::int64_t firstFrame, int frames,
                             IFFTSampleSource& source, std::int64_t& readPosition)
{
    const std::int64_t first = layout_.sampleIndex(firstFrame, 0);
    const std::int64_t last = layout_.sampleIndex(firstFrame + frames - 1, settings_.N - 1);
    const std::int64_t start = std::min(first, readPosition);
    const auto needed = static_cast<std::size_t>(last + 1 - start);
    if (chunk.samples.size() < needed)
        chunk.samples.resize(needed);
    const auto kept = static_cast<std::size_t>(readPosition - start);
    if (kept > 0)
        std::copy_n(previous.samples.begin() + (start - previous.samplesStart), kept, chunk.samples.begin());
    source.readNext(std::span<float>(chunk.samples.data() + kept, needed - kept));
    readPosition = last + 1;
    chunk.samplesStart = start;
    chunk.firstFrame = firstFrame;
    chunk.frames = frames;
}

void TFFTFramePipeline::publish(Chunk& chunk, const TFFTFrameTarget& target)
{
    {
        std::lock_guard lock(mutex_);
        chunk.batches = (chunk.frames + batchFrames - 1) / batchFrames;
        chunk.nextBatch = 0;
        chunk.batchesDone = 0;
        chunk.sequence = published_++;
        chunk.target = target;
        chunk.published = true;
    }
    workReady_.notify_all();
}

// Waits for the oldest chunk, transforming frames meanwhile, and adds its
// batches' sums in order; false when cancelled.
bool TFFTFramePipeline::retireOldest(Totals& totals, const std::function<void(std::int64_t)>& framesDone)
{
    Chunk& chunk = ring_[retired_ % ringChunks];
    {
        std::unique_lock lock(mutex_);
        while (chunk.batchesDone < chunk.batches) {
            if (cancelled())
                return false;
            if (!runOneBatch(own_, lock))
                chunkDone_.wait_for(lock, cancelPoll);
        }
        chunk.published = false;
    }
    for (int b = 0; b < chunk.batches; ++b) {
        const double* sums = chunk.batchSums.data() + static_cast<std::size_t>(b) * lines_;
        for (std::size_t k = 0; k < lines_; ++k)
            totals.powerSums[k] += sums[k];
        totals.range.add(chunk.batchRanges[static_cast<std::size_t>(b)]);
    }
    ++retired_;
    if (framesDone)
        framesDone(chunk.frames);
    return true;
}

// Takes no further batch of the chunks not retired and waits for the ones
// being transformed.
void TFFTFramePipeline::abandonOutstanding()
{
    std::unique_lock lock(mutex_);
    for (Chunk& c : ring_) {
        if (!c.published)
            continue;
        c.batches = c.nextBatch;
        chunkDone_.wait(lock, [&] { return c.batchesDone == c.batches; });
        c.published = false;
    }
    retired_ = published_;
}

// The oldest chunk with a batch nobody has taken; under the lock.
TFFTFramePipeline::Chunk* TFFTFramePipeline::nextWork()
{
    Chunk* oldest = nullptr;
    for (Chunk& c : ring_)
        if (c.published && c.nextBatch < c.batches && (!oldest || c.sequence < oldest->sequence))
            oldest = &c;
    return oldest;
}

// Takes a batch and transforms it with the lock released; false when there
// is none to take.
bool TFFTFramePipeline::runOneBatch(TFFTFrameTransformer& transformer, std::unique_lock<std::mutex>& lock)
{
    Chunk* chunk = nextWork();
    if (!chunk)
        return false;
    const int batch = chunk->nextBatch++;
    lock.unlock();
    transformBatch(transformer, *chunk, batch);
    lock.lock();
    if (++chunk->batchesDone >= chunk->batches)
        chunkDone_.notify_all();
    return true;
}

void TFFTFramePipeline::transformBatch(TFFTFrameTransformer& transformer, Chunk& chunk, int batch)
{
    std::span<double> sums(chunk.batchSums.data() + static_cast<std::size_t>(batch) * lines_, lines_);
    std::fill(sums.begin(), sums.end(), 0.0);
    TFFTLevelRange range; // stored once: the batches' ranges share cache lines
    const int first = batch * batchFrames;
    const int last = std::min(first + batchFrames, chunk.frames);
    for (int i = first; i < last; ++i) {
        if (cancelled())
            return;
        transformer.transform(chunk.firstFrame + i, chunk.samples.data(), chunk.samplesStart, chunk.target, sums,
                              range);
    }
    chunk.batchRanges[static_cast<std::size_t>(batch)] = range;
}

void TFFTFramePipeline::workerLoop()
{
    std::unique_ptr<TFFTFrameTransformer> transformer;
    try {
        transformer = std::make_unique<TFFTFrameTransformer>(settings_, window_);
    } catch (const std::exception&) {
        return; // no memory for its buffers: the other threads do the work
    }
    if (!transformer->ready())
        return;
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [&] { return workers_.stopRequested() || (!cancelled() && nextWork()); });
        if (workers_.stopRequested())
            return;
        runOneBatch(*transformer, lock);
    }
}

} // namespace snv
