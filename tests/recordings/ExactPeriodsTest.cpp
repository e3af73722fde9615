// Every period of a project read at its own time, once: the period grid
// through the engine's look-ups, statistics, exports and views, at every
// period length a user can set (0.1 s above all, where 0.3 s / 0.1 s is a
// hair below 3).

#include "core/MessageBox.h"
#include "RecorderFixtures.h"

#include "core/ColourMap.h"
#include "core/Helper.h"
#include "recordings/ProjectExports.h"
#include "recordings/SpectrogramImage.h"
#include "recordings/SpectrogramParams.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace snv;
using namespace snv::test;

namespace {

std::vector<TLevelsStatistics> statisticsOf(THydrophones& project, const TTimeRange& tr)
{
    return project.levelsWithTimeRange(tr, unweighted(), {}, {}, nullptr, nullptr);
}

// The instants of period k of a grid: its first, middle and last millisecond.
std::vector<std::int64_t> instantsOf(const TPeriodGrid& grid, std::int64_t k)
{
    const std::int64_t first = grid.startOf(k);
    const std::int64_t next = grid.startOf(k + 1);
    return {first, first + (next - first) / 2, next - 1};
}

// A level file of n periods of dt from T0() whose period k holds the Leq
// level(k) and the band level band(k) (one band).
template <class Level, class Band>
std::unique_ptr<TLevFile> numberedFile(const std::string& id, TDateTime start, double dt, std::int64_t n,
                                       Level level, Band band)
{
    auto file = levFile(id, start, dt, {}, {0});
    file->data.resize(static_cast<std::size_t>(n));
    file->spectrum[0].resize(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k) {
        file->data[static_cast<std::size_t>(k)] = {level(k), level(k) + 10};
        file->spectrum[0][static_cast<std::size_t>(k)] = band(k);
    }
    return file;
}

} // namespace

