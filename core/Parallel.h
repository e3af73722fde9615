#pragma once

// How the engine runs work on several threads.  Two shapes:
//
// - parallelFor / parallelMap: a known number of independent items, each run
//   once on one of a few threads.  The calling thread either takes items
//   itself or, when it has a progress callback, only watches: it calls the
//   callback every few milliseconds (so a window stays live) until the
//   workers are done.
// - TWorkerGroup: threads that live as long as a pipeline and take the work
//   it hands out again and again (the FFT frames, the DC blocker's blocks,
//   the recordings of a batch).  The pipeline keeps its work and its lock;
//   the group starts, stops and joins the threads.
//
// Both catch the exception of a unit of work where it ran (captureError) and
// hand it to the thread that takes the unit's result: parallelFor rethrows
// the one of the lowest item index once every worker has stopped, the
// pipelines rethrow a unit's exception when its result is taken, in order.
// Neither tells the caller how many threads a system short of threads
// actually gave: the threads that could be started do the work.

#include "core/ThreadCount.h"
#include "core/WrappedBool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace snv {

// Runs work and hands back what it threw, null when it returned.
template <class Work>
std::exception_ptr captureError(Work&& work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The exception of the lowest-numbered unit of work among those that threw;
// threads may record at once.
class TFirstError {
public:
    void record(std::size_t index, std::exception_ptr error);
    bool any() const { return failed_.load(std::memory_order_acquire); }
    // Throws the kept exception, if any.
    void rethrow() const;

private:
    mutable std::mutex mutex_;
    std::size_t index_ = std::numeric_limits<std::size_t>::max();
    std::exception_ptr error_;
    std::atomic<bool> failed_{false};
};

// Threads that each run a loop until it returns.  A loop that waits for
// work on its owner's condition variable reads stopRequested() under the
// owner's lock; stop() sets it under that lock, wakes the loops and joins
// them.  A loop catches the exceptions of its work itself (captureError): an
// exception escaping a loop ends the program.
class TWorkerGroup {
public:
    TWorkerGroup() = default;
    // Joins the threads: their loops must return by themselves or have been
    // told to stop.
    ~TWorkerGroup();
    TWorkerGroup(const TWorkerGroup&) = delete;
    TWorkerGroup& operator=(const TWorkerGroup&) = delete;

    // Starts count threads, thread w running loop(w), in a group that has
    // none running; fewer when the system gives no more.  Returns how many
    // started.
    unsigned start(unsigned count, std::function<void(unsigned)> loop);
    unsigned size() const { return static_cast<unsigned>(threads_.size()); }
    bool empty() const { return threads_.empty(); }

    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
    // Sets the stop flag; call it under the lock the loops wait with, then
    // wake them.
    void requestStop() { stop_.store(true, std::memory_order_release); }
    // requestStop under mutex, wakes every loop waiting on wake, and waits
    // for every loop to return.
    void stop(std::mutex& mutex, std::condition_variable& wake);
    // Waits for every loop to return.
    void join();
    // Waits at most timeout for every loop to return; whether they have.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    std::function<void(unsigned)> loop_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable finished_;
    unsigned running_ = 0;
    std::vector<std::thread> threads_;
};

// How parallelFor runs its items.
struct TParallelOptions {
    // Read before each item and, while the calling thread watches, at every
    // progress call: once set, no further item starts.
    const TWrappedBool* cancel = nullptr;
    // Set when the run stops early (cancel, an item that threw or returned
    // false), so that long items that read it can stop on the way.
    TWrappedBool* stop = nullptr;
    // When given, the calling thread takes no item: it calls progress every
    // progressInterval until the workers are done.
    std::function<void()> progress;
    std::chrono::milliseconds progressInterval{40};
};

// The workers parallelFor runs for count items when asked for workers
// (0: one per processor); worker indices lie below it.
inline unsigned parallelWorkers(std::size_t count, unsigned workers)
{
    return static_cast<unsigned>(std::min<std::size_t>(threadsFor(workers), count));
}

namespace parallel_detail {

// The shared state of one parallelFor.
class TRun {
public:
    TRun(std::size_t count, const TParallelOptions& options) : count_(count), options_(options) {}

    // The next item to run; false when none is left or the run stops.
    bool take(std::size_t& index);
    void finished(bool complete);
    void failed(std::size_t index, std::exception_ptr error);
    // Runs loop(w) on the workers, the calling thread taking part or watching.
    void execute(unsigned workers, const std::function<void(unsigned)>& loop);
    // Rethrows the first error; whether every item ran to its end.
    bool complete() const;

private:
    void stopEarly();
    void watch(TWorkerGroup& group);

    std::size_t count_;
    const TParallelOptions& options_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> completed_{0};
    std::atomic<bool> stopped_{false};
    TFirstError error_;
};

template <class Body>
bool invokeItem(Body& body, std::size_t index, unsigned worker)
{
    if constexpr (std::is_invocable_v<Body&, std::size_t, unsigned>) {
        if constexpr (std::is_same_v<std::invoke_result_t<Body&, std::size_t, unsigned>, bool>)
            return body(index, worker);
        else {
            body(index, worker);
            return true;
        }
    } else if constexpr (std::is_same_v<std::invoke_result_t<Body&, std::size_t>, bool>) {
        return body(index);
    } else {
        body(index);
        return true;
    }
}

} // namespace parallel_detail

// body(i), or body(i, worker), for i = 0 .. count - 1 on up to
// parallelWorkers(count, workers) threads, items taken in increasing order.
// A body that returns false stops the run: no further item starts.  When
// items throw, the exception of the lowest index is rethrown once every
// worker has stopped.  Returns whether every item ran and none returned
// false.
template <class Body>
bool parallelFor(std::size_t count, unsigned workers, Body&& body, const TParallelOptions& options = {})
{
    parallel_detail::TRun run(count, options);
    run.execute(parallelWorkers(count, workers), [&](unsigned worker) {
        std::size_t i = 0;
        while (run.take(i)) {
            bool complete = true;
            if (auto error = captureError([&] { complete = parallel_detail::invokeItem(body, i, worker); }))
                run.failed(i, std::move(error));
            else
                run.finished(complete);
        }
    });
    return run.complete();
}

// f(i) for i = 0 .. n - 1 on up to maxWorkers threads (the calling thread
// among them unless it watches), at most one per processor; the results in
// index order.  When calls throw, the exception of the lowest index is
// rethrown after all threads have finished.  For independent, coarse pieces
// of work such as the arrays of a level file.
template <class R, class F>
std::vector<R> parallelMap(std::size_t n, unsigned maxWorkers, F f, const TParallelOptions& options = {})
{
    std::vector<R> results(n);
    const unsigned workers = std::max(1u, std::min({maxWorkers, processorCount(),
                                                    static_cast<unsigned>(std::min<std::size_t>(n, processorCount()))}));
    parallelFor(n, workers, [&](std::size_t i) { results[i] = f(i); }, options);
    return results;
}

} // namespace snv
