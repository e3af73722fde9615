/*
 * Converts frame powers to levels in two alternating batches of batchFrames rows: the caller fills
 * one through beginFrame and endFrame while the released other is converted by the helper threads
 * and by the caller itself. The mutex guards each batch's flag and row counters; rows are
 * converted outside it, each by the one thread that took it.
 */
#include "analysis/FFTLevelWriter.h"

#include <cmath>
#include <limits>

namespace snv {

namespace {

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();

} // namespace

void powersToLevels(std::span<const double> powers, double c, std::span<float> out)
{
    for (std::size_t k = 0; k < powers.size(); ++k) {
        const double p = powers[k];
        // The test p > 0 is false for NaN as well, so both NaN and non-positive powers give NaN.
        out[k] = p > 0 ? static_cast<float>(10.0 * std::log10(p) + c) : nanF;
    }
}

TFFTLevelWriter::TFFTLevelWriter(TFFTLevelMatrix& levels, double calibrationFactor, unsigned helpers)
    : levels_(levels), c_(calibrationFactor), lines_(static_cast<std::size_t>(levels.lines()))
{
    for (Batch& b : batches_) {
        b.powers.resize(batchFrames * lines_);
        b.hasLevels.resize(batchFrames);
    }
    for (unsigned t = 0; t < helpers; ++t)
        helpers_.emplace_back([this](std::stop_token stop) { helperLoop(stop); });
}

TFFTLevelWriter::~TFFTLevelWriter()
{
    for (auto& h : helpers_)
        h.request_stop();
    // jthread's stop wakes the helpers' waits; they are joined as helpers_ goes.
}

std::span<double> TFFTLevelWriter::beginFrame()
{
    Batch& b = batches_[filling_];
    return {b.powers.data() + static_cast<std::size_t>(b.frames) * lines_, lines_};
}

void TFFTLevelWriter::endFrame(bool hasLevels)
{
    Batch& b = batches_[filling_];
    // Row r of the batch goes to matrix frame firstFrame + r.
    if (b.frames == 0)
        b.firstFrame = nextFrame_;
    b.hasLevels[static_cast<std::size_t>(b.frames++)] = hasLevels ? 1 : 0;
    ++nextFrame_;
    if (b.frames < batchFrames)
        return;
    release(b);
    filling_ = 1 - filling_;
    // Before the other batch is refilled its earlier rows must all be converted, else a helper
    // could still be reading powers the caller overwrites.
    waitUntilConverted(batches_[filling_]);
}

void TFFTLevelWriter::finish()
{
    // A partial last batch is released here.
    if (batches_[filling_].frames > 0)
        release(batches_[filling_]);
    waitUntilConverted(batches_[0]);
    waitUntilConverted(batches_[1]);
}

void TFFTLevelWriter::release(Batch& b)
{
    {
        std::lock_guard lock(mutex_);
        b.released = true;
    }
    work_.notify_all();
}

// Helps with the batch, waits for the helpers' last rows, and empties it.
void TFFTLevelWriter::waitUntilConverted(Batch& b)
{
    std::unique_lock lock(mutex_);
    if (!b.released)
        return;
    convertRows(b, lock);
    // Taken rows are not yet written: only rowsDone reaching frames shows the helpers are through.
    done_.wait(lock, [&] { return b.rowsDone == b.frames; });
    b.released = false;
    b.frames = b.nextRow = b.rowsDone = 0;
}

void TFFTLevelWriter::convertRows(Batch& b, std::unique_lock<std::mutex>& lock)
{
    while (b.released && b.nextRow < b.frames) {
        const int r = b.nextRow++;
        // Unlocked while converting so that helpers take the following rows meanwhile.
        lock.unlock();
        convert(b, r);
        lock.lock();
        if (++b.rowsDone == b.frames)
            done_.notify_all();
    }
}

void TFFTLevelWriter::convert(const Batch& b, int r)
{
    std::span<float> out = levels_.frame(b.firstFrame + r);
    if (!b.hasLevels[static_cast<std::size_t>(r)] || std::isnan(c_)) {
        std::fill(out.begin(), out.end(), nanF);
        return;
    }
    powersToLevels({b.powers.data() + static_cast<std::size_t>(r) * lines_, lines_}, c_, out);
}

bool TFFTLevelWriter::hasWork() const
{
    for (const Batch& b : batches_)
        if (b.released && b.nextRow < b.frames)
            return true;
    return false;
}

void TFFTLevelWriter::helperLoop(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    // The stop-aware wait returns false once stop is requested, which ends the helper.
    while (work_.wait(lock, stop, [&] { return hasWork(); })) {
        for (Batch& b : batches_)
            convertRows(b, lock);
    }
}

} // namespace snv
