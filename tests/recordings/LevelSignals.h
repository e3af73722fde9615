#pragma once

// Signals, WAV files and independent reference computations for the level
// computation tests.

#include "core/WrappedBool.h"
#include "recordings/LevFile.h"
#include "recordings/WAVReader.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace snv::test {

inline constexpr double noFilter = std::numeric_limits<double>::quiet_NaN();

inline std::vector<float> makeSignal(std::size_t n, double fs, const std::function<double(double t)>& f)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(f(static_cast<double>(i) / fs));
    return x;
}

inline std::vector<float> sine(std::size_t n, double fs, double freq, double amplitude)
{
    return makeSignal(n, fs, [&](double t) { return amplitude * std::sin(2 * std::numbers::pi * freq * t); });
}

inline std::string writeFloatWav(const TempDir& dir, const std::string& name, std::uint32_t fs,
                                 const std::vector<float>& samples)
{
    WavFormat f;
    f.formatTag = 3;
    f.bits = 32;
    f.fs = fs;
    const std::string file = dir.file(name);
    writeBytes(file, wavFile(f, samplesFloat(samples)));
    return file;
}

inline std::string writePcm16Wav(const TempDir& dir, const std::string& name, std::uint32_t fs,
                                 const std::vector<std::int16_t>& samples)
{
    WavFormat f;
    f.fs = fs;
    const std::string file = dir.file(name);
    writeBytes(file, wavFile(f, samples16(samples)));
    return file;
}

struct LevelRun {
    double dt = 1.0;
    double highF = noFilter;
    double lowF = noFilter;
    int HPorder = 6;
    int LPorder = 6;
    bool spectra = true;
    int minLines = 9;
    TFormatSettings format;
    TMedium medium = TMedium::Water;
};

// The run as the computation's options.
inline TLevFileOptions levFileOptions(const LevelRun& r)
{
    TLevFileOptions o;
    o.dt = r.dt;
    o.highF = r.highF;
    o.lowF = r.lowF;
    o.HPfilterOrder = r.HPorder;
    o.LPfilterOrder = r.LPorder;
    o.calcSpectra = r.spectra;
    o.minNumFreqsInBand = r.minLines;
    o.format = r.format;
    o.medium = r.medium;
    return o;
}

// Computes the level file of a recording, collecting the messages shown.
inline std::unique_ptr<TLevFile> computeLevels(const std::string& file, const LevelRun& run,
                                               std::vector<std::string>* messages = nullptr,
                                               IProgress* progress = nullptr, TWrappedBool* cancel = nullptr)
{
    RecordingMessageBox box;
    TWAVReader reader;
    TWAVMeta meta;
    meta.hydrophoneId = "H1";
    meta.startTime = 45000.5;
    TWrappedBool noCancel;
    auto lev = TLevFile::createFromWavFilename(file, &meta, reader, levFileOptions(run), cancel ? *cancel : noCancel,
                                               progress, box);
    if (messages)
        *messages = box.messages;
    return lev;
}

// The samples of the lead-in that primes the computation's filters: 2 s of
// the recording, or all but its first sample when it is shorter.
inline std::size_t leadInLength(std::size_t samples, double fs)
{
    const auto twoSeconds = static_cast<std::size_t>(std::ceil(2.0 * fs));
    return std::min(twoSeconds, samples > 0 ? samples - 1 : 0);
}

// The DC blocker of the computation, y[n] = 0.99998 y[n-1] + x[n] - x[n-1],
// run first over the lead-in x[L], x[L-1], ... x[1] (the recording's first
// samples mirrored, starting at rest on the mean of x[0] .. x[L]), then over
// the recording.
inline std::vector<double> dcBlocked(const std::vector<float>& x, double fs)
{
    const std::size_t L = leadInLength(x.size(), fs);
    double prevX = 0;
    for (std::size_t k = 0; k <= L && k < x.size(); ++k)
        prevX += x[k];
    prevX /= static_cast<double>(std::max<std::size_t>(1, std::min(L + 1, x.size())));
    double prevY = 0;
    for (std::size_t k = L; k >= 1; --k) {
        prevY = 0.99998 * prevY + x[k] - prevX;
        prevX = x[k];
    }
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        prevY = 0.99998 * prevY + x[i] - prevX;
        prevX = x[i];
        y[i] = prevY;
    }
    return y;
}

inline double leqOf(const std::vector<double>& y, std::size_t from, std::size_t n)
{
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i)
        sum += y[i] * y[i];
    return 10 * std::log10(sum / static_cast<double>(n));
}

inline double lpkOf(const std::vector<double>& y, std::size_t from, std::size_t n)
{
    double peak = 0;
    for (std::size_t i = from; i < from + n; ++i)
        peak = std::max(peak, std::fabs(y[i]));
    return 20 * std::log10(peak);
}

// Index of the band whose nominal frequency is f.
inline int bandIndexOf(const TThirdOctaveBands& bands, double f)
{
    for (int i = 0; i <= bands.maxBandInd(); ++i)
        if (bands.nominalFreq(i) == f)
            return i;
    return -1;
}

} // namespace snv::test
