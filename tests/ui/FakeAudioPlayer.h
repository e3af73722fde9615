#pragma once

#include "recordings/AudioPlayer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace snv::test {

// A player without a sound card: remembers what it was given, and lets a
// test raise the stream's events (from any thread) as the audio library would.
class FakeAudioPlayer final : public IAudioPlayer {
public:
    bool isValid() const override { return valid; }
    bool isPlaying() const override { return playing.load(); }
    bool looping() const override { return looping_.load(); }
    void setLooping(bool value) override { looping_.store(value); }

    void clearSamples() override
    {
        samples.clear();
        hydrophoneId.clear();
    }
    void load(std::vector<float> s, double rate, const std::string& id, TDateTime start) override
    {
        samples = std::move(s);
        fs = rate;
        hydrophoneId = id;
        startTime = start;
    }
    void setEvents(TProgressEvent progress, TFinishedEvent finished) override
    {
        std::lock_guard lock(mutex_);
        onProgress_ = std::move(progress);
        onFinished_ = std::move(finished);
    }
    bool start(std::string& errorMsg) override
    {
        ++starts;
        errorMsg = startError;
        if (!startError.empty())
            return false;
        playing.store(true);
        return true;
    }
    void stop() override
    {
        std::lock_guard lock(mutex_);
        ++stops;
        playing.store(false);
    }

    // The stream's progress after a buffer; nothing once stopped.
    void progress(TDateTime headTime, double levelDb)
    {
        std::lock_guard lock(mutex_);
        if (playing.load() && onProgress_)
            onProgress_(0, static_cast<std::int64_t>(samples.size()), startTime, headTime, levelDb);
    }
    // The stream ends by itself.
    void finish()
    {
        std::lock_guard lock(mutex_);
        if (!playing.exchange(false))
            return;
        if (onFinished_)
            onFinished_();
    }
    bool hasEvents()
    {
        std::lock_guard lock(mutex_);
        return onProgress_ || onFinished_;
    }

    bool valid = true;
    std::string startError; // start fails with it when set
    std::atomic<bool> playing{false};
    std::vector<float> samples;
    double fs = -1;
    std::string hydrophoneId;
    TDateTime startTime = 0;
    int starts = 0;
    int stops = 0;

private:
    std::atomic<bool> looping_{false};
    std::mutex mutex_;
    TProgressEvent onProgress_;
    TFinishedEvent onFinished_;
};

} // namespace snv::test
