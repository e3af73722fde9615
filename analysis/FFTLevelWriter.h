#pragma once

#include "analysis/FFTResultSet.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace snv {

// 10 log10(p) + c for each power p, into out as floats; NaN where p <= 0 or
// p is NaN.
void powersToLevels(std::span<const double> powers, double c, std::span<float> out);

// Turns the line powers of successive frames into the levels of a matrix on
// helper threads while the caller goes on transforming.  For each frame in
// order the caller fills the span beginFrame() hands out and calls
// endFrame(); full batches of frames are converted in the background, and
// finish() waits until every frame is in the matrix.
class TFFTLevelWriter {
public:
    // helpers: threads beside the caller's (0: the caller converts).
    TFFTLevelWriter(TFFTLevelMatrix& levels, double calibrationFactor, unsigned helpers);
    ~TFFTLevelWriter();
    TFFTLevelWriter(const TFFTLevelWriter&) = delete;
    TFFTLevelWriter& operator=(const TFFTLevelWriter&) = delete;

    std::span<double> beginFrame();
    // hasLevels false: the frame's row becomes NaN whatever the powers.
    void endFrame(bool hasLevels);
    void finish();

private:
    static constexpr int batchFrames = 32;
    struct Batch {
        std::vector<double> powers;
        std::vector<char> hasLevels;
        std::int64_t firstFrame = 0;
        int frames = 0;     // rows filled
        bool released = false;
        int nextRow = 0;    // next row a converter takes
        int rowsDone = 0;
    };

    void release(Batch& b);
    void waitUntilConverted(Batch& b);
    void convertRows(Batch& b, std::unique_lock<std::mutex>& lock);
    void convert(const Batch& b, int r);
    bool hasWork() const;
    void helperLoop(std::stop_token stop);

    TFFTLevelMatrix& levels_;
    double c_;
    std::size_t lines_;
    Batch batches_[2];
    int filling_ = 0;
    std::int64_t nextFrame_ = 0;
    std::mutex mutex_;
    std::condition_variable_any work_;
    std::condition_variable_any done_;
    std::vector<std::jthread> helpers_; // last: stopped and joined first
};

} // namespace snv
