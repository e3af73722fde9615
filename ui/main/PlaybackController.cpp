#include "ui/main/PlaybackController.h"

#include "core/MessageBox.h"
#include "recordings/Hydrophones.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

namespace snv {

namespace {

constexpr double silentLevelDb = -40;

// Notes whether anything was shown through it, and passes every message on
// to the box it wraps, as the error it reports.  Reading a selection's
// samples reports some failures itself (a window too long for the sample
// budget); the caller then must not add a second, different explanation.
class TMessageWatch final : public IMessageBox {
public:
    explicit TMessageWatch(IMessageBox& shownIn) : shownIn_(shownIn) {}

    void showMessage(const std::string& text) override { showError(text); }
    void showError(const std::string& text) override
    {
        shown = true;
        shownIn_.showError(text);
    }
    bool askYesNo(const std::string& text) override { return shownIn_.askYesNo(text); }

    bool shown = false;

private:
    IMessageBox& shownIn_;
};

} // namespace

std::int64_t steadyMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double levelBarFraction(double levelDb)
{
    const double db = std::isnan(levelDb) ? silentLevelDb : levelDb;
    return std::clamp((db - silentLevelDb) / -silentLevelDb, 0.0, 1.0);
}

TPlaybackController::TPlaybackController(IAudioPlayer& player, IMessageBox& messages,
                                         std::size_t sampleWindowBudgetBytes, TMillisClock clock, TPost post)
    : player_(player), messages_(messages), sampleWindowBudgetBytes_(sampleWindowBudgetBytes),
      clock_(clock ? std::move(clock) : TMillisClock(&steadyMillis)),
      post_(std::move(post)), lastAudioCallbackTime_(clock_())
{
}

TPlaybackController::~TPlaybackController()
{
    player_.stop();
    player_.setEvents(nullptr, nullptr);
}

TPlaybackController::TPlayOutcome TPlaybackController::playClick(std::vector<const THydrophone*>& choices)
{
    choices.clear();
    if (!player_.isValid())
        return TPlayOutcome::kDisabled;
    if (player_.isPlaying()) {
        player_.stop();
        audioStopped();
        return TPlayOutcome::kStopped;
    }
    player_.clearSamples();
    if (project_ != nullptr)
        for (const THydrophone* phone : project_->phonesWithDataForTimeRange(selection_))
            choices.push_back(phone);
    if (choices.empty())
        return TPlayOutcome::kNoRecorder;
    if (choices.size() > 1)
        return TPlayOutcome::kChoose;
    playPhone(choices.front());
    choices.clear();
    return TPlayOutcome::kPlayed;
}

int TPlaybackController::indexOf(const THydrophone* phone) const
{
    if (project_ == nullptr || phone == nullptr)
        return -1;
    for (std::size_t i = 0; i < project_->count(); ++i)
        if (&(*project_)[i] == phone)
            return static_cast<int>(i);
    return -1;
}

bool TPlaybackController::playPhone(const THydrophone* phone)
{
    const int index = indexOf(phone);
    if (index < 0 || player_.isPlaying())
        return false;
    player_.clearSamples();

    TTimeRange actual;
    double fs = -1;
    std::string hydrophoneId;
    std::vector<float> samples;
    TWAVReadError error = TWAVReadError::TNone;
    TMessageWatch watch(messages_);
    // Reading samples leaves the project as it is; the call is not const only
    // because it can list level files whose recording is missing, which is
    // not asked for here.
    const_cast<THydrophones*>(project_)->selectedSamples(index, selection_, actual, fs, hydrophoneId, samples,
                                                        error, nullptr, watch, sampleWindowBudgetBytes_);
    if (samples.empty()) {
        if (!watch.shown)
            messages_.showError("Unable to play sound, no .wav files were located.");
        return false;
    }

    player_.load(std::move(samples), fs, hydrophoneId, actual.startTime);
    const std::uint64_t stream = ++stream_;
    player_.setEvents(
        [this, stream](std::int64_t, std::int64_t, TDateTime, TDateTime playbackHeadTime, double level) {
            audioProgress(stream, playbackHeadTime, level);
        },
        [this, stream] { audioStopped(stream); });
    std::string errorMsg;
    if (!player_.start(errorMsg)) {
        messages_.showError("Unable to play sound. " + errorMsg);
        return false;
    }
    streamPlaying_ = true;
    return true;
}

void TPlaybackController::toggleLooping() { player_.setLooping(!player_.looping()); }

void TPlaybackController::postIfCurrent(std::uint64_t stream, std::function<void()> update)
{
    post_([this, stream, update = std::move(update)] {
        if (stream == stream_ && streamPlaying_)
            update();
    });
}

void TPlaybackController::audioProgress(std::uint64_t stream, TDateTime playbackHeadTime, double level)
{
    const std::int64_t now = clock_();
    if (now - lastAudioCallbackTime_.load(std::memory_order_relaxed) < progressIntervalMillis)
        return;
    lastAudioCallbackTime_.store(now, std::memory_order_relaxed);
    postIfCurrent(stream, [this, playbackHeadTime, level] {
        if (onProgress)
            onProgress(levelBarFraction(level), playbackHeadTime);
    });
}

void TPlaybackController::audioStopped() { audioStopped(stream_); }

void TPlaybackController::audioStopped(std::uint64_t stream)
{
    postIfCurrent(stream, [this] {
        streamPlaying_ = false;
        if (onStopped)
            onStopped();
    });
}

} // namespace snv
