/*
 * Runs a job on its own thread while a local event loop keeps the UI thread handling events, then
 * rethrows on the caller's thread whatever the job threw.
 */
#include "ui/analysis/FFTBackgroundJob.h"

#include <QEventLoop>
#include <QMetaObject>

#include <exception>
#include <thread>

namespace snv {

void runFFTJobOffUIThread(const std::function<void()>& job)
{
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so quit runs inside loop.exec even when the job ends before the loop has
        // started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace snv
