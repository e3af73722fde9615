#pragma once

#include "core/Parallel.h"
#include "core/Progress.h"
#include "core/WAVTypes.h"
#include "core/WrappedBool.h"
#include "recordings/LevFile.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace snv {

struct TLevFileBatchItem {
    std::string fileName;
    std::optional<TWAVMeta> meta;  // none: from the file name
};

// What one recording of a batch gave.
struct TLevFileBatchResult {
    std::unique_ptr<TLevFile> levFile;  // none when the computation refused the recording
    bool cancelled = false;             // then levFile holds the periods closed until the cancel
    std::vector<std::string> messages;  // what the computation would have shown, in order
};

// Computes the level files of several recordings at once, each on a worker
// thread with a reader of its own, exactly as TLevFile::createFromWavFilename
// computes it alone.  The batch has a slot per recording, in the order the
// user chose them; a slot is given its recording (submit) or passed over
// (skip), in any order, and the caller takes the results slot after slot.
// Workers start the submitted recordings lowest slot first, at most a few
// slots ahead of the one taken, so the results waiting stay few whatever
// the batch's length.
class TLevFileBatch {
public:
    // workers 0: one per processor.
    TLevFileBatch(std::size_t slots, TLevFileOptions options, unsigned workers = 0);
    // Every item submitted, each to its slot.
    TLevFileBatch(std::vector<TLevFileBatchItem> items, TLevFileOptions options, unsigned workers = 0);
    // Cancels the computations still under way and waits for the workers.
    ~TLevFileBatch();
    TLevFileBatch(const TLevFileBatch&) = delete;
    TLevFileBatch& operator=(const TLevFileBatch&) = delete;

    std::size_t size() const { return jobs_.size(); }
    // Gives slot i its recording; its computation may start at once.
    void submit(std::size_t i, TLevFileBatchItem item);
    // Slot i has no recording; it counts as taken.
    void skip(std::size_t i);
    const std::string& fileName(std::size_t i) const;
    unsigned workers() const { return workers_.size(); }

    // Waits for the recording of slot i, which must be submitted; the slots
    // before it must be taken or skipped.  Meanwhile, and at least once, its
    // progress goes to progress (maximum, position and the text "12.5% in
    // 30 s", as a computation alone shows it) and window messages are let
    // through; a cancel flag set by then cancels this recording only (and
    // marks its result cancelled even when the computation had ended).  Its
    // messages are not shown: they come back in the result.
    TLevFileBatchResult take(std::size_t i, TWrappedBool& cancel, IProgress* progress);

    // Cancels every computation under way or still to start.
    void cancelAll();

private:
    struct TJob;
    class TJobProgress;

    void start(unsigned workers);
    void work();
    void run(TJob& job);
    TJob* nextToStart();  // under mutex_
    void resolved(std::size_t i);  // under mutex_

    std::vector<std::unique_ptr<TJob>> jobs_;
    TLevFileOptions options_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t taken_ = 0;  // slots before this are taken or skipped
    std::size_t lookAhead_ = 2;
    TWorkerGroup workers_;
};

} // namespace snv
