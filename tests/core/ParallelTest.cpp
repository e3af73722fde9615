#include "core/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace snv;

namespace {

// What the items of a run saw.
struct TItemLog {
    explicit TItemLog(std::size_t count) : runs(count) {}

    void ran(std::size_t i)
    {
        runs[i].fetch_add(1);
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    }
    std::size_t total() const
    {
        std::size_t n = 0;
        for (const auto& r : runs)
            n += static_cast<std::size_t>(r.load());
        return n;
    }
    // The items that ran, each once, are 0 .. k - 1: items start in order.
    std::size_t prefixRun() const
    {
        std::size_t k = 0;
        while (k < runs.size() && runs[k].load() == 1)
            ++k;
        for (std::size_t i = k; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].load(), 0) << "item " << i << " ran after item " << k << " did not";
        return k;
    }

    std::vector<std::atomic<int>> runs;
    std::mutex mutex;
    std::set<std::thread::id> threads;
};

} // namespace

TEST(ParallelFor, RunsEveryItemOnceOnAtMostTheWorkersAsked)
{
    struct Case {
        std::size_t count;
        unsigned workers;
    };
    // No item, a single one, more workers than items, many items, every core.
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{3, 8}, Case{1000, 3}, Case{1000, 1}, Case{5000, 0}}) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", workers " + std::to_string(c.workers));
        TItemLog log(c.count);
        const unsigned expectedWorkers = parallelWorkers(c.count, c.workers);
        EXPECT_EQ(expectedWorkers, std::min<std::size_t>(c.count, c.workers == 0 ? processorCount() : c.workers));
        std::vector<std::unique_ptr<std::atomic<int>>> busy;
        for (unsigned w = 0; w < expectedWorkers; ++w)
            busy.push_back(std::make_unique<std::atomic<int>>(0));
        std::atomic<int> sharedWorker{0};
        std::atomic<int> badWorker{0};
        const bool complete = parallelFor(c.count, c.workers, [&](std::size_t i, unsigned worker) {
            if (worker >= expectedWorkers) {
                ++badWorker;
                return;
            }
            // A worker's index belongs to one thread at a time: its scratch is its own.
            if (busy[worker]->fetch_add(1) != 0)
                ++sharedWorker;
            log.ran(i);
            busy[worker]->fetch_sub(1);
        });
        EXPECT_TRUE(complete);
        EXPECT_EQ(badWorker.load(), 0);
        EXPECT_EQ(sharedWorker.load(), 0);
        EXPECT_EQ(log.prefixRun(), c.count);
        EXPECT_EQ(log.total(), c.count);
        EXPECT_LE(log.threads.size(), std::max(expectedWorkers, 1u));
        if (c.workers == 1 && c.count > 0) {
            // One worker is the calling thread itself.
            ASSERT_EQ(log.threads.size(), 1u);
            EXPECT_EQ(*log.threads.begin(), std::this_thread::get_id());
        }
    }
}

TEST(ParallelFor, NoItemsRunNothingAndAreComplete)
{
    TWrappedBool cancel;
    cancel.set();
    int calls = 0;
    int progressCalls = 0;
    TParallelOptions options;
    options.cancel = &cancel;
    options.progress = [&] { ++progressCalls; };
    options.progressInterval = std::chrono::milliseconds(1);
    EXPECT_TRUE(parallelFor(0, 4, [&](std::size_t) { ++calls; }, options));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(progressCalls, 0);
    EXPECT_TRUE(parallelMap<int>(0, 4, [](std::size_t) { return 1; }).empty());
}

