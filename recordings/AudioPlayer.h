#pragma once

#include "core/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snv {

// What the project frame needs of an audio player: load one recorder's
// samples, start and stop them, play once or in a loop, and hear about the
// play head, the level and the end of a stream.  TMyAudioPlayer drives the
// program's sound card; tests give a player of their own.
//
// Threads: everything but the events runs on the owner's thread.  The events
// may come on any thread (the audio library's) and must only queue.  When
// stop returns, no event of the stopped stream comes any more.
class IAudioPlayer {
public:
    // After a buffer: the next sample to play, the number of samples, the
    // time of sample 0 and of the play head, and the running level in dB
    // (NaN while silent).
    using TProgressEvent = std::function<void(std::int64_t pos, std::int64_t nSamples, TDateTime startTime,
                                              TDateTime playbackHeadTime, double level)>;
    // A stream ended by itself; the player is no longer playing.
    using TFinishedEvent = std::function<void()>;

    virtual ~IAudioPlayer() = default;

    // The audio library started; a player that is not valid never plays.
    virtual bool isValid() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool looping() const = 0;
    virtual void setLooping(bool looping) = 0;

    // Drops the loaded samples.  Only while not playing.
    virtual void clearSamples() = 0;
    // The samples to play next, their rate, recorder and time of sample 0.
    // Only while not playing.
    virtual void load(std::vector<float> samples, double fs, const std::string& hydrophoneId,
                      TDateTime startTime) = 0;
    // Only while not playing; empty functions silence the events.
    virtual void setEvents(TProgressEvent onStreamProgress, TFinishedEvent onFinished) = 0;

    // Starts the loaded samples.  On failure errorMsg holds the audio
    // library's error text, or stays empty when there was nothing playable.
    virtual bool start(std::string& errorMsg) = 0;
    virtual void stop() = 0;
};

} // namespace snv
