#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/SpectralDensity.h"
#include "core/ColourMap.h"
#include "core/FormatSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snv {

// The FFT spectrogram picture of one recorder: frames left to right,
// frequency bottom to top, in a picture of the paint box's W x H pixels.
// The spectrogram takes columns 60 ... W - 61 and rows 0 ... H - 31; the
// frequency labels lie left of it, the level scale right of it and the time
// labels below.  The picture holds the colours, the level colour bar and the
// ticks; the window writes the label texts at the places given here.

inline constexpr int spectrogramLeft = 60;
inline constexpr std::uint32_t spectrogramTextColour = 0xFF1C355E;
inline constexpr std::uint32_t spectrogramLevelTickColour = 0xFF000000;

// The area of the spectrogram proper; empty when the picture is too small
// to hold one (nothing is drawn then).
struct TSpectrogramArea {
    int W = 0, H = 0;
    int width() const { return W - 120; }
    int height() const { return H - 30; }
    bool drawable() const { return width() >= 1 && height() >= 2; }
};

struct TFrequencyLimits {
    double fMin = 20;
    double fMax = 0;
    // fMax was missing or above half the sample rate and became fs / 2: the
    // window writes Round(fs / 2) into its edit.
    bool maxAdjusted = false;
};

// From the edits (nullopt where an edit holds no number): fMin 20 when
// missing; fMax fs / 2 when missing or above.  None unless both are above 0
// and fMax > fMin.
std::optional<TFrequencyLimits> spectrogramFrequencyLimits(std::optional<double> minF, std::optional<double> maxF,
                                                           double fs);
// The labels' frequency limits: the same, without lowering fMax.
std::optional<TFrequencyLimits> spectrogramLabelFrequencyLimits(std::optional<double> minF,
                                                                std::optional<double> maxF);

// The texts the four limit edits start with at the first showing: "20",
// fs / 2 without decimals, and the recorder's lowest and highest level with
// one decimal (empty when it has no level).
struct TSpectrogramEditTexts {
    std::string minF, maxF, minLev, maxLev;
};
TSpectrogramEditTexts spectrogramInitialEditTexts(const TFFTTraceResult& trace, const TFormatSettings& format);

struct TLevelLimits {
    double minLev = 0;
    double maxLev = 0;
};
// The edits when both hold numbers, else the lowest and highest level of
// the recorder; none unless minLev < maxLev.
std::optional<TLevelLimits> spectrogramLevelLimits(std::optional<double> minLev, std::optional<double> maxLev,
                                                   const TFFTTraceResult& trace);

// The FFT line of frequency f among n lines up to fs / 2:
// min(Round(f / (fs / 2) n), n - 1), halves to even.
int freqToBin(double f, double fs, int n);
// Frequency of pixel row y counted from the bottom of an area h high, and back.
double yToLinFreq(double y, double fMin, double fMax, int h);
double yToLogFreq(double y, double fMin, double fMax, int h);
double linFreqToY(double f, double fMin, double fMax, int h);
double logFreqToY(double f, double fMin, double fMax, int h);

// The line each pixel row shows (row 0 at the top) and the frame each pixel
// column shows (Floor(x / w F)).
std::vector<int> spectrogramRowLines(int h, const TFrequencyLimits& f, double fs, int lines, bool logFreq);
std::vector<std::int64_t> spectrogramColumnFrames(int w, std::int64_t frames);

// The whole picture: white, the spectrogram colours (NaN in the map's
// no-data colour, levels scaled between the limits and clipped to 0 ... 1),
// the colour bar and the ticks.  Empty (0 x 0) when the area cannot be
// drawn or the recorder has no frames.
TArgbImage fftSpectrogramImage(const TFFTTraceResult& trace, const TFrequencyLimits& f, const TLevelLimits& levels,
                               const TColourMap& colours, int W, int H, bool logFreq, const TFormatSettings& format);

// A label text and where it goes: for frequency and level labels the pixel
// row of its centre, for time labels the pixel column of its centre.
struct TAxisLabel {
    std::string text;
    double pos = 0;
};

// Steps of 10 dB doubled until at most 10 steps span the range.
double levelScaleStep(double minLev, double maxLev);
std::vector<TAxisLabel> levelScaleLabels(const TLevelLimits& levels, int h);
// 5000 Hz over 20 kHz of span, then 1000, 500, 100, 50, 10, 5.
double linFrequencyStep(double span);
std::vector<TAxisLabel> linFrequencyLabels(double fMin, double fMax, int h);
// The labelled octave frequencies in range, every (count div 5)-th by table
// index (every one when fewer than ten are in range).
std::vector<TAxisLabel> logFrequencyLabels(double fMin, double fMax, int h);
std::vector<TAxisLabel> spectrogramTimeLabels(const TTimeRange& range, int W, const TFormatSettings& format);

} // namespace snv
