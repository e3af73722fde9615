#include "recordings/MyAudioPlayer.h"

#include <utility>

namespace snv {

void TMyAudioPlayer::clearSamples()
{
    audio_.hydrophoneId.clear();
    audio_.samples.clear();
}

void TMyAudioPlayer::load(std::vector<float> samples, double fs, const std::string& hydrophoneId,
                          TDateTime startTime)
{
    audio_.samples = std::move(samples);
    audio_.fs = fs;
    audio_.hydrophoneId = hydrophoneId;
    audio_.startTime = startTime;
}

void TMyAudioPlayer::setEvents(TProgressEvent onStreamProgress, TFinishedEvent onFinished)
{
    if (onStreamProgress) {
        audio_.onStreamProgress = [progress = std::move(onStreamProgress)](
                                      TMyAudio&, std::int64_t pos, std::int64_t nSamples, TDateTime startTime,
                                      TDateTime playbackHeadTime, double level) {
            progress(pos, nSamples, startTime, playbackHeadTime, level);
        };
    } else {
        audio_.onStreamProgress = nullptr;
    }
    if (onFinished) {
        audio_.onFinished = [finished = std::move(onFinished)](TMyAudio&) { finished(); };
    } else {
        audio_.onFinished = nullptr;
    }
}

} // namespace snv
