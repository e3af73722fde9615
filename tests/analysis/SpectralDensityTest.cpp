/*
 * Tests the spectral probability density pipeline on FFT traces built by hand. Per-line statistics
 * feed densityLevelRange and percentileSeries, and spectralDensityMap counts each level into a 1
 * dB row of its line. densityImage, the colour bar helpers and the text export then draw or write
 * that map. Line groups and column lines map frequency lines to plot columns on linear or
 * logarithmic axes.
 */
#include "analysis/FFTLineStatistics.h"
#include "analysis/SpectralDensity.h"
#include "analysis/SpectralDensityExport.h"
#include "support/TempDir.h"

#include "core/AtomicFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;

namespace {

// A recorder whose lines hold the given levels (one vector per line, NaN
// for none), calibration 0.
TFFTTraceResult spectralDensityTraceOf(const std::vector<std::vector<float>>& lineLevels, double fs, std::int64_t frames)
{
    TFFTTraceResult t;
    t.hydrophoneId = "HP-07";
    t.fs = fs;
    const int lines = static_cast<int>(lineLevels.size());
    t.levels = TFFTLevelMatrix(frames, lines);
    // Energy sums per line, 10^(L/10) over the frames that hold a level, handed to the statistics
    // together with the level matrix.
    std::vector<double> sums(static_cast<std::size_t>(lines), 0.0);
    for (int k = 0; k < lines; ++k)
        for (std::int64_t f = 0; f < frames; ++f) {
            // Frames beyond a line's list get NaN, so a shorter list means missing levels.
            const float v = f < static_cast<std::int64_t>(lineLevels[k].size()) ? lineLevels[k][f] : NAN;
            t.levels.frame(f)[static_cast<std::size_t>(k)] = v;
            if (!std::isnan(v))
                sums[static_cast<std::size_t>(k)] += std::pow(10.0, v / 10.0);
        }
    // The statistics result is dereferenced without a check, so these inputs must produce one.
    t.statistics = *computeFFTLineStatistics(t.levels, sums, 0.0, 1, nullptr);
    return t;
}

TEST(DensityLevelRange, HoldsTheLowestLevelAndRoundsTheHighest)
{
    struct Case {
        float lowest, highest;
        int lo, hi;
    } cases[] = {
        {43.2f, 87.6f, 40, 100}, // 60 rows
        {46.0f, 87.6f, 40, 100}, // rounding to 50 would leave 46 ... 50 out
        {50.0f, 85.0f, 50, 90},  // 85 rounds to 80 (halves to even)
        {-3.5f, 55.0f, -10, 70},
    };
    // One line with two frames holds the lowest and highest level: lo is the multiple of 10 at or
    // below the lowest, and hi the highest rounded to a multiple of 10, plus 10, e.g. 87.6 -> 90
    // -> 100.
    for (const Case& c : cases) {
        const auto t = spectralDensityTraceOf({{c.lowest, c.highest}}, 48000, 2);
        const auto r = densityLevelRange(t.statistics);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->lo, c.lo) << c.lowest;
        EXPECT_EQ(r->hi, c.hi) << c.highest;
        EXPECT_LE(r->lo, c.lowest);
        EXPECT_GT(r->hi, c.highest);
    }
    // Only missing levels give no range.
    EXPECT_FALSE(densityLevelRange(spectralDensityTraceOf({{NAN}, {NAN}}, 48000, 1).statistics));
}

TEST(SpectralDensityMap, CountsEveryLevelOnceAndIntegratesToOne)
{
    const auto t = spectralDensityTraceOf({{46.2f, 47.9f, 47.1f}, {60.0f, NAN, 60.5f}, {NAN, NAN, NAN}, {85.0f, 70.25f, 46.0f}},
                           8000, 3);
    // With N = 8, a cell's density is its count over all 8 levels times N / fs, so one level gives
    // 1/8 * 8/8000, and the cells sum to 1 when multiplied by the line spacing fs / N.
    const auto map = spectralDensityMap(t, 8);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->lo, 40);
    EXPECT_EQ(map->rows, 50); // 85 rounds to 80, plus 10
    const double perLevel = 1.0 / 8 * 8 / 8000.0;
    // The row index is the level minus lo, rounded down: 46.2 is row 6 and 70.25 is row 30.
    EXPECT_DOUBLE_EQ(map->density(0, 6), perLevel);     // 46.2
    EXPECT_DOUBLE_EQ(map->density(0, 7), 2 * perLevel); // 47.9, 47.1
    EXPECT_DOUBLE_EQ(map->density(1, 20), 2 * perLevel);
    EXPECT_DOUBLE_EQ(map->density(3, 6), perLevel);  // 46.0
    EXPECT_DOUBLE_EQ(map->density(3, 30), perLevel); // 70.25
    EXPECT_DOUBLE_EQ(map->density(3, 45), perLevel); // 85.0
    EXPECT_DOUBLE_EQ(map->maxPD, 2 * perLevel);
    double sum = 0;
    for (double pd : map->pd)
        sum += pd * map->fs / map->N;
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(FFTLineGroups, LinearAxis)
{
    const auto g4096 = fftLineGroups(4096, false);
    ASSERT_EQ(g4096.size(), 204u);
    EXPECT_EQ(g4096.front().first, 1);
    EXPECT_EQ(g4096.front().count, 10);
    EXPECT_EQ(g4096.front().centre, 6);
    EXPECT_EQ(g4096.back().first, 2031);
    EXPECT_EQ(g4096.back().first + g4096.back().count - 1, 2040);
    const auto g512 = fftLineGroups(512, false);
    ASSERT_EQ(g512.size(), 254u);
    EXPECT_EQ(g512.front().first, 1);
    EXPECT_EQ(g512.back().first, 254);
    EXPECT_EQ(g512.back().count, 1);
}

