/*
 * Tests the spectrogram pieces built on an FFT trace result: pixel rows and columns mapped to
 * lines and frames, checks and defaults for frequency and level limits, the ARGB image with its
 * colour map, axis labels, and the tab-separated text export. traceOf builds a synthetic trace
 * from a level function and computes its line statistics, so the limit and image functions get a
 * complete result. The export tests compare text byte for byte, including decimal separator, NaN
 * and line endings. They also check that a cancelled export leaves an existing file unchanged.
 */
#include "analysis/FFTLineStatistics.h"
#include "analysis/FFTSpectrogramExport.h"
#include "analysis/FFTSpectrogramImage.h"
#include "support/TempDir.h"

#include "core/AtomicFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;

namespace {

// Fixed start of each synthetic trace's time range, so export timestamps are known in advance.
TDateTime noon() { return encodeDateTime({2024, 3, 1, 12, 0, 0, 0}); }

// frames x lines of levels given by a function, with its statistics.
template <class Level>
TFFTTraceResult traceOf(std::int64_t frames, int lines, double fs, Level level)
{
    TFFTTraceResult t;
    t.hydrophoneId = "HP-07";
    t.fs = fs;
    // The trace spans 60 s whatever the frame count; the export spreads the frames evenly over it,
    // as the golden text below shows.
    t.timeRange = TTimeRange(noon(), incMilliSecond(noon(), 60000));
    t.levels = TFFTLevelMatrix(frames, lines);
    for (std::int64_t f = 0; f < frames; ++f)
        for (int k = 0; k < lines; ++k)
            t.levels.frame(f)[static_cast<std::size_t>(k)] = level(f, k);
    // The cancel flag is null, so the optional result is dereferenced directly; every line's sum
    // is given as 1.0 rather than taken from the levels.
    t.statistics = *computeFFTLineStatistics(t.levels, std::vector<double>(static_cast<std::size_t>(lines), 1.0), 0, 1,
                                             nullptr);
    return t;
}

TColourMap greyscale()
{
    // Two stops, black at 0 and white at 1, plus a no-data colour that the image tests can tell
    // apart from any level.
    TColourMap m("Greyscale");
    m.add(0, opaqueRGB(0, 0, 0));
    m.add(1, opaqueRGB(255, 255, 255));
    m.noDataColour = 0xFF123456;
    return m;
}

TEST(SpectrogramPixelMap, RowsToLinesLinearAndLogarithmic)
{
    const TFrequencyLimits f{20, 24000, false};
    const auto lin = spectrogramRowLines(300, f, 48000, 2048, false);
    EXPECT_NEAR(yToLinFreq(299, 20, 24000, 300), 23920.07, 0.01);
    EXPECT_EQ(lin[0], 2041);
    EXPECT_EQ(lin[299], 2);
    const auto log = spectrogramRowLines(300, f, 48000, 2048, true);
    EXPECT_NEAR(yToLogFreq(299, 20, 24000, 300), 23439.4, 0.1);
    EXPECT_EQ(log[0], 2000);
    EXPECT_EQ(log[299], 2);
    EXPECT_EQ(freqToBin(24000, 48000, 2048), 2047); // the top line is the last one held
    // The yTo functions count from the bottom and the ToY functions from the top, so a round trip
    // from 120 lands on 300 - 120.
    EXPECT_NEAR(linFreqToY(yToLinFreq(120, 20, 24000, 300), 20, 24000, 300), 300 - 120, 1e-9);
    EXPECT_NEAR(logFreqToY(yToLogFreq(120, 20, 24000, 300), 20, 24000, 300), 300 - 120, 1e-9);
}

TEST(SpectrogramPixelMap, ColumnsToFrames)
{
    // Column c shows frame floor(c * frames / columns): 4 columns over 10 frames give 0, 2, 5 and
    // 7. With more columns than frames, frames repeat.
    const auto c = spectrogramColumnFrames(4, 10);
    EXPECT_EQ(c, (std::vector<std::int64_t>{0, 2, 5, 7}));
    const auto many = spectrogramColumnFrames(5, 2);
    EXPECT_EQ(many, (std::vector<std::int64_t>{0, 0, 0, 1, 1}));
}

TEST(SpectrogramLimits, EditsAndDefaults)
{
    // With no minimum, the minimum becomes 20 Hz; a maximum of 30000 Hz, above fs / 2 = 24000, is
    // cut to 24000 and flagged as adjusted.
    auto f = spectrogramFrequencyLimits(std::nullopt, 30000.0, 48000);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->fMin, 20);
    EXPECT_EQ(f->fMax, 24000);
    EXPECT_TRUE(f->maxAdjusted);
    f = spectrogramFrequencyLimits(100.0, 5000.0, 48000);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->maxAdjusted);
    // An inverted range, a negative minimum and a minimum above fs / 2 each give no limits.
    EXPECT_FALSE(spectrogramFrequencyLimits(5000.0, 100.0, 48000));
    EXPECT_FALSE(spectrogramFrequencyLimits(-5.0, 100.0, 48000));
    EXPECT_FALSE(spectrogramFrequencyLimits(30000.0, std::nullopt, 48000)); // fMin above fs / 2

    // Levels 40 + f + k with the first one NaN leave 41, 41 and 42; with the minimum empty, both
    // limits come from these finite levels.
    const auto t = traceOf(2, 2, 8, [](std::int64_t f, int k) { return f == 0 && k == 0 ? NAN : 40.0f + f + k; });
    auto l = spectrogramLevelLimits(std::nullopt, 90.0, t);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->minLev, 41);
    EXPECT_EQ(l->maxLev, 42);
    l = spectrogramLevelLimits(50.0, 90.0, t);
    EXPECT_EQ(l->minLev, 50);
    // Equal limits are refused, as is an all-NaN trace when neither limit is given.
    EXPECT_FALSE(spectrogramLevelLimits(90.0, 90.0, t));
    const auto allNaN = traceOf(2, 2, 8, [](std::int64_t, int) { return NAN; });
    EXPECT_FALSE(spectrogramLevelLimits(std::nullopt, std::nullopt, allNaN));
}

