#pragma once

#include "core/WrappedBool.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace snv {

// One long computation of a window at a time on a worker thread.  Starting
// a new one first cancels the running one and waits for its thread to end.
// Progress and the result reach the UI thread as queued calls; those of a
// job that a newer one (or cancelAndWait) has superseded are dropped, so only
// the latest request ever replaces what the window shows.
class TBackgroundJob : public QObject {
    Q_OBJECT
public:
    using TProgress = std::function<void(std::int64_t done, std::int64_t total)>;
    // Runs on the worker with the job's cancel flag and a progress reporter;
    // returns what the UI thread is to do with the result.
    using TWork = std::function<std::function<void()>(const TWrappedBool& cancel, const TProgress& progress)>;

    explicit TBackgroundJob(QObject* parent = nullptr);
    ~TBackgroundJob() override;

    // Called on the UI thread with the progress of the current job.
    TProgress onProgress;
    // Called on the UI thread when the current job's work threw.
    std::function<void(const std::string& message)> onFailed;
    // Runs on the worker before each job's work; lets a caller pace the work
    // (a test holds a job back with it).  It should return once cancel is set.
    std::function<void(const TWrappedBool& cancel)> beforeWork;

    void start(TWork work);
    // The result arrives on the UI thread and is handed to finished, unless a
    // newer job or cancelAndWait supersedes it first.
    template <class TResult>
    void start(std::function<TResult(const TWrappedBool& cancel, const TProgress& progress)> work,
               std::function<void(TResult& result)> finished);

    // Asks the running job to stop; its result still arrives (as its work
    // ended on seeing the flag).
    void cancel();
    // Stops the running job and waits for its thread; nothing of it arrives
    // afterwards.
    void cancelAndWait();
    // A job was started and its result has not arrived yet.
    bool running() const { return running_; }

private:
    void run(std::uint64_t generation, const TWrappedBool& cancel, const TWork& work);
    // Runs f on the UI thread later, unless the job of that generation has
    // been superseded by then.
    void deliver(std::uint64_t generation, std::function<void()> f, bool last);

    std::shared_ptr<TWrappedBool> cancel_;
    std::uint64_t generation_ = 0;
    bool running_ = false;
    std::thread worker_;
};

// Runs a job that can take long (writing a large export) on a thread of its
// own while the UI thread goes on handling window messages; returns when it
// has ended, throwing what it threw.  The caller disables what must not be
// used meanwhile.
void runJobOffUIThread(const std::function<void()>& job);

template <class TResult>
void TBackgroundJob::start(std::function<TResult(const TWrappedBool&, const TProgress&)> work,
                           std::function<void(TResult&)> finished)
{
    start([work = std::move(work), finished = std::move(finished)](const TWrappedBool& cancel,
                                                                   const TProgress& progress) {
        auto result = std::make_shared<TResult>(work(cancel, progress));
        return std::function<void()>([finished, result] {
            if (finished)
                finished(*result);
        });
    });
}

} // namespace snv
