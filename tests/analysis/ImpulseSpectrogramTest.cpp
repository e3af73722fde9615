// Issue fault 6: the band spectrogram of a 29 s selection with an impulse
// every 5 s missed the impulse at the 10 s mark.  The levels it was given
// held every impulse (the exposure window and the exports read the same
// ones); each pixel column showed one period, Floor(x / iw * N) in floating
// point, which skips periods when the image has fewer columns than periods
// and, one column per period, names the period before at some columns
// (250 / 290 * 290 is 249.99...).  A column now shows the loudest of the
// periods it covers, counted in integers.

#include "BandFixtures.h"
#include "analysis/BandSpectrogram.h"
#include "analysis/BandSpectrogramExport.h"
#include "recordings/RecorderFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace snv;
using namespace snv::test;

namespace {

constexpr int impulseEvery = 50; // periods of 0.1 s
constexpr int periodCount = 290;

// 29 s of 0.1 s periods at 60 dB in three bands, 120 dB in the periods of
// the impulses at 0, 5, 10, 15, 20 and 25 s.
std::vector<TLeqLpkSEL> impulseSelection(THydrophones& project)
{
    auto file = constantFile("H1", T0(), 0.1, periodCount, 70, {60, 60, 60});
    for (int k = 0; k < periodCount; k += impulseEvery)
        for (auto& band : file->spectrum)
            band[static_cast<std::size_t>(k)] = 120;
    addCalibrated(project, std::move(file));
    TLevelMaps maps;
    TWeighting linear;
    linear.linear = true;
    project.levelsMapsWithTimeRange({T0(0), T0(29)}, linear, maps, {}, nullptr, nullptr);
    return maps["H1"];
}

} // namespace

TEST(ImpulseSpectrogram, EveryImpulseShowsInTheImageAndTheExport)
{
    THydrophones project;
    const std::vector<TLeqLpkSEL> periods = impulseSelection(project);
    ASSERT_EQ(periods.size(), static_cast<std::size_t>(periodCount));
    for (int k = 0; k < periodCount; k += impulseEvery)
        ASSERT_EQ(periods[static_cast<std::size_t>(k)].spect[0], 120) << k;

    const TColourMap map = greyscale();
    const std::vector<double> weights(3, 0.0);
    // Fewer columns than periods, one per period, and more.
    for (const int iw : {100, 218, 264, 267, 290, 580, 690}) {
        SCOPED_TRACE(testing::Message() << iw << " columns");
        const TBandImage image = bandSpectrogramImage(periods, weights, map, {50, 120}, iw, 30);
        ASSERT_EQ(image.width, iw);
        // One run of white columns per impulse, each covering its period.
        std::vector<int> shown;
        bool inRun = false;
        for (int x = 0; x < iw; ++x) {
            const bool white = image.at(x, 15) == map.colour(1.0);
            if (white && !inRun) {
                const TColumnPeriods covered = bandSpectrogramPeriodsOfColumn(x, iw, periodCount);
                shown.push_back(covered.last / impulseEvery * impulseEvery);
                EXPECT_GE(shown.back(), covered.first);
            }
            inRun = white;
        }
        EXPECT_EQ(shown, (std::vector<int>{0, 50, 100, 150, 200, 250}));
    }

    // The export lists every period, the impulses at 0, 5, ... 25 s.
    TempDir dir;
    const std::string name = dir.file("levels.txt");
    TWeighting linear;
    linear.linear = true;
    linear.weightingLabel = "Lin";
    ASSERT_TRUE(writeBandSpectrogramLevels(name, "H1", linear, project[0].bands, periods, {T0(0), T0(29)},
                                           TFormatSettings::invariant()));
    std::istringstream text(readBytes(name));
    std::vector<std::string> impulseTimes;
    for (std::string line; std::getline(text, line);)
        if (line.find("\t120.0\t120.0\t120.0\t") != std::string::npos)
            impulseTimes.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(impulseTimes, (std::vector<std::string>{"2023/01/05 12:00:00:000", "2023/01/05 12:00:05:000",
                                                       "2023/01/05 12:00:10:000", "2023/01/05 12:00:15:000",
                                                       "2023/01/05 12:00:20:000", "2023/01/05 12:00:25:000"}));
}

// The periods of every column, worked in integers: a column covers the
// periods from its first to the next column's first.
TEST(ImpulseSpectrogram, ColumnsCoverEveryPeriodOnce)
{
    struct Case {
        int x, iw, n, first, last;
    };
    const Case cases[] = {
        {250, 290, 290, 250, 250}, // 250 / 290 * 290 is 249.99... in floating point
        {69, 200, 290, 100, 100}, {70, 200, 290, 101, 101},  {0, 10, 3, 0, 0},   {4, 10, 3, 1, 1},
        {9, 10, 1000, 900, 999},   {0, 3, 10, 0, 2},   {2, 3, 10, 6, 9},
    };
    for (const Case& c : cases) {
        const TColumnPeriods p = bandSpectrogramPeriodsOfColumn(c.x, c.iw, c.n);
        EXPECT_EQ(p.first, c.first) << c.x << " of " << c.iw << " over " << c.n;
        EXPECT_EQ(p.last, c.last) << c.x << " of " << c.iw << " over " << c.n;
    }
    for (const int n : {1, 7, 290, 1000})
        for (const int iw : {1, 13, 290, 690}) {
            int expected = 0;
            for (int x = 0; x < iw; ++x) {
                const TColumnPeriods p = bandSpectrogramPeriodsOfColumn(x, iw, n);
                if (iw <= n) {
                    ASSERT_EQ(p.first, expected) << x;
                    expected = p.last + 1;
                }
                ASSERT_LE(p.first, p.last);
            }
            if (iw <= n) {
                EXPECT_EQ(expected, n);
            }
        }
}

// The band windows are handed the time their periods span: over a selection
// that starts and ends inside periods, the exported rows give each period
// its own start (the selection's start plus i / n of its length would not).
TEST(ImpulseSpectrogram, ExportedRowsAreThePeriodStarts)
{
    THydrophones project;
    addCalibrated(project, constantFile("H1", T0(), 0.1, 30, 70, {60}));
    const TTimeRange selection(T0(0.05), T0(2.95)); // periods 1 ... 28 lie in it
    const TTimeRange span = project.levelsMapsSpan(selection);
    EXPECT_EQ(span.startTime, T0(0.1));
    EXPECT_EQ(span.endTime, T0(2.9));
    TLevelMaps maps;
    project.levelsMapsWithTimeRange(selection, unweighted(), maps, {}, nullptr, nullptr);
    ASSERT_EQ(maps["H1"].size(), 28u);

    TempDir dir;
    const std::string name = dir.file("levels.txt");
    ASSERT_TRUE(writeBandSpectrogramLevels(name, "H1", unweighted(), project[0].bands, maps["H1"], span,
                                           TFormatSettings::invariant()));
    std::istringstream text(readBytes(name));
    std::vector<std::string> times;
    for (std::string line; std::getline(text, line);)
        if (line.rfind("2023/", 0) == 0)
            times.push_back(line.substr(0, line.find('\t')));
    ASSERT_EQ(times.size(), 28u);
    for (std::size_t p = 0; p < times.size(); ++p)
        EXPECT_EQ(times[p], formatDateTime("yyyy/mm/dd hh:nn:ss:zzz", T0(0.1 * static_cast<double>(p + 1)))) << p;
    // No span for a selection inside one period.
    EXPECT_FALSE(project.levelsMapsSpan({T0(0.52), T0(0.58)}).exists());
}
