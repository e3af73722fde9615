#include "core/Parallel.h"

#include <system_error>

namespace snv {

void TFirstError::record(std::size_t index, std::exception_ptr error)
{
    std::lock_guard lock(mutex_);
    if (error_ && index_ <= index)
        return;
    index_ = index;
    error_ = std::move(error);
    failed_.store(true, std::memory_order_release);
}

void TFirstError::rethrow() const
{
    std::lock_guard lock(mutex_);
    if (error_)
        std::rethrow_exception(error_);
}

TWorkerGroup::~TWorkerGroup() { join(); }

unsigned TWorkerGroup::start(unsigned count, std::function<void(unsigned)> loop)
{
    loop_ = std::move(loop);
    for (unsigned w = 0; w < count; ++w) {
        {
            std::lock_guard lock(mutex_);
            ++running_;
        }
        try {
            threads_.emplace_back([this, w]() noexcept {
                loop_(w);
                std::lock_guard lock(mutex_);
                if (--running_ == 0)
                    finished_.notify_all();
            });
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex_);
            --running_;
            break;
        }
    }
    return size();
}

void TWorkerGroup::stop(std::mutex& mutex, std::condition_variable& wake)
{
    {
        std::lock_guard lock(mutex);
        requestStop();
    }
    wake.notify_all();
    join();
}

void TWorkerGroup::join()
{
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
}

bool TWorkerGroup::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, timeout, [&] { return running_ == 0; });
}

namespace parallel_detail {

bool TRun::take(std::size_t& index)
{
    if (stopped_.load(std::memory_order_relaxed))
        return false;
    if (isCancelled(options_.cancel)) {
        stopEarly();
        return false;
    }
    index = next_.fetch_add(1, std::memory_order_relaxed);
    return index < count_;
}

void TRun::finished(bool complete)
{
    if (complete)
        completed_.fetch_add(1, std::memory_order_relaxed);
    else
        stopEarly();
}

void TRun::failed(std::size_t index, std::exception_ptr error)
{
    error_.record(index, std::move(error));
    stopEarly();
}

void TRun::stopEarly()
{
    stopped_.store(true, std::memory_order_relaxed);
    if (options_.stop)
        options_.stop->set();
}

void TRun::execute(unsigned workers, const std::function<void(unsigned)>& loop)
{
    if (workers == 0)
        return;
    TWorkerGroup group;
    if (options_.progress) {
        if (group.start(workers, loop) == 0)
            loop(0);
        if (auto error = captureError([&] { watch(group); })) {
            stopEarly();
            group.join();
            std::rethrow_exception(error);
        }
    } else {
        if (workers > 1)
            group.start(workers - 1, [&loop](unsigned w) { loop(w + 1); });
        loop(0);
    }
    group.join();
}

void TRun::watch(TWorkerGroup& group)
{
    while (!group.waitFor(options_.progressInterval)) {
        options_.progress();
        if (isCancelled(options_.cancel))
            stopEarly();
    }
}

bool TRun::complete() const
{
    error_.rethrow();
    return completed_.load(std::memory_order_relaxed) == count_;
}

} // namespace parallel_detail

} // namespace snv