// A million periods of each length a user can set (a seventh of them under
// the sanitizers), period k holding the level k / 1000 (so a level read
// names its period) and the band level 1 + k mod 250.  The start, the
// middle and the last millisecond of period k all read period k, and k is
// drawn at its own start, through:
//   TLevFileTimeline, by time (fileAt, span.periodAt) and by project period
//     (periodCursor, span.periodOf)                               every period
//   THydrophone::periodLevels: the level chart's levels            every period
//   TSpectrogramParams::loadCache (THydrophone::allSamplesSpectrumByte):
//     spectrogram rows                                            every period
//   TLevFile::endTime, THydrophone::periodCount,
//     THydrophones::totalSamples                                  the span
//   THydrophones::levelsWithTimeRange of 100000 periods            those periods
//   TLevFile::getSample, THydrophone::getSample                   every 11th period
//   THydrophones::selectedPeriodRange (startEndIndexWithTimeRange)
//     of the selection of period k alone                          every 101st period
//   TSpectrogramParams::displayStartInd, displayEndInd            every 101st period
// (TPeriodGrid itself, the times of indexToOverallTime and the level chart's
// trace are checked in their own tests.)
TEST(ExactPeriods, EveryPeriodIsReadAtItsOwnTimeAtEveryLength)
{
    // A seventh of them under the sanitizers, whose bookkeeping of every
    // array element is slow.
    constexpr std::int64_t n = 1000000 / sanitizerStride;
    const auto level = [](std::int64_t k) { return static_cast<double>(k) / 1000.0; };
    const auto band = [](std::int64_t k) { return static_cast<double>(1 + k % 250); };
    const auto periodOf = [](double leq) { return std::llround(leq * 1000); };
    // One series for every length (fresh memory costs more here than the look-ups).
    THydrophones project;
    THydrophone& phone = addCalibrated(project, numberedFile("H1", T0(), 1, n, level, band));
    std::vector<double> leqs(n), lpeaks(n);
    TSpectrogramParams spectrogram;
    double energy = 0;
    for (std::int64_t k = 12345; k < 12345 + 100000; ++k)
        energy += std::pow(10.0, level(k) / 10);
    const double partLeq = 10 * std::log10(energy / 100000);
    for (const double dt : {0.001, 0.05, 0.1, 0.125, 0.2, 0.3, 0.333333, 0.5, 1.0, 60.0, 3600.0}) {
        SCOPED_TRACE(testing::Message() << "dt = " << dt);
        phone.levFileForEdit(0).dt = dt;
        const TLevFile& file = phone.levFile(0);
        const TPeriodGrid grid = project.periodGrid();
        ASSERT_TRUE(grid.usable());
        ASSERT_EQ(file.endTime(), grid.timeOf(n));
        ASSERT_EQ(project.totalSamples(), n);
        ASSERT_EQ(phone.periodCount(), static_cast<std::size_t>(n));

        const std::shared_ptr<const TLevFileTimeline> timeline = phone.timeline(grid);
        TLevFileTimeline::Cursor byPeriod = timeline->periodCursor();
        for (std::int64_t k = 0; k < n; ++k) {
            for (const std::int64_t t : instantsOf(grid, k)) {
                ASSERT_EQ(timeline->fileAt(t), 0) << k;
                ASSERT_EQ(timeline->span(0).periodAt(t), k);
            }
            ASSERT_EQ(byPeriod.fileAt(k), 0) << k;
            ASSERT_EQ(timeline->span(0).periodOf(k, grid.startOf(k)), k);
        }

        phone.periodLevels(grid, 0, leqs, lpeaks, {}, {});
        for (std::int64_t k = 0; k < n; ++k)
            ASSERT_EQ(periodOf(leqs[static_cast<std::size_t>(k)]), k);

        spectrogram.loadCache(project, "H1", nullptr);
        ASSERT_EQ(spectrogram.cache.rows(), static_cast<std::size_t>(n));
        for (std::int64_t k = 0; k < n; ++k)
            ASSERT_EQ(spectrogram.cache.at(static_cast<std::size_t>(k), 0), band(k)) << k;

        constexpr std::int64_t from = 12345;
        constexpr std::int64_t count = 100000;
        const auto part = statisticsOf(project, {grid.timeOf(from), grid.timeOf(from + count)});
        ASSERT_EQ(part.size(), 1u);
        EXPECT_NEAR(part[0].average.duration, static_cast<double>(count) * dt, 1e-9 * static_cast<double>(count) * dt);
        EXPECT_NEAR(part[0].average.Leq, partLeq, 1e-9);

        for (std::int64_t k = 0; k < n; k += 11)
            for (const std::int64_t t : instantsOf(grid, k)) {
                const TDateTime at = millisToDateTime(t);
                ASSERT_EQ(periodOf(file.getSample(at).Leq), k) << k;
                ASSERT_EQ(periodOf(phone.getSample(at).Leq), k) << k;
            }

        for (std::int64_t k = 0; k < n; k += 101) {
            const TTimeRange alone(grid.timeOf(k), grid.timeOf(k + 1));
            std::int64_t first = 0;
            std::int64_t last = 0;
            project.selectedPeriodRange(alone, first, last);
            ASSERT_EQ(first, k) << k;
            ASSERT_EQ(last, k) << k;
            const TTimeRange shown(alone.startTime, millisToDateTime(grid.startOf(k + 1) - 1));
            ASSERT_EQ(spectrogram.displayStartInd(shown), k);
            ASSERT_EQ(spectrogram.displayEndInd(shown), k);
        }
    }
}

namespace {

// Thirty periods of dt from T0(), period k holding 40 + k dB, also in its
// one band.
THydrophone& fortyPlusK(THydrophones& project, double dt)
{
    const auto level = [](std::int64_t k) { return 40.0 + static_cast<double>(k); };
    return addCalibrated(project, numberedFile("H1", T0(), dt, 30, level, level));
}

double energyMean(std::int64_t first, std::int64_t last)
{
    double sum = 0;
    for (std::int64_t k = first; k <= last; ++k)
        sum += std::pow(10.0, (40.0 + static_cast<double>(k)) / 10.0);
    return 10 * std::log10(sum / static_cast<double>(last - first + 1));
}

// The level column and the times of the period rows of the export text.
struct PeriodRows {
    std::vector<std::string> times;
    std::vector<std::string> levels;
};

PeriodRows periodRowsOf(const std::string& text)
{
    PeriodRows rows;
    std::istringstream lines(text);
    std::string line;
    bool table = false;
    while (std::getline(lines, line)) {
        if (line.rfind("Time\t", 0) == 0) {
            table = true;
            continue;
        }
        if (!table || line.size() < 24 || line[4] != '/')
            continue;
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        rows.times.push_back(cells.at(0));
        rows.levels.push_back(cells.at(3));
    }
    return rows;
}

} // namespace

