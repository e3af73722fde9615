#include "recordings/MyAudioRender.h"

#include "core/Helper.h"

#include <cmath>

namespace snv {

namespace {

// The running level's memory: each buffer keeps this share of the previous level.
constexpr double levelDecay = 0.95;

} // namespace

void TMyAudioRender::reset(std::span<const float> samples, std::int32_t fadeLength)
{
    samples_ = samples;
    pos_ = 0;
    nSamples_ = static_cast<std::int64_t>(samples.size());
    maxVal_ = maxAbs(samples);
    level_ = 0;
    fadeLength_ = fadeLength;
}

float TMyAudioRender::nextSample(double& sumOfSquares)
{
    // A NaN or infinite sample of a float recording plays as silence.
    const float sample = samples_[static_cast<std::size_t>(pos_)];
    float v = std::isfinite(sample) ? static_cast<float>(static_cast<double>(sample) / maxVal_) : 0.0f;
    sumOfSquares += static_cast<double>(v) * v;
    if (pos_ < fadeLength_) {
        v = static_cast<float>(static_cast<double>(v) * static_cast<double>(pos_) / fadeLength_);
    } else if (nSamples_ - pos_ < fadeLength_) {
        v = static_cast<float>(static_cast<double>(v) * static_cast<double>(nSamples_ - pos_) / fadeLength_);
    }
    ++pos_;
    return v;
}

TMyAudioRender::TBufferResult TMyAudioRender::render(std::span<float> out, bool looping)
{
    double sum = 0;
    for (float& o : out) {
        if (pos_ < nSamples_) {
            o = nextSample(sum);
        } else if (looping && nSamples_ >= 1) {
            // Sample 0 is silent under the fade-in, so the wrap plays a zero
            // in its place and goes on with sample 1.
            o = 0;
            pos_ = 1;
        } else {
            o = 0;
        }
    }
    // An empty buffer carries no power; it leaves the level as it was.
    if (!out.empty()) {
        level_ = levelDecay * level_ + sum / static_cast<double>(out.size());
    }
    TBufferResult result;
    result.complete = !looping && pos_ >= nSamples_;
    result.levelDb = levelToDb(level_);
    return result;
}

float TMyAudioRender::maxAbs(std::span<const float> samples)
{
    float maxVal = 0;
    for (float s : samples) {
        if (std::isfinite(s) && std::fabs(s) > maxVal) {
            maxVal = std::fabs(s);
        }
    }
    return maxVal;
}

double TMyAudioRender::levelToDb(double level)
{
    return level == 0 ? std::numeric_limits<double>::quiet_NaN() : 10 * std::log10(level);
}

TDateTime TMyAudioRender::playbackHeadTime(TDateTime startTime, std::int64_t pos, double fs)
{
    const double wholeSeconds = roundHalfEven(static_cast<double>(pos) / fs);
    return incMilliSecond(startTime, static_cast<std::int64_t>(wholeSeconds) * 1000);
}

} // namespace snv