TEST(ParallelFor, CancelStopsItemsFromStarting)
{
    constexpr std::size_t count = 20000;
    for (const unsigned workers : {1u, 2u, 4u}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        {
            // Cancelled before the run: nothing starts.
            TWrappedBool cancel;
            cancel.set();
            TParallelOptions options;
            options.cancel = &cancel;
            TWrappedBool stop;
            options.stop = &stop;
            TItemLog log(count);
            EXPECT_FALSE(parallelFor(count, workers, [&](std::size_t i) { log.ran(i); }, options));
            EXPECT_EQ(log.total(), 0u);
            EXPECT_TRUE(stop.isSet());
        }
        {
            // Cancelled by item 100: at most one further item per worker starts.
            TWrappedBool cancel;
            TParallelOptions options;
            options.cancel = &cancel;
            TItemLog log(count);
            const bool complete = parallelFor(
                count, workers,
                [&](std::size_t i) {
                    log.ran(i);
                    if (i == 100)
                        cancel.set();
                },
                options);
            EXPECT_FALSE(complete);
            const std::size_t ran = log.prefixRun();
            EXPECT_GE(ran, 101u);
            EXPECT_LE(ran, 101u + workers);
        }
    }
}

TEST(ParallelFor, AnItemReturningFalseStopsTheRun)
{
    TWrappedBool stop;
    TParallelOptions options;
    options.stop = &stop;
    TItemLog log(10000);
    const bool complete = parallelFor(
        log.runs.size(), 3,
        [&](std::size_t i) {
            log.ran(i);
            return i != 50;
        },
        options);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(stop.isSet());
    EXPECT_LE(log.prefixRun(), 51u + 3u);
    // Items that all return true make a complete run and leave stop alone.
    TWrappedBool untouched;
    options.stop = &untouched;
    EXPECT_TRUE(parallelFor(100, 3, [](std::size_t) { return true; }, options));
    EXPECT_FALSE(untouched.isSet());
}

TEST(ParallelFor, RethrowsTheLowestItemsExceptionAfterEveryWorkerStopped)
{
    for (const unsigned workers : {1u, 2u, 3u, 8u}) {
        for (int repeat = 0; repeat < 20; ++repeat) {
            SCOPED_TRACE("workers " + std::to_string(workers));
            std::atomic<int> running{0};
            std::string caught;
            try {
                parallelFor(400, workers, [&](std::size_t i) {
                    ++running;
                    // Later items throw sooner, so the first to throw is seldom the lowest.
                    std::this_thread::sleep_for(std::chrono::microseconds(i == 37 ? 300 : 0));
                    --running;
                    if (i == 37 || i == 38 || i == 90)
                        throw std::runtime_error("item " + std::to_string(i));
                });
            } catch (const std::runtime_error& e) {
                caught = e.what();
                EXPECT_EQ(running.load(), 0);
            }
            EXPECT_EQ(caught, "item 37");
        }
    }
}