// Issue faults 1, 2 and 3: at 0.1 s the period holding a time was found by a
// bare floor of a quotient (0.3 / 0.1 is 2.999...), so that a selection of
// the fourth period read the third, and the sample levels repeated some
// periods and never showed the ones after them.  Period k holds 40 + k dB:
// every reading names its period.
TEST(ExactPeriods, EveryPeriodOfAProjectIsReadOnceAtItsOwnTime)
{
    for (const double dt : {0.1, 0.3, 0.333333, 0.125, 1.0}) {
        SCOPED_TRACE(testing::Message() << "dt = " << dt);
        THydrophones project;
        THydrophone& phone = fortyPlusK(project, dt);
        const TPeriodGrid grid = project.periodGrid();

        // The statistics of each period alone give its level; of the whole
        // span, the energy mean of all thirty.
        for (std::int64_t k = 0; k < 30; ++k) {
            const auto s = statisticsOf(project, {grid.timeOf(k), grid.timeOf(k + 1)});
            ASSERT_EQ(s.size(), 1u);
            EXPECT_NEAR(s[0].average.Leq, 40.0 + static_cast<double>(k), 1e-9) << k;
            EXPECT_NEAR(s[0].average.duration, dt, 1e-12) << k;
            EXPECT_NEAR(s[0].average.spect[0], 40.0 + static_cast<double>(k), 1e-9) << k;
            // The look-ups at the period's start.
            EXPECT_EQ(phone.levFile(0).getSample(grid.timeOf(k)).Leq, 40.0 + static_cast<double>(k));
            EXPECT_EQ(phone.getSample(grid.timeOf(k)).Leq, 40.0 + static_cast<double>(k));
            EXPECT_EQ(phone.spectrumAtTime(grid.timeOf(k), 0), 40.0 + static_cast<double>(k));
        }
        const auto whole = statisticsOf(project, {project.startTime(), project.endTime()});
        EXPECT_NEAR(whole[0].average.Leq, energyMean(0, 29), 1e-9);

        // The level maps the analysis windows read.
        TLevelMaps maps;
        project.levelsMapsWithTimeRange({project.startTime(), project.endTime()}, unweighted(), maps, {},
                                        nullptr, nullptr);
        ASSERT_EQ(maps["H1"].size(), 30u);
        for (std::size_t k = 0; k < 30; ++k)
            EXPECT_EQ(maps["H1"][k].Leq, 40.0 + static_cast<double>(k)) << k;

        // The sample levels list each period once, in order, at its time.
        TExportScope scope;
        scope.selection = {project.startTime(), project.endTime()};
        scope.weighting = unweighted();
        scope.format = TFormatSettings::invariant();
        const PeriodRows rows = periodRowsOf(sampleLevelsClipboardText(project, whole, scope).text);
        ASSERT_EQ(rows.levels.size(), 30u);
        for (std::size_t k = 0; k < 30; ++k) {
            EXPECT_EQ(rows.levels[k], std::to_string(40 + k)) << k;
            EXPECT_EQ(rows.times[k], formatDateTime("yyyy/mm/dd hh:nn:ss:zzz", grid.timeOf(static_cast<std::int64_t>(k))));
        }

        // The chart draws period k at its time, and the spectrogram's row k
        // (column k of an image one column per period wide) holds its band.
        std::vector<double> leqs, lpeaks, weighted;
        std::vector<TDateTime> times;
        phone.allSamplesLeqLpkTime(leqs, lpeaks, weighted, times, 0, project.startTime(), unweighted(), nullptr);
        ASSERT_EQ(leqs.size(), 30u);
        TSpectrogramParams spectrogram;
        spectrogram.loadCache(project, "H1", nullptr);
        ASSERT_EQ(spectrogram.cache.rows(), 30u);
        TColourMap greys("Greys");
        greys.add(0, opaqueRGB(0, 0, 0));
        greys.add(1, opaqueRGB(255, 255, 255));
        spectrogram.colourMap = &greys;
        spectrogram.minWeightedLev = 40;
        spectrogram.maxWeightedLev = 69;
        std::vector<std::uint32_t> pixels;
        spectrogramPixels(spectrogram, TTimeRange(spectrogram.cacheStartTime, spectrogram.cacheEndTime), 1, 30, pixels);
        for (std::size_t k = 0; k < 30; ++k) {
            EXPECT_EQ(leqs[k], 40.0 + static_cast<double>(k)) << k;
            EXPECT_EQ(times[k], grid.timeOf(static_cast<std::int64_t>(k)));
            EXPECT_EQ(spectrogram.cache.at(k, 0), 40 + k);
            // Level 40 + k on a scale from 40 to 69 dB: step Round(k / 29 * 255)
            // of 255, step 0 in the no-data colour.
            const double index = std::nearbyint(static_cast<double>(k) / 29 * 255);
            EXPECT_EQ(pixels[k], index == 0 ? greys.noDataColour : greys.colour(index / 255)) << k;
        }
    }
}

