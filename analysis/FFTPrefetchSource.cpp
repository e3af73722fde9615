/*
 * Reads samples from a wrapped source on a background thread ahead of the consumer. blocksAhead
 * buffers circulate from spare_ to the reader, which fills them into ready_, to the consumer's
 * current_ and back to spare_; the mutex guards these queues with finished_ and failure_, and
 * changed_ wakes either side. current_ and used_ are touched without the lock, so readNext is for
 * one consumer thread.
 */
#include "analysis/FFTPrefetchSource.h"

#include <algorithm>

namespace snv {

TFFTPrefetchSource::TFFTPrefetchSource(std::unique_ptr<IFFTSampleSource> source)
    : source_(std::move(source)), length_(source_->length())
{
    for (std::size_t i = 0; i < blocksAhead; ++i)
        spare_.emplace_back(blockSamples);
    reader_ = std::jthread([this](std::stop_token stop) { readAhead(stop); });
}

TFFTPrefetchSource::~TFFTPrefetchSource()
{
    reader_.request_stop();
    changed_.notify_all();
}

void TFFTPrefetchSource::readAhead(std::stop_token stop)
{
    try {
        readBlocks(stop);
    } catch (...) {
        std::lock_guard lock(mutex_);
        // The reader's exception is kept and thrown to the consumer once the blocks read before it
        // are used up.
        failure_ = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void TFFTPrefetchSource::readBlocks(std::stop_token stop)
{
    std::int64_t read = 0;
    while (!stop.stop_requested() && read < length_) {
        std::vector<float> block;
        {
            std::unique_lock lock(mutex_);
            // False when stop is requested while no spare buffer is free.
            if (!changed_.wait(lock, stop, [&] { return !spare_.empty(); }))
                return;
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        source_->readNext(block);
        read += static_cast<std::int64_t>(block.size());
        {
            std::lock_guard lock(mutex_);
            ready_.push_back(std::move(block));
        }
        changed_.notify_all();
    }
}

void TFFTPrefetchSource::readNext(std::span<float> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        if (used_ == current_.size()) {
            std::unique_lock lock(mutex_);
            // The used buffer goes back before waiting, so the reader can refill it even when
            // every other buffer is queued.
            if (!current_.empty())
                spare_.push_back(std::move(current_));
            current_.clear();
            used_ = 0;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
            // ready_ can be empty here only once the reader has finished.
            if (ready_.empty()) {
                if (failure_)
                    std::rethrow_exception(failure_);
                // Past the end of the samples.
                std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0.0f);
                return;
            }
            current_ = std::move(ready_.front());
            ready_.pop_front();
        }
        const std::size_t n = std::min(out.size() - done, current_.size() - used_);
        std::copy_n(current_.begin() + static_cast<std::ptrdiff_t>(used_), n,
                    out.begin() + static_cast<std::ptrdiff_t>(done));
        used_ += n;
        done += n;
    }
}

} // namespace snv
