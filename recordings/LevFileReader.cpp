/*
 * Worker threads claim files in order under mutex_, and each reads into its own slot without
 * holding the lock; next hands the slots over in the same order. started_ counts claimed slots and
 * taken_ counts handed-over ones. A worker waits while started_ has reached taken_ + lookAhead_,
 * which bounds how far reading runs ahead. Every finished read and every take notifies changed_,
 * so both sides check again.
 */
#include "recordings/LevFileReader.h"

#include "core/ThreadCount.h"
#include "recordings/FileImage.h"

#include <algorithm>
#include <chrono>

namespace snv {

namespace {

constexpr auto readerPollInterval = std::chrono::milliseconds(20);

} // namespace

TLevFileReader::TLevFileReader(std::vector<std::string> files, TMedium medium, unsigned workers)
    : files_(std::move(files)), medium_(medium), slots_(files_.size())
{
    const std::size_t count = std::min<std::size_t>(threadsFor(workers), files_.size());
    // This is twice the thread count: 3 threads give 6 files read ahead, and a count of 0 gives 2.
    lookAhead_ = 2 * std::max<std::size_t>(count, 1);
    workers_.start(static_cast<unsigned>(count), [this](unsigned) { work(); });
}

TLevFileReader::~TLevFileReader() { workers_.stop(mutex_, changed_); }

void TLevFileReader::work()
{
    TLevFileReadBuffers buffers;
    for (;;) {
        std::size_t i = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return workers_.stopRequested() || (started_ < slots_.size() && started_ < taken_ + lookAhead_);
            });
            if (workers_.stopRequested() || started_ >= slots_.size())
                return;
            i = started_++;
        }
        read(i, buffers);
    }
}

void TLevFileReader::read(std::size_t i, TLevFileReadBuffers& buffers)
{
    std::optional<TLevFileRead> result;
    std::exception_ptr error = captureError([&] { result = TLevFile::readXML(files_[i], medium_, &buffers); });
    {
        std::lock_guard lock(mutex_);
        slots_[i].read = std::move(result);
        slots_[i].error = std::move(error);
        slots_[i].done = true;
    }
    changed_.notify_all();
}

std::optional<TLevFileRead> TLevFileReader::next(const std::function<void()>& whileWaiting)
{
    std::unique_lock lock(mutex_);
    if (taken_ >= slots_.size())
        return std::nullopt;
    TSlot& slot = slots_[taken_];
    // With no worker thread, the taker claims its own slot and reads it, unlocked so the read
    // holds no lock.
    if (workers_.empty() && started_ == taken_) {
        ++started_;
        lock.unlock();
        read(taken_, takerBuffers_);
        lock.lock();
    }
    while (!slot.done) {
        // The timeout lets whileWaiting run every 20 ms until the slot is done.
        if (changed_.wait_for(lock, readerPollInterval, [&] { return slot.done; }))
            break;
        if (whileWaiting) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    ++taken_;
    std::optional<TLevFileRead> read = std::move(slot.read);
    const std::exception_ptr error = slot.error;
    slot = TSlot{};
    lock.unlock();
    changed_.notify_all();
    // The error is thrown only after taken_ has advanced, so the next call moves on to the
    // following file.
    if (error)
        std::rethrow_exception(error);
    return read;
}

} // namespace snv
