#pragma once

#include "core/DateTime.h"

#include <cstdint>
#include <limits>
#include <span>

namespace snv {

// The arithmetic of the player's stream callback, over plain spans so that it
// runs and is tested without an audio device: normalisation to the loudest
// sample, fade-in and fade-out, the wrap of a looping stream and the running
// level.  It allocates nothing and does constant work per output sample.
class TMyAudioRender {
public:
    // What one output buffer ended with.
    struct TBufferResult {
        // A stream that does not loop has played its last sample.
        bool complete = false;
        // The running level in dB; NaN while it is 0.
        double levelDb = std::numeric_limits<double>::quiet_NaN();
    };

    // Prepares to play samples from their start: pos and level 0, maxVal the
    // loudest absolute sample.  The samples must stay unchanged and alive
    // while buffers are rendered from them.
    void reset(std::span<const float> samples, std::int32_t fadeLength);

    // Fills one output buffer and advances pos.  After the last sample a
    // looping stream outputs one zero and continues with sample 1; otherwise
    // the rest of the buffer is silent.
    TBufferResult render(std::span<float> out, bool looping);

    // Index of the next sample to play.
    std::int64_t pos() const { return pos_; }
    std::int64_t nSamples() const { return nSamples_; }
    // The normalising divisor.
    float maxVal() const { return maxVal_; }
    // Running mean square of the output, before fading.
    double level() const { return level_; }

    // The largest absolute value; 0 for no samples.
    static float maxAbs(std::span<const float> samples);
    // 10 log10(level); NaN for a level of 0.
    static double levelToDb(double level);
    // The wall-clock time of the playback head: startTime plus pos / fs
    // rounded to whole seconds (halves to even).
    static TDateTime playbackHeadTime(TDateTime startTime, std::int64_t pos, double fs);

private:
    float nextSample(double& sumOfSquares);

    std::span<const float> samples_;
    std::int64_t pos_ = 0;
    std::int64_t nSamples_ = 0;
    float maxVal_ = 0;
    double level_ = 0;
    std::int32_t fadeLength_ = 0;
};

} // namespace snv
