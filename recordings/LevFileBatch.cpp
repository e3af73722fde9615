#include "recordings/LevFileBatch.h"

#include "core/MessageBox.h"
#include "core/ThreadCount.h"
#include "recordings/WAVReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

namespace snv {

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(40);

// Keeps the messages of one computation, in order, for the taking thread to
// show: a worker has no window to show them in.
class TMessageRecorder final : public IMessageBox {
public:
    explicit TMessageRecorder(std::vector<std::string>& messages) : messages_(messages) {}

    void showMessage(const std::string& text) override { messages_.push_back(text); }
    bool askYesNo(const std::string& text) override
    {
        messages_.push_back(text);
        return false;
    }

private:
    std::vector<std::string>& messages_;
};

} // namespace

// The progress a computation reports on its worker, read by the taking thread.
class TLevFileBatch::TJobProgress final : public IProgress {
public:
    void setMaximum(double maximum) override { maximum_.store(maximum, std::memory_order_relaxed); }
    void setPosition(double position) override { position_.store(position, std::memory_order_relaxed); }
    void setStepText(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        text_ = text;
    }
    void processMessages() override {}

    double maximum() const { return maximum_.load(std::memory_order_relaxed); }
    double position() const { return position_.load(std::memory_order_relaxed); }
    std::string text() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    std::atomic<double> maximum_{0};
    std::atomic<double> position_{0};
    mutable std::mutex mutex_;
    std::string text_;
};

struct TLevFileBatch::TJob {
    TLevFileBatchItem item;
    TWrappedBool cancel;
    TJobProgress progress;
    TLevFileBatchResult result;
    std::exception_ptr error;
    // Under the batch's mutex:
    bool submitted = false;
    bool started = false;
    bool done = false;
    bool resolved = false;  // taken or skipped
};

TLevFileBatch::TLevFileBatch(std::size_t slots, TLevFileOptions options, unsigned workers) : options_(options)
{
    for (std::size_t i = 0; i < slots; ++i)
        jobs_.push_back(std::make_unique<TJob>());
    start(workers);
}

TLevFileBatch::TLevFileBatch(std::vector<TLevFileBatchItem> items, TLevFileOptions options, unsigned workers)
    : options_(options)
{
    for (TLevFileBatchItem& item : items) {
        jobs_.push_back(std::make_unique<TJob>());
        jobs_.back()->item = std::move(item);
        jobs_.back()->submitted = true;
    }
    start(workers);
}

void TLevFileBatch::start(unsigned workers)
{
    const std::size_t count = std::min<std::size_t>(threadsFor(workers), jobs_.size());
    lookAhead_ = 2 * std::max<std::size_t>(count, 1);
    workers_.start(static_cast<unsigned>(count), [this](unsigned) { work(); });
}

void TLevFileBatch::submit(std::size_t i, TLevFileBatchItem item)
{
    std::lock_guard lock(mutex_);
    TJob& job = *jobs_.at(i);
    if (job.submitted || job.resolved)
        throw std::logic_error("A slot of the batch takes one recording.");
    job.item = std::move(item);
    job.submitted = true;
    changed_.notify_all();
}

void TLevFileBatch::skip(std::size_t i)
{
    std::lock_guard lock(mutex_);
    TJob& job = *jobs_.at(i);
    if (job.submitted || job.resolved)
        throw std::logic_error("A slot of the batch takes one recording.");
    resolved(i);
}

void TLevFileBatch::resolved(std::size_t i)
{
    jobs_[i]->resolved = true;
    while (taken_ < jobs_.size() && jobs_[taken_]->resolved)
        ++taken_;
    changed_.notify_all();
}

TLevFileBatch::TJob* TLevFileBatch::nextToStart()
{
    const std::size_t end = std::min(jobs_.size(), taken_ + lookAhead_);
    for (std::size_t i = taken_; i < end; ++i) {
        TJob& job = *jobs_[i];
        if (job.submitted && !job.started)
            return &job;
    }
    return nullptr;
}

TLevFileBatch::~TLevFileBatch()
{
    cancelAll();
    workers_.join();
}

void TLevFileBatch::cancelAll()
{
    std::lock_guard lock(mutex_);
    workers_.requestStop();
    for (auto& job : jobs_)
        job->cancel.set(true);
    changed_.notify_all();
}

void TLevFileBatch::work()
{
    for (;;) {
        TJob* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return workers_.stopRequested() || taken_ >= jobs_.size() || nextToStart() != nullptr;
            });
            if (workers_.stopRequested() || taken_ >= jobs_.size())
                return;
            job = nextToStart();
            job->started = true;
        }
        run(*job);
        std::lock_guard lock(mutex_);
        job->done = true;
        changed_.notify_all();
    }
}

void TLevFileBatch::run(TJob& job)
{
    TMessageRecorder messages(job.result.messages);
    job.error = captureError([&] {
        TWAVReader reader;
        job.result.levFile =
            TLevFile::createFromWavFilename(job.item.fileName, job.item.meta ? &*job.item.meta : nullptr, reader,
                                            options_, job.cancel, &job.progress, messages);
        job.result.cancelled = job.cancel.isSet();
    });
}

const std::string& TLevFileBatch::fileName(std::size_t i) const { return jobs_.at(i)->item.fileName; }

TLevFileBatchResult TLevFileBatch::take(std::size_t i, TWrappedBool& cancel, IProgress* progress)
{
    TJob& job = *jobs_.at(i);
    std::unique_lock lock(mutex_);
    if (i != taken_ || !job.submitted)
        throw std::logic_error("Recordings of a batch are taken in order, once each.");
    if (workers_.empty() && !job.started) {
        // No thread could be started: the taking thread computes it.
        job.started = true;
        lock.unlock();
        if (cancel.isSet())
            job.cancel.set(true);
        run(job);
        lock.lock();
        job.done = true;
    }
    for (;;) {
        const bool done = job.done;
        lock.unlock();
        if (progress) {
            progress->setMaximum(job.progress.maximum());
            progress->setPosition(job.progress.position());
            if (const std::string text = job.progress.text(); !text.empty())
                progress->setStepText(text);
            progress->processMessages();
        }
        if (cancel.isSet())
            job.cancel.set(true);
        lock.lock();
        if (done || changed_.wait_for(lock, pollInterval, [&] { return job.done; }))
            if (job.done)
                break;
    }
    resolved(i);
    lock.unlock();
    if (job.error)
        std::rethrow_exception(job.error);
    job.result.cancelled = job.result.cancelled || job.cancel.isSet();
    return std::move(job.result);
}

} // namespace snv
