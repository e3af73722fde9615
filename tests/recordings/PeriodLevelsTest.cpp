#include "recordings/PeriodLevels.h"

#include "RecorderFixtures.h"

#include "recordings/Hydrophones.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

using namespace snv;
using namespace snv::test;

namespace {

bool sameLevel(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Levels that differ from period to period, with missing ones.
std::unique_ptr<TLevFile> variedFile(const std::string& id, TDateTime start, int periods, int bands,
                                     std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-90, -10);
    std::vector<double> leqs(static_cast<std::size_t>(periods));
    for (double& l : leqs)
        l = rng() % 17 == 0 ? missing : u(rng);
    auto file = levFile(id, start, 0.1, leqs, std::vector<double>(static_cast<std::size_t>(bands), 0.0),
                        id + "_" + std::to_string(seed) + ".lvx");
    for (auto& row : file->spectrum)
        for (double& v : row)
            v = rng() % 13 == 0 ? missing : u(rng);
    return file;
}

// Every period of the views against the level maps of the same selection.
void expectSameAsMaps(const THydrophones& project, const TTimeRange& selection)
{
    TLevelMaps maps;
    project.levelsMapsWithTimeRange(selection, unweighted(), maps, {}, nullptr, nullptr);
    const TPeriodLevelsMap views = project.periodLevelsWithTimeRange(selection);
    ASSERT_EQ(views.size(), maps.size());
    for (const auto& [id, records] : maps) {
        SCOPED_TRACE(id);
        const TPeriodLevels& view = views.at(id);
        ASSERT_EQ(view.size(), records.size());
        ASSERT_EQ(view.bandCount(), records.empty() ? view.bandCount() : records[0].spect.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TLeqLpkSEL r = view.record(i);
            ASSERT_TRUE(sameLevel(r.Leq, records[i].Leq)) << i;
            ASSERT_TRUE(sameLevel(r.Lpk, records[i].Lpk)) << i;
            ASSERT_EQ(r.firstBandRelInd, records[i].firstBandRelInd) << i;
            for (std::size_t b = 0; b < r.spect.size(); ++b)
                ASSERT_TRUE(sameLevel(r.spect[b], records[i].spect[b])) << i << " " << b;
        }
        // Piece by piece, the same as period by period.
        std::size_t next = 0;
        view.forEachPiece(0, view.size(), [&](const TPeriodLevels::TPiece& piece) {
            ASSERT_EQ(piece.first, next);
            next += piece.length;
            for (std::size_t m = 0; m < piece.length; ++m) {
                ASSERT_TRUE(sameLevel(piece.leq(m), records[piece.first + m].Leq));
                for (std::size_t b = 0; b < view.bandCount(); ++b) {
                    const TBandRow row = piece.band(b);
                    const double v = m < row.size() ? row[m] + piece.calibration : missing;
                    ASSERT_TRUE(sameLevel(v, records[piece.first + m].spect[b])) << piece.first + m << " " << b;
                }
            }
        });
        EXPECT_EQ(next, view.size());
    }
}

} // namespace

// Recorders overlapping in time and covering part of the selection, a
// recorder not calibrated, a file with fewer bands, a file read from disk
// (single precision) beside ones built in memory, and a gap between files.
TEST(PeriodLevels, ReadInPlaceTheyAreTheLevelMaps)
{
    TempDir dir;
    THydrophones project;
    RecordingMessageBox box;
    THydrophone& h1 = addCalibrated(project, variedFile("H1", T0(0), 300, 6, 1));
    h1.calibration.actualLevel = 120.5;
    h1.calibration.wavFileLevel = 0;
    auto late = variedFile("H1", T0(45.3), 200, 4, 2); // after a gap, fewer bands
    late->LVXFilename = dir.file("late.lvx");
    late->writeXML(nullptr, "");
    TTagList tags;
    auto lateRead = TLevFile::createFromXML(late->LVXFilename, tags, box);
    ASSERT_TRUE(lateRead->bandsCompact());
    project.addLevFile(lateRead, box);
    addCalibrated(project, variedFile("H2", T0(12.2), 250, 6, 3));
    auto uncalibrated = variedFile("H3", T0(5), 100, 6, 4);
    project.addLevFile(uncalibrated, box);
    auto overlapping = variedFile("H2", T0(20), 100, 6, 5);
    project.addLevFile(overlapping, box);
    ASSERT_EQ(project.count(), 3u);

    for (const TTimeRange& selection : {TTimeRange(project.startTime(), project.endTime()),
                                        TTimeRange(T0(3.05), T0(52.57)), TTimeRange(T0(29.99), T0(46.0))}) {
        SCOPED_TRACE(selection.startTime);
        expectSameAsMaps(project, selection);
    }
    // A selection holding a single period time gives nothing, as the maps do.
    EXPECT_TRUE(project.periodLevelsWithTimeRange(TTimeRange(T0(1.01), T0(1.09))).empty());
}

// Levels given as records read back as they were given.
TEST(PeriodLevels, FromRecordsThePeriodsGiven)
{
    std::vector<TLeqLpkSEL> records(3);
    records[0].Leq = 50;
    records[0].spect = {60, missing};
    records[0].firstBandRelInd = -3;
    records[1].Lpk = 71.5;
    records[2].spect = {61};
    const TPeriodLevels levels = TPeriodLevels::fromRecords(records);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels.bandCount(), 2u);
    EXPECT_EQ(levels.firstBandRelInd(), -3);
    EXPECT_NEAR(levels.centreFreq(0), 501.187, 1e-3);
    EXPECT_EQ(levels.leq(0), 50);
    EXPECT_EQ(levels.lpk(1), 71.5);
    EXPECT_EQ(levels.band(0, 0), 60);
    EXPECT_TRUE(std::isnan(levels.band(0, 1)));
    EXPECT_TRUE(std::isnan(levels.band(1, 0)));
    EXPECT_EQ(levels.band(2, 0), 61);
    EXPECT_TRUE(std::isnan(levels.band(2, 1)));
    EXPECT_TRUE(std::isnan(levels.band(5, 0)));
}

// The views keep their files: the project may go.
TEST(PeriodLevels, TheyOutliveTheProject)
{
    TPeriodLevelsMap views;
    {
        THydrophones project;
        addCalibrated(project, constantFile("H1", T0(0), 1, 10, 60, {50, 40}));
        views = project.periodLevelsWithTimeRange(TTimeRange(T0(0), T0(10)));
        project.clear();
    }
    const TPeriodLevels& h1 = views.at("H1");
    ASSERT_EQ(h1.size(), 10u);
    EXPECT_EQ(h1.leq(9), 60);
    EXPECT_EQ(h1.band(4, 1), 40);
}