TEST(FFTLineGroups, LogarithmicAxis)
{
    const auto g = fftLineGroups(4096, true);
    ASSERT_EQ(g.size(), 94u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(g[static_cast<std::size_t>(i)].first, i + 1);
        EXPECT_EQ(g[static_cast<std::size_t>(i)].count, 1);
    }
    EXPECT_EQ(g[15].first, 17); // line 16 belongs to no group
    EXPECT_EQ(g[15].count, 2);
    EXPECT_EQ(g[16].first, 19);
}

TEST(PercentileSeries, EnergyMeanOfEachGroupAndNoPointForAMissingLevel)
{
    // N = 1024: linear groups of 2 lines from line 1.
    std::vector<std::vector<float>> lines(512, std::vector<float>{50.0f});
    lines[1] = {60.0f};
    lines[2] = {70.0f};
    lines[3] = {NAN};
    const auto t = spectralDensityTraceOf(lines, 1024, 1);
    const auto points = percentileSeries(t.statistics, TPercentile::Leq, 1024, 1024, false);
    ASSERT_FALSE(points.empty());
    EXPECT_DOUBLE_EQ(points[0].x, 2.0); // lines 1, 2 at line 2 (1 Hz apart)
    // Energy mean of 60 and 70 dB: (10^6 + 10^7) / 2.
    EXPECT_NEAR(points[0].y, 10 * std::log10((1e6 + 1e7) / 2), 1e-4);
    EXPECT_DOUBLE_EQ(points[1].x, 6.0); // lines 3, 4 give no point; the next group is lines 5, 6
    EXPECT_NEAR(points[1].y, 50.0, 1e-4);
    // one level per line: L50 is it, L1 and L5 are missing
    EXPECT_TRUE(percentileSeries(t.statistics, TPercentile::L1, 1024, 1024, false).empty());
    EXPECT_FALSE(percentileSeries(t.statistics, TPercentile::L50, 1024, 1024, false).empty());
}

TEST(DensityPicture, ColumnsAndRows)
{
    const auto logLines = densityColumnLines(4096, true);
    EXPECT_EQ(logLines[0], 1);
    EXPECT_EQ(logLines[1], 1);
    EXPECT_EQ(logLines[2047], 2047);
    EXPECT_TRUE(std::is_sorted(logLines.begin(), logLines.end()));
    const auto linLines = densityColumnLines(4096, false);
    EXPECT_EQ(linLines[5], 5);

    const auto t = spectralDensityTraceOf({{NAN}, {41.5f}, {43.5f}, {NAN}}, 8, 1);
    const auto map = *spectralDensityMap(t, 8);
    // The red stop at 0.5 is added last and sorted in; the white expected below puts filled cells
    // at the top stop, 1.
    TColourMap grey("Greyscale");
    grey.add(0, opaqueRGB(0, 0, 0));
    grey.add(1, opaqueRGB(255, 255, 255));
    grey.add(0.5, opaqueRGB(255, 0, 0));
    grey.doSort();
    const TArgbImage image = densityImage(map, grey, false, true);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, map.rows);
    // line 1's level 41.5 is row 1 from the bottom; line 2's 43.5 row 3
    EXPECT_EQ(image.pixel(1, map.rows - 2), opaqueWhite); // density 1: last stop
    EXPECT_EQ(image.pixel(2, map.rows - 4), opaqueWhite);
    // An empty cell is white, not the black of stop 0.
    EXPECT_EQ(image.pixel(0, map.rows - 1), opaqueWhite); // density 0
    // With the last flag false, every pixel is white.
    const TArgbImage off = densityImage(map, grey, false, false);
    EXPECT_TRUE(std::all_of(off.pixels.begin(), off.pixels.end(), [](std::uint32_t p) { return p == opaqueWhite; }));
}