// Issue fault 4: the overview table gave a recorder that covers part of a
// selection the mean over its own periods, the export the mean over the
// whole selection.  The overall level is the exposure over the whole
// selection, every period counted: one number for both.
TEST(ExactPeriods, TheOverallLevelOfARecorderCoveringPartOfTheSelectionIsOneNumber)
{
    THydrophones project;
    fortyPlusK(project, 0.1);
    // B holds 60 dB over periods 10 ... 17 only.
    addCalibrated(project, constantFile("B", T0(1.0), 0.1, 8, 60, {60}));
    const TTimeRange selection(T0(0.5), T0(2.5)); // periods 5 ... 24
    const auto s = statisticsOf(project, selection);
    ASSERT_EQ(s.size(), 2u);
    // The energy mean of the eight periods B recorded: a recorder that was
    // not recording heard nothing, not silence.
    const double overallB = 60;
    EXPECT_NEAR(s[1].overallLevel(unweighted()), overallB, 1e-9);
    EXPECT_NEAR(s[0].overallLevel(unweighted()), energyMean(5, 24), 1e-9);

    TExportScope scope;
    scope.selection = selection;
    scope.weighting = unweighted();
    scope.format = TFormatSettings::invariant();
    const std::string text = overallLevelsText(project, s, scope);
    std::istringstream lines(text);
    std::string header, lineA, lineB;
    std::getline(lines, header);
    std::getline(lines, lineA);
    std::getline(lines, lineB);
    EXPECT_EQ(lineB.substr(0, lineB.find('\t', 6)), "\t\tLin\t" + levelText(overallB, scope.format));
    EXPECT_EQ(levelText(overallB, scope.format), "60");
}

// Issue fault 5: a new level file over a selection held the period running
// past its end.  It holds the periods that lie in the selection, those the
// statistics read.
TEST(ExactPeriods, ANewLevelFileHoldsThePeriodsTheStatisticsRead)
{
    TStderrMessageBox messages;
    struct Case {
        double dt, from, to;  // seconds from the start
        int first, count;     // the periods that lie in [from, to]
    };
    const Case cases[] = {
        {1, 2.5, 7.5, 3, 4},      {0.1, 0.25, 0.75, 3, 4}, {0.1, 0.3, 0.9, 3, 6},
        {0.1, 0.3, 0.91, 3, 6},   {0.3, 0.6, 2.1, 2, 5},   {0.125, 0.2, 1.0, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dt << " s: [" << c.from << ", " << c.to << "]");
        TempDir dir;
        THydrophones project;
        fortyPlusK(project, c.dt);
        const TTimeRange selection(T0(c.from), T0(c.to));
        const std::string name = dir.file("new.lvx");
        const TNewLevFileResult result = createNewLevFile(project, selection, "H1", "New", name);
        ASSERT_TRUE(result.written) << result.message;
        TTagList tags;
        const auto back = TLevFile::createFromXML(name, tags, messages);
        ASSERT_EQ(back->dataLength(), c.count);
        // The file keeps its start to the second.
        EXPECT_EQ(dateTimeToMillis(back->startTime) / 1000,
                  dateTimeToMillis(project.periodGrid().timeOf(c.first)) / 1000);
        for (int p = 0; p < c.count; ++p)
            EXPECT_NEAR(back->data[static_cast<std::size_t>(p)].Leq, 40.0 + c.first + p, 1e-6) << p;
        const auto s = statisticsOf(project, selection);
        EXPECT_NEAR(s[0].average.duration, c.count * c.dt, 1e-9);
        EXPECT_NEAR(s[0].average.Leq, energyMean(c.first, c.first + c.count - 1), 1e-9);
    }
}

