/*
 * Delivers a recording's samples in order through a leaky differentiator while worker threads
 * filter blocks ahead. Each worker claims the next block and warms its filter on up to leadIn
 * samples before it. It leaves the block's samples and its start and end states in a ring of
 * slots. readNext takes the blocks in order. When a block's start state differs from the true
 * state carried over from the block before, that block is read and filtered again from the true
 * state, so the output matches a single pass. Beyond the blocks filtered ahead, or without
 * workers, the samples are read and filtered directly.
 */
#include "analysis/ParallelDCBlocker.h"

#include <algorithm>

namespace snv {

namespace {

// Samples a thread reads and filters between looks at the stop flag.
constexpr std::int64_t pieceSamples = 1 << 16;

} // namespace

// The layout is clamped so blockSamples is at least 1 and leadIn at least 0. With threads 0,
// aheadBlocks_ stays 0 and every sample goes through readDirect. Example: length 100000 with
// blocks of 65536 gives 2 blocks, so at most 2 workers and 4 slots. The 2 slots beyond the workers
// let them run ahead of the reader.
TParallelDCBlocker::TParallelDCBlocker(const IFFTRangeReader& reader, std::int64_t length, double p,
                                       unsigned threads, Layout layout)
    : reader_(reader), length_(std::max<std::int64_t>(0, length)), p_(p), layout_(layout), direct_(p)
{
    layout_.blockSamples = std::max<std::int64_t>(1, layout_.blockSamples);
    layout_.leadIn = std::max<std::int64_t>(0, layout_.leadIn);
    if (threads == 0)
        return;
    aheadBlocks_ = (length_ + layout_.blockSamples - 1) / layout_.blockSamples;
    const auto workers = static_cast<unsigned>(std::min<std::int64_t>(threads, aheadBlocks_));
    slots_.resize(workers + 2);
    // With no thread to be had the calling thread filters every sample.
    if (workers_.start(workers, [this](unsigned) { workerLoop(); }) == 0)
        aheadBlocks_ = 0;
}

TParallelDCBlocker::~TParallelDCBlocker() { workers_.stop(mutex_, slotFree_); }

// Example: with blocks of 1000, next_ 1500 reads block 1 from offset 500. A slot is released once
// its last sample is copied, which lets a worker claim a block one ring further on.
void TParallelDCBlocker::readNext(std::span<float> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        const std::int64_t block = next_ / layout_.blockSamples;
        if (block >= aheadBlocks_ || next_ >= length_) {
            readDirect(next_, out.subspan(done));
            next_ += static_cast<std::int64_t>(out.size() - done);
            return;
        }
        Slot& slot = acceptBlock(block);
        const auto offset = static_cast<std::size_t>(next_ - block * layout_.blockSamples);
        const std::size_t n = std::min(out.size() - done, slot.samples.size() - offset);
        std::copy_n(slot.samples.begin() + static_cast<std::ptrdiff_t>(offset), n,
                    out.begin() + static_cast<std::ptrdiff_t>(done));
        done += n;
        next_ += static_cast<std::int64_t>(n);
        if (offset + n == slot.samples.size()) {
            {
                std::lock_guard lock(mutex_);
                slot.ready = false;
                ++released_;
            }
            slotFree_.notify_all();
        }
    }
}

// Waits for the block the calling thread reads next and makes its samples
// the one pass's.
TParallelDCBlocker::Slot& TParallelDCBlocker::acceptBlock(std::int64_t block)
{
    // The block's slot is its number modulo the ring size. The acceptedBlock_ test makes the wait
    // and the state check happen once per block, even when several readNext calls share the block.
    Slot& slot = slots_[static_cast<std::size_t>(block) % slots_.size()];
    if (acceptedBlock_ == block)
        return slot;
    {
        std::unique_lock lock(mutex_);
        blockReady_.wait(lock, [&] { return slot.ready; });
    }
    // An exception from a worker's reading is rethrown on the reading thread.
    if (slot.error)
        std::rethrow_exception(slot.error);
    // The lead-in did not bring the filter to the state a single pass has at this block's start,
    // so the block is read and filtered again from trueState_. refiltered_ counts how often this
    // happens.
    if (!(slot.startState == trueState_)) {
        reader_.readRange(block * layout_.blockSamples, slot.samples, scratch_);
        TFloatLeakyDifferentiator filter(p_);
        filter.prepare(trueState_);
        filter.process(slot.samples);
        slot.endState = filter.state();
        ++refiltered_;
    }
    trueState_ = slot.endState;
    acceptedBlock_ = block;
    return slot;
}

