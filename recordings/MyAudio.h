#pragma once

#include "core/DateTime.h"
#include "core/EventLog.h"
#include "recordings/MyAudioRender.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct PaStreamCallbackTimeInfo;

namespace snv {

// The program's audio player: plays one array of float samples, mono, on the
// default output device through PortAudio, normalised so that the loudest
// sample is full scale, with a fade-in and fade-out, once or in a loop.  It
// reports the playback position and a running level while it plays, tells
// its owner when a stream has ended by itself, and writes its life cycle to
// the event log.
//
// Threads.  start, stop and the assignments of the public fields run on the
// owner's (UI) thread.  The stream callback runs on PortAudio's thread: it
// takes no lock, allocates nothing and logs nothing; what it has to report
// it hands on through atomics to the player's own event thread, which writes
// the log lines, closes a stream that has finished and calls onFinished.
//
// Contract for the owner's callbacks:
// - onStreamProgress is called on PortAudio's thread after every buffer; it
//   must return at once and only queue its information to the owner's thread
//   (it must not block, log, or call into the player).
// - onFinished is called on the player's event thread once the stream that
//   ended by itself is closed (isPlaying is already false); it must only queue
//   and must not call start or stop.  It is not called for a stream that stop
//   (or a new start, or destruction) closed.
// - When stop returns, no callback of the stopped stream runs any more, so an
//   owner stops the player before it clears its callbacks or goes away.
// - samples, fs, startTime, fadeLength and the callbacks change only while
//   isPlaying is false; looping may change at any time.
class TMyAudio {
public:
    using TNotifyEvent = std::function<void(TMyAudio& sender)>;
    // After a buffer: the next sample to play and the number of samples, the
    // wall-clock time of sample 0 and of the play head (whole seconds), and
    // the running level in dB (NaN while it is 0).
    using TProgressEvent = std::function<void(TMyAudio& sender, std::int64_t pos, std::int64_t nSamples,
                                              TDateTime startTime, TDateTime playbackHeadTime,
                                              double level)>;

    // Initialises PortAudio (with the audio libraries' messages to standard
    // error silenced) and logs the outcome to log, which must outlive the player.
    explicit TMyAudio(TEventLog& log);
    // Closes an open stream without calling back, then terminates PortAudio.
    virtual ~TMyAudio();
    TMyAudio(const TMyAudio&) = delete;
    TMyAudio& operator=(const TMyAudio&) = delete;

    // PortAudio initialised without error.
    bool isValid() const { return valid; }
    // A stream is open.  Safe from any thread.
    bool isPlaying() const { return paStream.load() != nullptr; }

    // Opens and starts a stream for the loaded samples.  On failure errorMsg
    // holds PortAudio's error text and code; it stays empty when there is
    // nothing playable (no samples, all zero, fs not positive, or PortAudio
    // not initialised).  A stream still open is closed first.
    bool start(std::string& errorMsg);
    // Closes the stream if one is open.
    void stop();

    // Sampling rate of samples, Hz; -1 until the owner sets it.
    double fs = -1;
    // Id of the recorder whose samples are loaded.
    std::string hydrophoneId;
    std::vector<float> samples;
    // Play again from the start after the end.
    std::atomic<bool> looping{false};
    // Length of the fade-in and of the fade-out, in samples.
    std::int32_t fadeLength = 4000;
    TNotifyEvent onFinished;
    TProgressEvent onStreamProgress;
    // Wall-clock time of sample 0.
    TDateTime startTime = 0;

protected:
    // The device streams are opened on; PortAudio's default output device.
    // Tests override it to stand for a machine without one.
    virtual int outputDevice() const;

    bool valid = false;
    std::atomic<void*> paStream{nullptr};
    // pos, nSamples, maxVal and level of the stream.
    TMyAudioRender render;
    bool didGetStreamCallback = false;

private:
    bool canPlay() const;
    bool openStream(std::string& errorMsg, const TLogScope& scope);
    bool failStart(std::string& errorMsg, int error, const char* what, const TLogScope& scope);
    void stopLocked();
    void closeStreamLocked();
    void streamFinished();
    void logAudioThreadEvents();

    int paStreamCallback(void* output, unsigned long frameCount);
    void wakeEventThread();
    void eventLoop();

    static int paCallback(const void* input, void* output, unsigned long frameCount,
                          const PaStreamCallbackTimeInfo* timeInfo, unsigned long statusFlags, void* userData);
    static void paFinishedCallback(void* userData);

    TEventLog& log_;
    // Held by start, stop and the event thread around every PortAudio call
    // and state change; never by the stream callback.
    std::mutex mutex_;
    // Set on PortAudio's thread, taken by the event thread (or by start and
    // stop) under mutex_.
    std::atomic<bool> firstCallbackPending_{false};
    std::atomic<bool> finishedPending_{false};
    std::atomic<std::uint32_t> wake_{0};
    bool quit_ = false;
    std::thread eventThread_;
};

// The message text of a PortAudio error: its text, " (Code:", the code and ")".
std::string audioErrorText(int error);

} // namespace snv
