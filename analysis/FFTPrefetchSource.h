#pragma once

#include "analysis/FFTSampleSource.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace snv {

// Reads another source ahead on a thread of its own, a few blocks at a
// time, so reading the recordings and removing their DC offset run beside
// the transforms.  A read failure on that thread is thrown by readNext.
class TFFTPrefetchSource final : public IFFTSampleSource {
public:
    explicit TFFTPrefetchSource(std::unique_ptr<IFFTSampleSource> source);
    ~TFFTPrefetchSource() override;

    std::int64_t length() const override { return length_; }
    void readNext(std::span<float> out) override;

private:
    static constexpr std::size_t blockSamples = 1 << 16;
    static constexpr std::size_t blocksAhead = 4;

    void readAhead(std::stop_token stop);
    void readBlocks(std::stop_token stop);

    std::unique_ptr<IFFTSampleSource> source_;
    std::int64_t length_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::vector<float>> ready_;
    std::vector<std::vector<float>> spare_;
    std::exception_ptr failure_;
    bool finished_ = false; // every sample read, or the reading failed
    std::vector<float> current_;
    std::size_t used_ = 0; // samples of current_ handed out
    std::jthread reader_;  // last: stopped and joined first
};

} // namespace snv
