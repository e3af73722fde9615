#pragma once

#include "analysis/FFTFrameTransformer.h"
#include "analysis/FFTSampleSource.h"
#include "core/Parallel.h"
#include "core/WrappedBool.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace snv {

// Turns the frames of recorders into levels on several threads.
//
// The calling thread reads each source in order into chunks of whole frames,
// a few chunks ahead (a source may read ahead on threads of its own, as many
// as the pipeline has); the other threads transform the frames of the
// chunks, each writing its own rows of the level matrix, and the calling
// thread joins them while it has nothing to read.  A frame's levels depend
// on its samples only, and its powers are summed per line in batches of
// frames fixed by the frame index and the batches added in order, so the
// levels and the sums are the same bits whatever the number of threads.
class TFFTFramePipeline {
public:
    // threads: all threads including the caller's (0: all cores).  Makes the
    // calling thread's FFT session: the pipeline is used and destroyed on the
    // thread that made it.
    TFFTFramePipeline(const TFFTAnalysisSettings& settings, unsigned threads, const TWrappedBool* cancel);
    ~TFFTFramePipeline();
    TFFTFramePipeline(const TFFTFramePipeline&) = delete;
    TFFTFramePipeline& operator=(const TFFTFramePipeline&) = delete;

    // Whether the calling thread's transform could be set up.
    bool ready() const { return own_.ready(); }
    // The window's sum of squares, S of the power scale.
    double windowSumOfSquares() const { return sumSquares_; }

    // What run() gathers beside the levels.
    struct Totals {
        std::vector<double> powerSums; // per line, of the powers behind its levels
        TFFTLevelRange range;          // of all levels
    };

    // Fills every row of the target's matrix from the source, read from its
    // first sample on, and the totals.  framesDone is called on the calling
    // thread with the frames finished since its last call.  False when
    // cancelled; throws what the source throws.  When it returns, by either
    // way, no other thread works on the target.
    bool run(IFFTSampleSource& source, const TFFTFrameTarget& target, Totals& totals,
             const std::function<void(std::int64_t)>& framesDone);

private:
    static constexpr int ringChunks = 8;

    struct Chunk {
        std::vector<float> samples;
        std::int64_t samplesStart = 0; // sample index of samples[0]
        std::int64_t firstFrame = 0;
        int frames = 0;
        int batches = 0;
        int nextBatch = 0;   // the next batch a thread takes
        int batchesDone = 0;
        std::uint64_t sequence = 0;
        bool published = false; // its batches are being transformed or wait to be retired
        TFFTFrameTarget target;
        std::vector<double> batchSums; // [batch][line]
        std::vector<TFFTLevelRange> batchRanges;
    };

    bool cancelled() const { return cancel_ && cancel_->isSet(); }
    void fill(Chunk& chunk, const Chunk& previous, std::int64_t firstFrame, int frames, IFFTSampleSource& source,
              std::int64_t& readPosition);
    void publish(Chunk& chunk, const TFFTFrameTarget& target);
    bool retireOldest(Totals& totals, const std::function<void(std::int64_t)>& framesDone);
    void abandonOutstanding();
    Chunk* nextWork();
    bool runOneBatch(TFFTFrameTransformer& transformer, std::unique_lock<std::mutex>& lock);
    void transformBatch(TFFTFrameTransformer& transformer, Chunk& chunk, int batch);
    void workerLoop();

    TFFTAnalysisSettings settings_;
    TFFTFrameLayout layout_;
    const TWrappedBool* cancel_;
    std::vector<double> window_;
    double sumSquares_ = 0;
    std::size_t lines_;
    int chunkFrames_;
    TFFTFrameTransformer own_;
    std::array<Chunk, ringChunks> ring_;
    std::uint64_t published_ = 0; // chunks published so far
    std::uint64_t retired_ = 0;   // chunks retired so far, in order

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable chunkDone_;
    TWorkerGroup workers_;
};

} // namespace snv