TEST(SpectrogramLimits, FirstShowingTexts)
{
    // Levels 40.04, 41.04, 50.04 and 51.04 are shown with one decimal and a comma; the frequency
    // texts are 20 and 44100 / 2 = 22050.
    const auto t = traceOf(2, 2, 44100, [](std::int64_t f, int k) { return 40.04f + f + 10.0f * k; });
    TFormatSettings comma;
    comma.decimalSeparator = ',';
    const auto texts = spectrogramInitialEditTexts(t, comma);
    EXPECT_EQ(texts.minF, "20");
    EXPECT_EQ(texts.maxF, "22050");
    EXPECT_EQ(texts.minLev, "40,0");
    EXPECT_EQ(texts.maxLev, "51,0");
    const auto none = spectrogramInitialEditTexts(traceOf(1, 1, 8, [](std::int64_t, int) { return NAN; }), comma);
    EXPECT_EQ(none.minLev, "");
}

TEST(SpectrogramImage, ColoursOfLevelsNaNAndClipping)
{
    // 4 frames x 4 lines at 8 Hz: line k at k Hz.
    const auto t = traceOf(4, 4, 8, [](std::int64_t f, int k) {
        if (f == 3)
            return NAN;
        return f == 0 ? 40.0f : f == 1 ? 80.0f : 200.0f + k;
    });
    const TFrequencyLimits fl{0.5, 4, false};
    const TLevelLimits ll{40, 80};
    // The image keeps 120 pixels of width and 30 of height for margins, with the plot starting at
    // x = 60, so 124 x 34 leaves one pixel per frame and line.
    const int W = 124, H = 34; // a 4 x 4 area
    const TArgbImage image = fftSpectrogramImage(t, fl, ll, greyscale(), W, H, false, TFormatSettings::invariant());
    ASSERT_EQ(image.width, W);
    ASSERT_EQ(image.height, H);
    // Columns 60 ... 63 show frames 0 ... 3: level 40 at the minimum, 80 at the maximum, 200 + k
    // above it, and NaN.
    EXPECT_EQ(image.pixel(60, 2), opaqueWhite);               // minLev: colour 0 (the map's white)
    EXPECT_EQ(image.pixel(61, 2), opaqueRGB(255, 255, 255));  // maxLev: colour 1
    EXPECT_EQ(image.pixel(62, 2), opaqueRGB(255, 255, 255));  // above: clipped to 1
    EXPECT_EQ(image.pixel(63, 2), 0xFF123456u);               // NaN: no-data colour
    EXPECT_EQ(image.pixel(59, 2), opaqueWhite);               // left of the area
}

