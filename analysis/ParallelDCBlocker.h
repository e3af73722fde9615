#pragma once

#include "analysis/FFTSampleSource.h"
#include "core/Parallel.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <vector>

namespace snv {

// Samples read at any position, before the DC blocker.
class IFFTRangeReader {
public:
    virtual ~IFFTRangeReader() = default;
    // Samples [first, first + out.size()), 0 past the end.  Several threads
    // may call it at once, each with a scratch of its own.  May throw
    // EFileError.
    virtual void readRange(std::int64_t first, std::span<float> out, std::vector<char>& scratch) const = 0;
};

// The DC blocker (TFloatLeakyDifferentiator) over the samples of a reader,
// handed out in order with the very bits of one pass from sample 0, while
// threads read and filter the blocks ahead.
//
// The samples are cut into blocks fixed by the sample index.  A thread runs
// the filter over a block from leadIn samples before its start, started there
// as the one pass starts at sample 0.  The filter's state is its previous
// output and input only, and the difference of two states fades by p per
// sample, so after the lead-in the state is nearly always the one pass's to
// the bit; from then on the outputs are too.  In order, each block's state at
// its start is checked against the one pass's state, known from the end of
// the block before; a block that differs is filtered again from the true
// state.  At most a few blocks per thread are held at once.
class TParallelDCBlocker {
public:
    struct Layout {
        std::int64_t blockSamples = std::int64_t(1) << 22;
        std::int64_t leadIn = std::int64_t(1) << 21;
    };

    // threads: the threads that read ahead besides the calling one (0: the
    // calling thread filters every sample as it is asked for).  length: the
    // samples the reader holds.
    TParallelDCBlocker(const IFFTRangeReader& reader, std::int64_t length, double p, unsigned threads,
                       Layout layout);
    TParallelDCBlocker(const IFFTRangeReader& reader, std::int64_t length, double p, unsigned threads)
        : TParallelDCBlocker(reader, length, p, threads, Layout{})
    {
    }
    ~TParallelDCBlocker();
    TParallelDCBlocker(const TParallelDCBlocker&) = delete;
    TParallelDCBlocker& operator=(const TParallelDCBlocker&) = delete;

    // The next out.size() samples; the first call starts at sample 0.  Throws
    // what the reader throws.
    void readNext(std::span<float> out);
    // Blocks whose lead-in did not reach the true state and were filtered again.
    std::int64_t refilteredBlocks() const { return refiltered_; }

private:
    struct Slot {
        std::vector<float> samples;
        TFloatLeakyDifferentiator::State startState; // after the lead-in
        TFloatLeakyDifferentiator::State endState;
        std::exception_ptr error;
        bool ready = false;
    };

    void workerLoop();
    void filterAhead(std::int64_t block, Slot& slot, std::vector<float>& leadScratch, std::vector<char>& scratch);
    Slot& acceptBlock(std::int64_t block);
    void readDirect(std::int64_t first, std::span<float> out);

    const IFFTRangeReader& reader_;
    std::int64_t length_;
    double p_;
    Layout layout_;
    std::int64_t aheadBlocks_ = 0; // blocks the threads filter: those holding samples
    std::int64_t next_ = 0;
    std::int64_t acceptedBlock_ = -1; // the block being handed out, checked
    std::int64_t refiltered_ = 0;
    TFloatLeakyDifferentiator::State trueState_; // of the one pass before the next block
    TFloatLeakyDifferentiator direct_;           // for samples the threads do not filter
    bool directStarted_ = false;
    std::vector<char> scratch_;

    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable blockReady_;
    std::condition_variable slotFree_;
    std::int64_t claimed_ = 0;  // blocks taken by the threads
    std::int64_t released_ = 0; // blocks the calling thread is done with
    TWorkerGroup workers_;
};

} // namespace snv