TEST(ParallelFor, AWatchingCallerReportsProgressAndCancelsLongItems)
{
    TWrappedBool cancel;
    TWrappedBool stop;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onCaller{0};
    std::atomic<int> itemsStarted{0};
    int progressCalls = 0;
    bool progressOnCaller = true;
    TParallelOptions options;
    options.cancel = &cancel;
    options.stop = &stop;
    options.progressInterval = std::chrono::milliseconds(2);
    options.progress = [&] {
        progressOnCaller = progressOnCaller && std::this_thread::get_id() == caller;
        if (++progressCalls == 3)
            cancel.set();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const bool complete = parallelFor(
        100, 2,
        [&](std::size_t) {
            ++itemsStarted;
            if (std::this_thread::get_id() == caller)
                ++onCaller;
            // A long item that looks at the stop flag on the way.
            while (!stop.isSet() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return !stop.isSet();
        },
        options);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(stop.isSet());
    EXPECT_GE(progressCalls, 3);
    EXPECT_TRUE(progressOnCaller);
    EXPECT_EQ(onCaller.load(), 0);
    // Each of the two workers had at most its first item under way when the run stopped.
    EXPECT_LE(itemsStarted.load(), 2);
}

TEST(ParallelFor, AWatchingCallerWaitsForEveryItem)
{
    std::atomic<int> onCaller{0};
    TItemLog log(64);
    const std::thread::id caller = std::this_thread::get_id();
    TParallelOptions options;
    options.progressInterval = std::chrono::milliseconds(1);
    options.progress = [] {};
    // One worker: a thread of its own, the calling thread only watching.
    EXPECT_TRUE(parallelFor(
        log.runs.size(), 1,
        [&](std::size_t i) {
            if (std::this_thread::get_id() == caller)
                ++onCaller;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            log.ran(i);
        },
        options));
    EXPECT_EQ(onCaller.load(), 0);
    EXPECT_EQ(log.prefixRun(), log.runs.size());
    EXPECT_EQ(log.threads.size(), 1u);
}

TEST(ParallelMap, ResultsInIndexOrderAndTheLowestException)
{
    for (const unsigned workers : {0u, 1u, 4u, 64u}) {
        const auto squares = parallelMap<std::size_t>(1000, workers, [](std::size_t i) { return i * i; });
        ASSERT_EQ(squares.size(), 1000u);
        for (std::size_t i = 0; i < squares.size(); ++i)
            ASSERT_EQ(squares[i], i * i) << "workers " << workers;
        try {
            parallelMap<int>(200, workers, [](std::size_t i) -> int {
                if (i % 50 == 49)
                    throw std::runtime_error(std::to_string(i));
                return 0;
            });
            ADD_FAILURE() << "no exception with workers " << workers;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "49");
        }
    }
}

TEST(FirstError, KeepsTheLowestIndex)
{
    TFirstError first;
    EXPECT_FALSE(first.any());
    EXPECT_NO_THROW(first.rethrow());
    for (const std::size_t index : {7u, 3u, 9u, 3u, 5u})
        first.record(index, std::make_exception_ptr(std::runtime_error(std::to_string(index))));
    EXPECT_TRUE(first.any());
    try {
        first.rethrow();
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        // The first exception recorded for the lowest index.
        EXPECT_STREQ(e.what(), "3");
    }
    EXPECT_EQ(captureError([] {}), nullptr);
    EXPECT_NE(captureError([] { throw 1; }), nullptr);
}

TEST(WorkerGroup, LoopsWaitForWorkUntilStopped)
{
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<int> queue;
    std::vector<int> done;
    std::set<unsigned> indices;
    TWorkerGroup group;
    ASSERT_EQ(group.start(3,
                          [&](unsigned w) {
                              std::unique_lock lock(mutex);
                              indices.insert(w);
                              for (;;) {
                                  wake.wait(lock, [&] { return group.stopRequested() || !queue.empty(); });
                                  if (group.stopRequested())
                                      return;
                                  done.push_back(queue.back() * 2);
                                  queue.pop_back();
                                  wake.notify_all();
                              }
                          }),
              3u);
    EXPECT_EQ(group.size(), 3u);
    for (int i = 1; i <= 50; ++i) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(i);
        }
        wake.notify_one();
    }
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(wake.wait_for(lock, std::chrono::seconds(30), [&] { return done.size() == 50; }));
    }
    EXPECT_FALSE(group.waitFor(std::chrono::milliseconds(1)));
    group.stop(mutex, wake);
    EXPECT_TRUE(group.empty());
    EXPECT_TRUE(group.waitFor(std::chrono::milliseconds(0)));
    EXPECT_EQ(indices, (std::set<unsigned>{0, 1, 2}));
    long sum = 0;
    for (int d : done)
        sum += d;
    EXPECT_EQ(sum, 50 * 51);
}

TEST(WorkerGroup, LoopsThatEndByThemselvesAreWaitedFor)
{
    std::atomic<int> ran{0};
    TWorkerGroup group;
    group.start(4, [&](unsigned) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++ran;
    });
    while (!group.waitFor(std::chrono::milliseconds(1))) {
    }
    EXPECT_EQ(ran.load(), 4);
    group.join();
    EXPECT_TRUE(group.empty());
}
