/*
 * Builds the spectrogram picture of one recorder and the places where the window writes its label
 * texts. The limit functions turn the edits' numbers into frequency and level limits.
 * spectrogramRowLines and spectrogramColumnFrames map each pixel row to an FFT line and each pixel
 * column to a frame, and fftSpectrogramImage paints through those two maps. It then draws the
 * colour bar and the ticks at the positions the label functions return, so the ticks and the
 * window's texts share one geometry, that of TSpectrogramArea.
 */
#include "analysis/FFTSpectrogramImage.h"

#include "analysis/FFTNumberText.h"
#include "analysis/LevelScaleSteps.h"
#include "core/ColumnItems.h"
#include "core/LabelledFreq.h"

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

// Rounds to the nearest whole number, with halves to even under the default rounding mode. A
// result of minus zero becomes 0, so -0.4 gives "0" rather than "-0".
std::string integerText(double v)
{
    const double r = std::nearbyint(v);
    return std::to_string(static_cast<long long>(r == 0 ? 0 : r));
}

// Sets pixels x0 ... x1 - 1 of row y, clipped to the image. A row outside the image draws nothing,
// so off-picture ticks need no check by the caller.
void horizontalLine(TArgbImage& image, int x0, int x1, int y, std::uint32_t colour)
{
    if (y < 0 || y >= image.height)
        return;
    for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x)
        image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] = colour;
}

// Sets pixels y0 ... y1 - 1 of column x, clipped the same way as horizontalLine.
void verticalLine(TArgbImage& image, int x, int y0, int y1, std::uint32_t colour)
{
    if (x < 0 || x >= image.width)
        return;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] = colour;
}

// The pixel holding a fractional label position, by floor: 12.7 gives 12 and -0.3 gives -1, which
// the line helpers then skip.
int pixelOf(double pos) { return static_cast<int>(std::floor(pos)); }

} // namespace

// fs / 2 is rounded for the maximum frequency, so 48000 gives "24000". The level texts stay empty
// unless both statistics are numbers.
TSpectrogramEditTexts spectrogramInitialEditTexts(const TFFTTraceResult& trace, const TFormatSettings& format)
{
    TSpectrogramEditTexts texts;
    texts.minF = "20";
    texts.maxF = roundedInteger(trace.fs / 2);
    const double lowest = trace.statistics.lowestLevel();
    const double highest = trace.statistics.highestLevel();
    if (!std::isnan(lowest) && !std::isnan(highest)) {
        texts.minLev = fixedOneDecimal(lowest, format.decimalSeparator);
        texts.maxLev = fixedOneDecimal(highest, format.decimalSeparator);
    }
    return texts;
}

// A missing maximum gives no limits here instead of fs / 2, and a maximum above fs / 2 is kept, so
// maxAdjusted stays false. The negated test also rejects NaN edits.
std::optional<TFrequencyLimits> spectrogramLabelFrequencyLimits(std::optional<double> minF, std::optional<double> maxF)
{
    TFrequencyLimits f;
    f.fMin = minF.value_or(20.0);
    if (!maxF)
        return std::nullopt;
    f.fMax = *maxF;
    if (!(f.fMin > 0 && f.fMax > 0 && f.fMax > f.fMin))
        return std::nullopt;
    return f;
}

// Example: with fs 44100 and a maximum of 30000, fMax becomes 22050 with maxAdjusted set. A
// minimum of 25000 then fails fMax > fMin, and the result is none.
std::optional<TFrequencyLimits> spectrogramFrequencyLimits(std::optional<double> minF, std::optional<double> maxF,
                                                           double fs)
{
    TFrequencyLimits f;
    f.fMin = minF.value_or(20.0);
    f.fMax = maxF.value_or(fs / 2);
    if (!maxF || *maxF > fs / 2) {
        f.fMax = fs / 2;
        f.maxAdjusted = true;
    }
    if (!(f.fMin > 0 && f.fMax > 0 && f.fMax > f.fMin))
        return std::nullopt;
    return f;
}

// One filled edit alone is ignored, and the recorder's extremes are used instead. NaN statistics
// fail the minLev < maxLev test, so a recorder without levels gets none.
std::optional<TLevelLimits> spectrogramLevelLimits(std::optional<double> minLev, std::optional<double> maxLev,
                                                   const TFFTTraceResult& trace)
{
    TLevelLimits l;
    if (minLev && maxLev) {
        l = {*minLev, *maxLev};
    } else {
        l = {trace.statistics.lowestLevel(), trace.statistics.highestLevel()};
    }
    if (!(l.minLev < l.maxLev))
        return std::nullopt;
    return l;
}