// direct_ starts from the true state at the point where direct reading begins, then carries its
// own state across later calls.
void TParallelDCBlocker::readDirect(std::int64_t first, std::span<float> out)
{
    if (!directStarted_) {
        direct_.prepare(trueState_);
        directStarted_ = true;
    }
    reader_.readRange(first, out, scratch_);
    direct_.process(out);
}

// A worker waits until stop is requested, every block is claimed, or the slot of block claimed_ is
// free, which is when claimed_ < released_ + slots. With 3 slots and 2 released, it may claim up
// to block 4.
void TParallelDCBlocker::workerLoop()
{
    std::vector<float> leadScratch;
    std::vector<char> scratch;
    for (;;) {
        std::int64_t block = 0;
        {
            std::unique_lock lock(mutex_);
            const auto slots = static_cast<std::int64_t>(slots_.size());
            slotFree_.wait(lock, [&] {
                return workers_.stopRequested() || claimed_ >= aheadBlocks_ || claimed_ < released_ + slots;
            });
            if (workers_.stopRequested() || claimed_ >= aheadBlocks_)
                return;
            block = claimed_++;
        }
        Slot& slot = slots_[static_cast<std::size_t>(block) % slots_.size()];
        slot.error = captureError([&] { filterAhead(block, slot, leadScratch, scratch); });
        // A worker stopped during filtering never marks its slot ready.
        if (workers_.stopRequested())
            return;
        {
            std::lock_guard lock(mutex_);
            slot.ready = true;
        }
        blockReady_.notify_all();
    }
}

// Filters the block from its lead-in on, as if the samples began there.
void TParallelDCBlocker::filterAhead(std::int64_t block, Slot& slot, std::vector<float>& leadScratch,
                                     std::vector<char>& scratch)
{
    const std::int64_t start = block * layout_.blockSamples;
    // The last block is cut to the samples left before length_.
    const std::int64_t size = std::min(layout_.blockSamples, length_ - start);
    slot.samples.resize(static_cast<std::size_t>(size));
    leadScratch.resize(static_cast<std::size_t>(pieceSamples));
    TFloatLeakyDifferentiator filter(p_);
    // The lead-in starts at max(0, start - leadIn), so block 0 has none and starts from the
    // filter's initial state. Reading in pieces of pieceSamples keeps the stop flag checked often.
    for (std::int64_t pos = std::max<std::int64_t>(0, start - layout_.leadIn); pos < start;) {
        const std::span<float> piece(leadScratch.data(), static_cast<std::size_t>(std::min(pieceSamples, start - pos)));
        reader_.readRange(pos, piece, scratch);
        filter.process(piece);
        pos += static_cast<std::int64_t>(piece.size());
        if (workers_.stopRequested())
            return;
    }
    // The state after the lead-in, which acceptBlock compares with the true state.
    slot.startState = filter.state();
    for (std::int64_t pos = 0; pos < size;) {
        const std::span<float> piece(slot.samples.data() + pos,
                                     static_cast<std::size_t>(std::min(pieceSamples, size - pos)));
        reader_.readRange(start + pos, piece, scratch);
        filter.process(piece);
        pos += static_cast<std::int64_t>(piece.size());
        if (workers_.stopRequested())
            return;
    }
    slot.endState = filter.state();
}

} // namespace snv
