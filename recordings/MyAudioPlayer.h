#pragma once

#include "recordings/AudioPlayer.h"
#include "recordings/MyAudio.h"

namespace snv {

// The frame's player on a TMyAudio, which the program owns.
class TMyAudioPlayer final : public IAudioPlayer {
public:
    explicit TMyAudioPlayer(TMyAudio& audio) : audio_(audio) {}

    bool isValid() const override { return audio_.isValid(); }
    bool isPlaying() const override { return audio_.isPlaying(); }
    bool looping() const override { return audio_.looping.load(); }
    void setLooping(bool looping) override { audio_.looping.store(looping); }

    void clearSamples() override;
    void load(std::vector<float> samples, double fs, const std::string& hydrophoneId, TDateTime startTime) override;
    void setEvents(TProgressEvent onStreamProgress, TFinishedEvent onFinished) override;

    bool start(std::string& errorMsg) override { return audio_.start(errorMsg); }
    void stop() override { audio_.stop(); }

private:
    TMyAudio& audio_;
};

} // namespace snv