int freqToBin(double f, double fs, int n)
{
    const double bin = std::nearbyint(f / (fs / 2) * n);
    if (!(bin < n - 1))
        return n - 1;
    return std::max(0, static_cast<int>(bin));
}

double yToLinFreq(double y, double fMin, double fMax, int h) { return fMin + y * (fMax - fMin) / h; }
// Each row multiplies the frequency by the same ratio. Halfway up (y = h / 2) lies the geometric
// mean: 632.5 for 20 ... 20000.
double yToLogFreq(double y, double fMin, double fMax, int h) { return fMin * std::pow(fMax / fMin, y / h); }
// Measured from the top: fMin maps to y = h (the bottom edge) and fMax maps to 0.
double linFreqToY(double f, double fMin, double fMax, int h) { return h - h * (f - fMin) / (fMax - fMin); }
double logFreqToY(double f, double fMin, double fMax, int h)
{
    return h * (1 - std::log(f / fMin) / std::log(fMax / fMin));
}

// Row i counted from the top becomes y = h - i - 1 counted from the bottom. The bottom row
// therefore shows fMin exactly, and the top row shows the frequency one row below fMax. With h
// 100, row 0 takes y 99.
std::vector<int> spectrogramRowLines(int h, const TFrequencyLimits& f, double fs, int lines, bool logFreq)
{
    std::vector<int> rows(static_cast<std::size_t>(std::max(h, 0)));
    for (int i = 0; i < h; ++i) {
        const double y = h - i - 1;
        const double freq = logFreq ? yToLogFreq(y, f.fMin, f.fMax, h) : yToLinFreq(y, f.fMin, f.fMax, h);
        rows[static_cast<std::size_t>(i)] = freqToBin(freq, fs, lines);
    }
    return rows;
}

// Each column's frame is capped at frames - 1, so frame() is never asked for an index past the
// last frame.
std::vector<std::int64_t> spectrogramColumnFrames(int w, std::int64_t frames)
{
    std::vector<std::int64_t> columns(static_cast<std::size_t>(std::max(w, 0)));
    for (int x = 0; x < w; ++x)
        columns[static_cast<std::size_t>(x)] = std::min(frames - 1, firstItemOfColumn(x, w, frames));
    return columns;
}

// Both maps are computed once, so each pixel is only a lookup. The spectrogram fills columns
// spectrogramLeft ... spectrogramLeft + w - 1 of rows 0 ... h - 1, and every column reads its
// single frame once for all its rows.
TArgbImage fftSpectrogramImage(const TFFTTraceResult& trace, const TFrequencyLimits& f, const TLevelLimits& levels,
                               const TColourMap& colours, int W, int H, bool logFreq, const TFormatSettings& format)
{
    const TSpectrogramArea area{W, H};
    TArgbImage image;
    if (!area.drawable() || trace.levels.empty())
        return image;
    image.width = W;
    image.height = H;
    image.pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), opaqueWhite);
    const int w = area.width(), h = area.height();
    const std::vector<int> rowLines = spectrogramRowLines(h, f, trace.fs, trace.levels.lines(), logFreq);
    const std::vector<std::int64_t> columnFrames = spectrogramColumnFrames(w, trace.levels.frames());
    // span is above 0 whenever the limits come from spectrogramLevelLimits. Levels outside the
    // limits are clamped to the bottom or top colour.
    const double span = levels.maxLev - levels.minLev;
    for (int x = 0; x < w; ++x) {
        const std::span<const float> frame = trace.levels.frame(columnFrames[static_cast<std::size_t>(x)]);
        for (int y = 0; y < h; ++y) {
            const float v = frame[static_cast<std::size_t>(rowLines[static_cast<std::size_t>(y)])];
            const std::uint32_t c =
                std::isnan(v) ? colours.noDataColour : colours.colour(std::clamp((v - levels.minLev) / span, 0.0, 1.0));
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(W) +
                         static_cast<std::size_t>(spectrogramLeft + x)] = c;
        }
    }
    // the level colour bar and its ticks
    for (int y = 0; y < h; ++y)
        horizontalLine(image, W - 50, W - 45, y, colours.colour(1 - static_cast<double>(y) / (h - 1)));
    // The bar runs from colour(1) at row 0 to colour(0) at row h - 1, and drawable() requiring h
    // >= 2 keeps its h - 1 divisor nonzero. The level ticks sit in columns W - 45 ... W - 40.
    for (const TAxisLabel& l : levelScaleLabels(levels, h))
        horizontalLine(image, W - 45, W - 39, pixelOf(l.pos), spectrogramLevelTickColour);
    // The frequency ticks take columns 54 ... 59, just left of spectrogramLeft. The time ticks go
    // in rows H - 30 ... H - 25, directly below the spectrogram.
    const auto frequencyLabels =
        logFreq ? logFrequencyLabels(f.fMin, f.fMax, h) : linFrequencyLabels(f.fMin, f.fMax, h);
    for (const TAxisLabel& l : frequencyLabels)
        horizontalLine(image, 54, 60, pixelOf(l.pos), spectrogramTextColour);
    for (const TAxisLabel& l : spectrogramTimeLabels(trace.timeRange, W, format))
        verticalLine(image, pixelOf(l.pos), H - 30, H - 24, spectrogramTextColour);
    return image;
}

