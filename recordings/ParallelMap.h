#pragma once

#include "core/ThreadCount.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace snv {

// f(i) for i = 0 .. n - 1 on up to maxWorkers threads (the calling thread
// among them); the results in index order.  When calls throw, the exception
// of the lowest index is rethrown after all threads have finished.  For
// independent, coarse pieces of work such as the arrays of a level file.
template <class R, class F>
std::vector<R> parallelMap(std::size_t n, unsigned maxWorkers, F f)
{
    std::vector<R> results(n);
    std::vector<std::exception_ptr> errors(n);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < n; i = next++) {
            try {
                results[i] = f(i);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    const auto workers = static_cast<std::size_t>(std::min({maxWorkers, processorCount(), static_cast<unsigned>(std::max<std::size_t>(n, 1))}));
    {
        std::vector<std::jthread> helpers;
        for (std::size_t w = 1; w < workers; ++w)
            helpers.emplace_back(work);
        work();
    }
    for (const auto& e : errors)
        if (e)
            std::rethrow_exception(e);
    return results;
}

} // namespace snv