// A recording in two files, the second starting ten minutes in, on whole
// seconds as file names give them.  At 1/3 s (typed 0.333333) the project's
// period 1800 starts at 599.999 s and the second file at 600 s: it continues
// the grid, and every period of both files is read exactly once, in order,
// by the statistics, the chart and the sample levels.
TEST(ExactPeriods, FilesOfOneRecordingContinueTheGridAcrossTheirJoin)
{
    TStderrMessageBox messages;
    for (const double dt : {0.333333, 1.0 / 3.0, 0.1, 0.3}) {
        SCOPED_TRACE(testing::Message() << "dt = " << dt);
        const auto periods = static_cast<std::int64_t>(std::llround(600 / dt));
        // Levels that name the period within any 500 in a row.
        const auto level = [](std::int64_t k) { return 20 + static_cast<double>(k % 500) / 10; };
        const auto second = [periods, level](std::int64_t k) { return level(periods + k); };
        THydrophones project;
        THydrophone& phone = addCalibrated(project, numberedFile("H1", T0(), dt, periods, level, level));
        auto later = numberedFile("H1", T0(600), dt, periods, second, second);
        ASSERT_TRUE(project.addLevFile(later, messages));
        const TPeriodGrid grid = project.periodGrid();
        const std::int64_t n = 2 * periods;
        ASSERT_EQ(project.totalSamples(), n);

        std::vector<double> leqs, lpeaks, weighted;
        std::vector<TDateTime> times;
        phone.allSamplesLeqLpkTime(leqs, lpeaks, weighted, times, 0, project.startTime(), unweighted(), nullptr);
        ASSERT_EQ(leqs.size(), static_cast<std::size_t>(n));
        for (std::int64_t k = 0; k < n; ++k)
            ASSERT_EQ(leqs[static_cast<std::size_t>(k)], level(k)) << k;

        // Around the join, period by period.
        for (std::int64_t k = periods - 20; k < periods + 20; ++k) {
            const auto s = statisticsOf(project, {grid.timeOf(k), grid.timeOf(k + 1)});
            ASSERT_NEAR(s[0].average.Leq, level(k), 1e-9) << k;
            ASSERT_EQ(phone.getSample(grid.timeOf(k)).Leq, level(k)) << k;
        }

        TExportScope scope;
        scope.selection = {grid.timeOf(periods - 200), grid.timeOf(periods + 200)};
        scope.weighting = unweighted();
        scope.format = TFormatSettings::invariant();
        const PeriodRows rows = periodRowsOf(sampleLevelsClipboardText(project, {}, scope).text);
        ASSERT_EQ(rows.levels.size(), 400u);
        for (std::size_t i = 0; i < 400; ++i)
            ASSERT_EQ(rows.levels[i], levelText(level(periods - 200 + static_cast<std::int64_t>(i)), scope.format))
                << i;
    }
}

// A recorder starting between two period starts of the project (50 ms
// after the start of period 0 at 0.1 s): project period k reads the
// recorder's period holding k's start, in the statistics and on the chart
// alike, and the chart takes in the period holding its last millisecond.
TEST(ExactPeriods, ARecorderOffTheGridIsDrawnAsTheStatisticsReadIt)
{
    THydrophones project;
    fortyPlusK(project, 0.1);
    std::vector<double> levels;
    for (int k = 0; k < 10; ++k)
        levels.push_back(70 + k);
    THydrophone& late = addCalibrated(project, levFile("B", T0(0.05), 0.1, levels, {0}));
    ASSERT_EQ(project.startSampleForPhone(late), 0);
    const TPeriodGrid grid = project.periodGrid();

    std::vector<double> leqs, lpeaks, weighted;
    std::vector<TDateTime> times;
    late.allSamplesLeqLpkTime(leqs, lpeaks, weighted, times, 0, project.startTime(), unweighted(), nullptr);
    ASSERT_EQ(leqs.size(), 11u); // periods 0 ... 10: B's last millisecond, 1.049 s, lies in period 10
    EXPECT_TRUE(std::isnan(leqs[0])); // period 0 starts before B
    for (std::int64_t k = 1; k <= 10; ++k) {
        EXPECT_EQ(leqs[static_cast<std::size_t>(k)], 70.0 + static_cast<double>(k - 1)) << k;
        const auto s = statisticsOf(project, {grid.timeOf(k), grid.timeOf(k + 1)});
        EXPECT_NEAR(s[1].average.Leq, leqs[static_cast<std::size_t>(k)], 1e-9) << k;
    }
}