double levelScaleStep(double minLev, double maxLev)
{
    return levelScaleSteps(minLev, maxLev).step;
}

// A level's row is (1 - (v - minLev) / span) h, so minLev lies at the bottom edge h and maxLev at
// 0. Example: -10 ... 90 gives step 10 and labels -10 ... 90, with 40 at row h / 2.
std::vector<TAxisLabel> levelScaleLabels(const TLevelLimits& levels, int h)
{
    std::vector<TAxisLabel> labels;
    if (h < 1)
        return labels;
    const double span = levels.maxLev - levels.minLev;
    for (const double v : levelScaleSteps(levels.minLev, levels.maxLev).levels)
        labels.push_back({integerText(v), (1 - (v - levels.minLev) / span) * h});
    return labels;
}

// The thresholds are strict, so a span of exactly 20000 takes step 1000.
double linFrequencyStep(double span)
{
    if (span > 20000) return 5000;
    if (span > 4000) return 1000;
    if (span > 2000) return 500;
    if (span > 400) return 100;
    if (span > 200) return 50;
    if (span > 40) return 10;
    return 5;
}

// Labels every multiple of the step between the limits. Example: 20 ... 24000 gives step 5000 and
// k from 1 to 4, so 5000, 10000, 15000 and 20000.
std::vector<TAxisLabel> linFrequencyLabels(double fMin, double fMax, int h)
{
    std::vector<TAxisLabel> labels;
    if (!(fMax > fMin) || h < 1)
        return labels;
    const double step = linFrequencyStep(fMax - fMin);
    for (double k = std::ceil(fMin / step); k <= std::floor(fMax / step); ++k) {
        const double f = k * step;
        labels.push_back({integerText(f), linFreqToY(f, fMin, fMax, h)});
    }
    return labels;
}

std::vector<TAxisLabel> logFrequencyLabels(double fMin, double fMax, int h)
{
    std::vector<TAxisLabel> labels;
    if (!(fMin > 0 && fMax > fMin) || h < 1)
        return labels;
    const auto inRange = [&](const TLabelledFreq& l) { return fMin <= l.f && l.f <= fMax; };
    const auto count = std::count_if(labelledFreqs.begin(), labelledFreqs.end(), inRange);
    // count / 5 is integer division, and entries are picked by their index in the table, not by
    // their rank among those in range. With 12 in range, the step is 2, so even-indexed entries in
    // range are labelled.
    const auto step = std::max<std::ptrdiff_t>(1, count / 5);
    for (std::size_t j = 0; j < labelledFreqs.size(); ++j) {
        const TLabelledFreq& l = labelledFreqs[j];
        if (static_cast<std::ptrdiff_t>(j) % step == 0 && inRange(l))
            labels.push_back({l.name, logFreqToY(l.f, fMin, fMax, h)});
    }
    return labels;
}

// Each position is scaled by the spectrogram width W - 120 and shifted by spectrogramLeft, so a
// position of 0 lands on the first spectrogram column.
std::vector<TAxisLabel> spectrogramTimeLabels(const TTimeRange& range, int W, const TFormatSettings& format)
{
    std::vector<TAxisLabel> labels;
    if (W - 120 < 1)
        return labels;
    for (const TTimeLabel& l : range.getTimeLabels(W, format))
        labels.push_back({l.text, (W - 120) * l.pos + spectrogramLeft});
    return labels;
}

} // namespace snv
