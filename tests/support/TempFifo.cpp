#include "support/TempFifo.h"

#include <future>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snv::test {

TempFifo::TempFifo(std::string path) : path_(std::move(path))
{
    if (::mkfifo(path_.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed for " + path_);
}

TempFifo::~TempFifo() { ::unlink(path_.c_str()); }

void TempFifo::releaseReaders() const
{
    // Opening the write end wakes a reader blocked in open; it fails while
    // no reader has the FIFO open, so try until one has.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool returnsPromptly(const TempFifo& fifo, const std::function<void()>& f, std::chrono::seconds limit)
{
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(limit) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        fifo.releaseReaders();
    try {
        done.get();
    } catch (...) {
    }
    return false;
}

} // namespace snv::test