TEST(SpectrogramImage, SmallAreasDrawNothing)
{
    const auto t = traceOf(4, 4, 8, [](std::int64_t, int) { return 50.0f; });
    // Sizes leaving a plot 0 wide, 0 high or 1 x 1, and zero or negative sizes, all give an empty
    // image.
    for (const auto& [W, H] : std::vector<std::pair<int, int>>{{120, 100}, {121, 31}, {0, 0}, {500, 30}, {-5, 200}}) {
        const TArgbImage image = fftSpectrogramImage(t, {20, 4, false}, {40, 80}, greyscale(), W, H, true,
                                                     TFormatSettings::invariant());
        EXPECT_EQ(image.pixels.size(), 0u) << W << "x" << H;
    }
    // The label functions also return nothing when given no room.
    EXPECT_TRUE(levelScaleLabels({40, 80}, 0).empty());
    EXPECT_TRUE(linFrequencyLabels(20, 4000, 0).empty());
    EXPECT_TRUE(logFrequencyLabels(20, 4000, 0).empty());
    EXPECT_TRUE(spectrogramTimeLabels(t.timeRange, 100, TFormatSettings::invariant()).empty());
}

std::vector<std::string> texts(const std::vector<TAxisLabel>& labels)
{
    std::vector<std::string> out;
    for (const auto& l : labels)
        out.push_back(l.text);
    return out;
}

TEST(SpectrogramLabels, LevelScale)
{
    // The step grows with the span: 60 dB gives 10, 150 gives 20 and 250 gives 40.
    EXPECT_EQ(levelScaleStep(40, 100), 10);
    EXPECT_EQ(levelScaleStep(0, 150), 20);
    EXPECT_EQ(levelScaleStep(0, 250), 40);
    // Labels are the multiples of the step inside 35 ... 95, placed from the top, so 40 sits (1 -
    // 5 / 60) * 300 = 275 pixels down; negative limits keep their sign.
    const auto labels = levelScaleLabels({35, 95}, 300);
    EXPECT_EQ(texts(labels), (std::vector<std::string>{"40", "50", "60", "70", "80", "90"}));
    EXPECT_DOUBLE_EQ(labels.front().pos, (1 - 5.0 / 60) * 300);
    EXPECT_EQ(texts(levelScaleLabels({-25, 5}, 100)), (std::vector<std::string>{"-20", "-10", "0"}));
}

TEST(SpectrogramLabels, LinearFrequencies)
{
    // Over 20 ... 24000 Hz on 300 pixels, labels fall every 5000 Hz. On a 0 ... 100 Hz axis, the
    // first label is at the bottom (200) and the last at the top (0).
    EXPECT_EQ(texts(linFrequencyLabels(20, 24000, 300)),
              (std::vector<std::string>{"5000", "10000", "15000", "20000"}));
    EXPECT_EQ(linFrequencyStep(4001), 1000);
    EXPECT_EQ(linFrequencyStep(401), 100);
    EXPECT_EQ(linFrequencyStep(40), 5);
    const auto l = linFrequencyLabels(0, 100, 200);
    EXPECT_EQ(l.front().text, "0");
    EXPECT_DOUBLE_EQ(l.front().pos, 200);
    EXPECT_DOUBLE_EQ(l.back().pos, 0);
}

