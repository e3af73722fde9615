#pragma once

#include "core/Medium.h"
#include "core/Parallel.h"
#include "recordings/LevFile.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace snv {

// Reads level files side by side and hands them over in the order given.
// A few worker threads live for the whole batch, each keeping its buffer
// from file to file, so that many small files cost neither a thread nor
// fresh memory each; at most a few files wait read ahead of the one taken.
// Where no thread could be started, the taking thread reads each file.
class TLevFileReader {
public:
    // workers 0: one per processor.
    TLevFileReader(std::vector<std::string> files, TMedium medium, unsigned workers = 0);
    // Stops the workers once their files are read; files not taken are
    // dropped.
    ~TLevFileReader();
    TLevFileReader(const TLevFileReader&) = delete;
    TLevFileReader& operator=(const TLevFileReader&) = delete;

    std::size_t size() const { return slots_.size(); }
    unsigned workers() const { return workers_.size(); }

    // The next file in order, as TLevFile::readXML gives it; none after the
    // last.  While it is read, whileWaiting (when given) is called every few
    // milliseconds, so a window stays live.  An error that the reading
    // threw (such as running out of memory) is thrown here.
    std::optional<TLevFileRead> next(const std::function<void()>& whileWaiting = {});

private:
    struct TSlot {
        std::optional<TLevFileRead> read;
        std::exception_ptr error;
        bool done = false;
    };

    void work();
    // Reads file i into its slot, under no lock.
    void read(std::size_t i, TLevFileReadBuffers& buffers);

    std::vector<std::string> files_;
    TMedium medium_;
    std::vector<TSlot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t started_ = 0; // slots before this are started
    std::size_t taken_ = 0;   // slots before this are taken
    std::size_t lookAhead_ = 2;
    TLevFileReadBuffers takerBuffers_; // for the taking thread, when it reads
    TWorkerGroup workers_;
};

} // namespace snv
