#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace snv::test {

// A named pipe: a reader that opens it without care waits for a writer that
// never comes.  Removed when the object goes.
class TempFifo {
public:
    explicit TempFifo(std::string path);
    ~TempFifo();
    TempFifo(const TempFifo&) = delete;
    TempFifo& operator=(const TempFifo&) = delete;

    const std::string& path() const { return path_; }
    // Lets a reader waiting in open go on (it then reads an empty file).
    void releaseReaders() const;

private:
    std::string path_;
};

// Runs f on its own thread; true when it returned within the limit.  When it
// did not, the FIFO's waiting readers are released so that the thread ends.
bool returnsPromptly(const TempFifo& fifo, const std::function<void()>& f,
                     std::chrono::seconds limit = std::chrono::seconds(5));

} // namespace snv::test