TEST(SpectrogramLabels, LogarithmicFrequencies)
{
    // Log labels are four times apart from 63 Hz. A 1 ... 3 kHz range gets 1 and 2 kHz, and 1001
    // ... 1999 Hz contains neither, so it gets no label.
    EXPECT_EQ(texts(logFrequencyLabels(20, 24000, 300)),
              (std::vector<std::string>{"63Hz", "250Hz", "1kHz", "4kHz", "16kHz"}));
    EXPECT_EQ(texts(logFrequencyLabels(1000, 3000, 300)), (std::vector<std::string>{"1kHz", "2kHz"}));
    EXPECT_TRUE(logFrequencyLabels(1001, 1999, 300).empty());
    const auto l = logFrequencyLabels(1000, 4000, 100);
    EXPECT_DOUBLE_EQ(l.front().pos, 100);
    EXPECT_DOUBLE_EQ(l.back().pos, 0);
}

TEST(SpectrogramLabels, TimeLabelsSpanTheArea)
{
    const auto t = traceOf(1, 1, 8, [](std::int64_t, int) { return 1.0f; });
    // Every time label stays within the plot columns, 60 ... 860 of a 920 pixel width.
    const auto labels = spectrogramTimeLabels(t.timeRange, 920, TFormatSettings::invariant());
    ASSERT_FALSE(labels.empty());
    for (const auto& l : labels) {
        EXPECT_GE(l.pos, 60);
        EXPECT_LE(l.pos, 860);
    }
}

TEST(SpectrogramExport, GoldenTextOneDecimalCoveredTimesAndComma)
{
    // 30 frames of 4 lines at 8 Hz (lines at 0, 1, 2, 3 Hz); lines 1 ... 2 in the limits.
    auto t = traceOf(30, 4, 8, [](std::int64_t f, int k) {
        if (f == 1 && k == 2)
            return NAN;
        return k == 1 ? 123.46f : 85.37f - static_cast<float>(f);
    });
    TFFTAnalysisSettings settings;
    settings.N = 8;
    settings.windowType = TWindowType::Blackman;
    settings.overlapPercent = 50;
    TFormatSettings comma;
    comma.decimalSeparator = ',';
    std::string text;
    // The writer passes its text to the callback in pieces; appending them gives the whole export.
    ASSERT_TRUE(writeFFTSpectrogramText([&](std::string_view s) { text += s; }, settings, t, {1, 2, false}, comma));
    std::string expected = "Spectrogram\r\n"
                           "ID:\tHP-07\r\n"
                           "Weighting:\tLinear weighting\r\n"
                           "Sampling Rate:\t8\r\n"
                           "FFT Length:\t8\r\n"
                           "FFT Time Window:\tBlackman-Harris\r\n"
                           "FFT Window Overlap (%):\t50,0\r\n"
                           "\r\n"
                           "Time\t1,0 Hz\t2,0 Hz\t\r\n"
                           "2024/03/01 12:00:00:000\t123,5\t85,4\t\r\n"
                           "2024/03/01 12:00:02:000\t123,5\tNAN\t\r\n"
                           "2024/03/01 12:00:04:000\t123,5\t83,4\t\r\n";
    // Only the header and first rows are compared in full. Each row ends with a tab before CR LF,
    // NaN is written NAN, and the text ends with three CR LFs.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find("2024/03/01 12:00:58:000\t123,5\t56,4\t\r\n\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), "\r\n\r\n\r\n");

    // The recorder covers only the last 20 s of the selection: its frames follow those.
    t.timeRange = TTimeRange(incMilliSecond(noon(), 40000), incMilliSecond(noon(), 60000));
    text.clear();
    writeFFTSpectrogramText([&](std::string_view s) { text += s; }, settings, t, {1, 2, false},
                            TFormatSettings::invariant());
    EXPECT_NE(text.find("\r\n2024/03/01 12:00:40:000\t123.5\t85.4\t\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n2024/03/01 12:00:40:667\t"), std::string::npos);
}

