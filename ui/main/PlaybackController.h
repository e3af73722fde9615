#pragma once

#include "core/DateTime.h"
#include "core/TimeRange.h"
#include "recordings/AudioPlayer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace snv {

class IMessageBox;
class THydrophone;
class THydrophones;

// Milliseconds on a clock that only moves forward; the progress throttle's
// time base.
using TMillisClock = std::function<std::int64_t()>;
std::int64_t steadyMillis();

// The level bar's fill, 0 ... 1, for a running level in dB: -40 dB (and
// silence, NaN) empty, 0 dB full, louder stays full.
double levelBarFraction(double levelDb);

// The logic of playing the time selection of one recorder, without widgets.
// The player's events arrive on the audio library's threads; the controller
// only throttles them and hands them to post, which must run them later on
// the UI thread.  Everything else runs on the UI thread.
class TPlaybackController {
public:
    // Queues a function to the UI thread.
    using TPost = std::function<void(std::function<void()>)>;

    // What a click of the play button did.
    enum class TPlayOutcome {
        kDisabled,   // the player is not valid: the play button goes off
        kStopped,    // a stream was playing and is stopped
        kNoRecorder, // no recorder has data in the selection
        kPlayed,     // the one recorder was asked to play (see playPhone)
        kChoose,     // several recorders: the user chooses one of choices
    };

    // The progress throttle: at most one update per this many milliseconds.
    static constexpr std::int64_t progressIntervalMillis = 300;

    // Failures to play are told in messages.  A selection whose samples need
    // more than sampleWindowBudgetBytes is refused.
    TPlaybackController(IAudioPlayer& player, IMessageBox& messages, std::size_t sampleWindowBudgetBytes,
                        TMillisClock clock, TPost post);
    // Stops a stream and silences the player's events, so that nothing
    // reaches a controller (or panel) that is gone.
    ~TPlaybackController();
    TPlaybackController(const TPlaybackController&) = delete;
    TPlaybackController& operator=(const TPlaybackController&) = delete;

    void setProject(const THydrophones* project) { project_ = project; }
    void setSelection(const TTimeRange& selection) { selection_ = selection; }
    const TTimeRange& selection() const { return selection_; }

    // The play button; choices receives the recorders to choose from.
    TPlayOutcome playClick(std::vector<const THydrophone*>& choices);
    // Fetches the selection of the recorder and starts it; true when it
    // plays.  Failures are told in the message box.
    bool playPhone(const THydrophone* phone);
    void toggleLooping();
    bool looping() const { return player_.looping(); }
    bool isValid() const { return player_.isValid(); }
    bool isPlaying() const { return player_.isPlaying(); }

    // The current stream has ended or was stopped; queues the idle state.
    void audioStopped();

    // Run on the UI thread through post.  Events of a stream that has been
    // replaced or stopped since are dropped.
    std::function<void(double levelFraction, TDateTime playbackHeadTime)> onProgress;
    std::function<void()> onStopped;

private:
    int indexOf(const THydrophone* phone) const;
    // The player's events of one stream; on the audio library's threads.
    // They only compare, stamp and queue.
    void audioProgress(std::uint64_t stream, TDateTime playbackHeadTime, double level);
    void audioStopped(std::uint64_t stream);
    void postIfCurrent(std::uint64_t stream, std::function<void()> update);

    IAudioPlayer& player_;
    IMessageBox& messages_;
    std::size_t sampleWindowBudgetBytes_;
    TMillisClock clock_;
    TPost post_;
    const THydrophones* project_ = nullptr;
    TTimeRange selection_;
    // When the last progress update was queued (written on the audio thread).
    std::atomic<std::int64_t> lastAudioCallbackTime_;
    // Counts the streams started (UI thread); a queued update carries the
    // one it is of and is dropped when another has started since, or when
    // that stream's end has been shown.
    std::uint64_t stream_ = 0;
    bool streamPlaying_ = false;
};

} // namespace snv