TEST(ColourBar, PlacedBesideThePlotAndEmptyWhenTooLow)
{
    TColourMap grey("Greyscale");
    grey.add(0, opaqueRGB(0, 0, 0));
    grey.add(1, opaqueRGB(255, 255, 255));
    // Left is 50 + 400 + 5, and the bar is 10 px wide; top is 20 + 1, and bottom ends the 302 - 2
    // = 300 rows at 320.
    const TPixelRect r = colourBarRect(50, 20, 400, 302);
    EXPECT_EQ(r.left, 455);
    EXPECT_EQ(r.right, 464);
    EXPECT_EQ(r.top, 21);
    EXPECT_EQ(r.bottom, 320);
    // Height 302 gives 300 rows: the top row is value 1 (white), falling linearly towards 0 going
    // down.
    const TArgbImage bar = colourBarImage(302, grey);
    ASSERT_EQ(bar.width, 10);
    ASSERT_EQ(bar.height, 300);
    EXPECT_EQ(bar.pixel(0, 0), opaqueRGB(255, 255, 255));
    EXPECT_EQ(bar.pixel(9, 150), opaqueRGB(128, 128, 128)); // (300 - 150) / 300 = 0.5
    // Heights of 2 or less leave no rows.
    for (const int h : {0, 1, 2})
        EXPECT_EQ(colourBarImage(h, grey).pixels.size(), 0u) << h;
}

TEST(SpectralDensityExport, GoldenTextWithCommaSeparator)
{
    // N = 8 at 8 Hz: lines 1 Hz apart, lines 1 ... 3 written.
    const auto t = spectralDensityTraceOf({{50.0f, 52.0f}, {61.3f, 62.0f, 63.6f}, {}, {70.0f, 71.5f, 74.0f}}, 8, 3);
    TFFTAnalysisSettings settings;
    settings.N = 8;
    settings.windowType = TWindowType::Hann;
    settings.overlapPercent = 50;
    const auto map = *spectralDensityMap(t, 8);
    TFormatSettings comma;
    comma.decimalSeparator = ',';
    std::string text;
    // The writer hands over text in pieces through the callback; they are appended here in order.
    writeSpectralDensityText([&](std::string_view s) { text += s; }, settings, t, map, comma);

    std::string expected = "Spectral Probability Densities\r\n\r\n"
                           "ID:\tHP-07\r\n"
                           "Weighting:\tLinear weighting\r\n"
                           "Sampling Rate:\t8\r\n"
                           "FFT Length:\t8\r\n"
                           "FFT Time Window:\tHanning\r\n"
                           "FFT Window Overlap (%):\t50%\r\n"
                           "\r\n"
                           "Percentiles\r\n"
                           "Frequency (Hz)\t1,0\t2,0\t3,0\r\n"
                           "L1\tNaN\tNaN\tNaN\r\n"
                           "L5\tNaN\tNaN\tNaN\r\n"
                           "L50\t63,6\tNaN\t74,0\r\n"
                           "L95\t61,3\tNaN\t70,0\r\n"
                           "L99\t61,3\tNaN\t70,0\r\n"
                           "Leq\t62,4\tNaN\t72,2\r\n"
                           "\r\n"
                           "Probability Density Map\r\n"
                           "Frequency (Hz)\t1,0\t2,0\t3,0\r\n";
    // lo 50 (lowest 50.0), hi 80 (74 rounds to 70, plus 10); 8 levels, each 1/8 per Hz per dB.
    const auto cell = [](bool set) { return set ? std::string("1,2500000E-1") : std::string("0,0000000E+0"); };
    // 30 rows from 50 dB, one per dB, each labelled with its 1 dB band.
    for (int r = 0; r < 30; ++r) {
        expected += std::to_string(50 + r) + "dB to " + std::to_string(51 + r) + "dB";
        expected += '\t' + cell(r == 11 || r == 12 || r == 13);
        expected += '\t' + cell(false);
        expected += '\t' + cell(r == 20 || r == 21 || r == 24);
        expected += "\r\n";
    }
    EXPECT_EQ(text, expected);
}

TEST(SpectralDensityExport, FileEndsWithAnExtraLineBreakAndReportsProgress)
{
    const auto t = spectralDensityTraceOf({{50.0f}, {60.0f}, {70.0f}, {80.0f}}, 8, 1);
    TFFTAnalysisSettings settings;
    settings.N = 8;
    const auto map = *spectralDensityMap(t, 8);
    snv::test::TempDir dir;
    const std::string name = dir.file("density.txt");
    // Records the last maximum and position the export reports.
    struct Progress : IProgress {
        double max = 0, last = -1;
        void setMaximum(double m) override { max = m; }
        void setPosition(double p) override { last = p; }
        void setStepText(const std::string&) override {}
        void processMessages() override {}
    } progress;
    // Invariant settings plus the progress sink; the file is then read back as raw bytes.
    exportSpectralDensity(name, settings, t, map, TFormatSettings::invariant(), &progress);
    const std::string bytes = readFileBytes(name);
    EXPECT_EQ(bytes.substr(0, 32), "Spectral Probability Densities\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
    // One progress step per map row, ending at the row count.
    EXPECT_EQ(progress.max, map.rows);
    EXPECT_EQ(progress.last, map.rows);
}

} // namespace