TEST(SpectrogramExport, StreamsToTheFileWithProgressAndCancelKeepsTheOldFile)
{
    const auto t = traceOf(2000, 16, 32, [](std::int64_t f, int k) { return static_cast<float>(f % 100 + k); });
    TFFTAnalysisSettings settings;
    settings.N = 32;
    snv::test::TempDir dir;
    const std::string name = dir.file("spectrogram.txt");
    snv::test::writeBytes(name, "previous");
    // With cancel already set, the export fails and the existing file keeps its bytes.
    TWrappedBool cancel;
    cancel.set();
    EXPECT_FALSE(exportFFTSpectrogram(name, settings, t, {1, 16, false}, TFormatSettings::invariant(), nullptr, &cancel));
    EXPECT_EQ(readFileBytes(name), "previous");

    struct Progress : IProgress {
        double max = 0, last = -1;
        void setMaximum(double m) override { max = m; }
        void setPosition(double p) override { last = p; }
        void setStepText(const std::string&) override {}
        void processMessages() override {}
    } progress;
    // Both the progress maximum and the last position are the frame count, 2000.
    EXPECT_TRUE(exportFFTSpectrogram(name, settings, t, {1, 16, false}, TFormatSettings::invariant(), &progress));
    const std::string bytes = readFileBytes(name);
    EXPECT_EQ(bytes.substr(0, 13), "Spectrogram\r\n");
    // The last row's tab and CR LF are followed by the three CR LFs that end the text.
    EXPECT_EQ(bytes.substr(bytes.size() - 9), "\t\r\n\r\n\r\n\r\n");
    EXPECT_EQ(progress.max, 2000);
    EXPECT_EQ(progress.last, 2000);
}

} // namespace

namespace {

TEST(SpectrogramExport, LevelsAreWrittenAsPrintfWritesThemWithOneDecimal)
{
    std::uint32_t state = 12345;
    const auto t = traceOf(64, 64, 128, [&](std::int64_t f, int k) {
        state = state * 1664525u + 1013904223u;
        if ((f + k) % 7 == 0)
            return static_cast<float>(static_cast<int>(state % 4000) - 1000) / 4.0f; // exact quarters: ties
        return static_cast<float>(state % 300000) / 1000.0f - 40.0f - (k == 3 ? 30000.0f : 0.0f);
    });
    TFFTAnalysisSettings settings;
    settings.N = 128;
    std::string text;
    writeFFTSpectrogramText([&](std::string_view s) { text += s; }, settings, t, {0.5, 64, false},
                            TFormatSettings::invariant());
    // Starts at the first data row. Each frame first skips its time column. After a row's last
    // value, pos sits before CR LF, so the next tab search ends the next row's time.
    std::size_t pos = text.find("\r\n2024/");
    for (std::int64_t f = 0; f < 64; ++f) {
        pos = text.find('\t', pos) + 1;
        for (int k = 1; k < 64; ++k) {
            const std::size_t end = text.find('\t', pos);
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.1f", static_cast<double>(t.levels.at(f, k)));
            // A level that printf writes as -0.0 is expected as 0.0; every other text must equal
            // the printf result.
            const std::string wanted = std::string(expected) == "-0.0" ? "0.0" : expected;
            ASSERT_EQ(text.substr(pos, end - pos), wanted) << f << " " << k;
            pos = end + 1;
        }
    }
}

} // namespace
