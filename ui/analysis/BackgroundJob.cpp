/*
 * Runs one job at a time on a worker thread and hands its progress and outcome to this object's
 * thread as queued calls. Each job carries the generation that was current when it started. Both
 * cancelAndWait and a job's final delivery bump the generation, so anything older still in the
 * queue is dropped when it arrives. Anything thrown by beforeWork or the work becomes a call to
 * onFailed. runJobOffUIThread instead blocks in a local event loop until its job ends.
 */
#include "ui/analysis/BackgroundJob.h"

#include <QEventLoop>
#include <QMetaObject>

#include <exception>

namespace snv {

TBackgroundJob::TBackgroundJob(QObject* parent) : QObject(parent) {}

TBackgroundJob::~TBackgroundJob()
{
    cancelAndWait();
}

void TBackgroundJob::start(TWork work)
{
    // Bumps the generation before it is captured below. A job started at 0 and then replaced
    // leaves the new one running as 1, so the old job's queued calls, tagged 0, are dropped.
    cancelAndWait();
    // A fresh flag for each job; the worker keeps its own shared copy, so replacing cancel_ never
    // takes the flag away from it.
    cancel_ = std::make_shared<TWrappedBool>();
    running_ = true;
    worker_ = std::thread(
        [this, generation = generation_, cancel = cancel_, work = std::move(work)] { run(generation, *cancel, work); });
}

void TBackgroundJob::cancel()
{
    if (cancel_)
        cancel_->set();
}

void TBackgroundJob::cancelAndWait()
{
    cancel();
    if (worker_.joinable())
        worker_.join();
    ++generation_; // whatever it queued is stale now
    running_ = false;
}

void TBackgroundJob::run(std::uint64_t generation, const TWrappedBool& cancel, const TWork& work)
{
    const TProgress progress = [this, generation](std::int64_t done, std::int64_t total) {
        deliver(
            generation,
            [this, done, total] {
                if (onProgress)
                    onProgress(done, total);
            },
            false);
    };
    std::function<void()> finished;
    try {
        if (beforeWork)
            beforeWork(cancel);
        finished = work(cancel, progress);
    } catch (const std::exception& e) {
        finished = [this, message = std::string(e.what())] {
            if (onFailed)
                onFailed(message);
        };
    } catch (...) {
        finished = [this] {
            if (onFailed)
                onFailed("The calculation failed.");
        };
    }
    deliver(generation, std::move(finished), true);
}

void TBackgroundJob::deliver(std::uint64_t generation, std::function<void()> f, bool last)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, last, f = std::move(f)] {
            if (generation != generation_)
                return;
            if (last) {
                if (worker_.joinable())
                    worker_.join(); // it has finished: this call is its last act
                ++generation_;
                running_ = false;
            }
            if (f)
                f();
        },
        Qt::QueuedConnection);
}

void runJobOffUIThread(const std::function<void()>& job)
{
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so a quit posted before exec starts still ends the loop once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace snv
