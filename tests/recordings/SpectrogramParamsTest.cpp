#include "RecorderFixtures.h"

#include "core/Helper.h"
#include "dsp/Weighting.h"
#include "recordings/SpectrogramParams.h"
#include "support/RecordingFakes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;
using namespace snv::test;

namespace {

// A table weighting of a fixed gain below a frequency and another above.
TWeighting stepWeighting(double splitHz, double below, double above)
{
    TWeighting w;
    w.unitLabel = "dBx";
    w.addAttenuation({splitHz / 1.01, below});
    w.addAttenuation({splitHz * 1.01, above});
    return w;
}

// Two files of recorder H1 (3 bands) with a 5 s gap, and an uncalibrated H2.
struct Project {
    Project()
    {
        TStderrMessageBox messages;
        auto first = levFile("H1", T0(), 1, std::vector<double>(10, 60), {30, 40, 50});
        first->spectrum[1][4] = 90.4; // one loud period
        first->spectrum[2][6] = missing;
        addCalibrated(phones, std::move(first));
        auto second = levFile("H1", T0(15), 1, std::vector<double>(5, 60), {20.6, 41, 49.5});
        phones.addLevFile(second, messages);
        auto other = levFile("H2", T0(), 1, std::vector<double>(20, 60), {70});
        phones.addLevFile(other, messages);
    }
    THydrophones phones;
};

} // namespace

TEST(SpectrogramParams, LoadCacheHoldsTheRecorderOverTheProjectSpan)
{
    Project project;
    TSpectrogramParams params;
    test::RecordingProgress progress;
    params.loadCache(project.phones, "h1", &progress);

    ASSERT_EQ(params.numTimeSlices, 20);
    ASSERT_EQ(params.cache.rows(), 20);
    ASSERT_EQ(params.cache.bands(), 3u);
    // The 5 s gap is short: one segment holds every row.
    ASSERT_EQ(params.cache.segments().size(), 1u);
    const TSpectrogramRows::TSegment& held = params.cache.segments()[0];
    EXPECT_EQ(held.zoom10.rows(), 2u);
    EXPECT_EQ(held.zoom100.rows(), 0u);
    EXPECT_EQ(params.cache.at(0, 0), 30);
    EXPECT_EQ(params.cache.at(4, 1), 90);
    EXPECT_EQ(params.cache.at(6, 2), 0);   // missing
    EXPECT_EQ(params.cache.at(12, 1), 0);  // the gap
    EXPECT_EQ(params.cache.at(15, 0), 21); // 20.6 rounded
    EXPECT_EQ(params.cache.at(16, 2), 50); // 49.5 to even
    EXPECT_EQ(held.zoom10.at(0, 1), 90);
    EXPECT_EQ(held.zoom10.at(1, 0), 21); // rows 10 ... 14 are the gap
    EXPECT_EQ(params.minLevBands, (std::vector<double>{21, 40, 50}));
    EXPECT_EQ(params.maxLevBands, (std::vector<double>{30, 90, 50}));
    EXPECT_EQ(params.minLev, 21);
    EXPECT_EQ(params.maxLev, 90);
    EXPECT_DOUBLE_EQ(params.dt(), 1.0);
    EXPECT_DOUBLE_EQ(params.levToPowLookup[30], 1000.0);
    EXPECT_EQ(progress.maximum, 20);
}

TEST(SpectrogramParams, NothingToDrawLeavesEmptyCaches)
{
    Project project;
    TSpectrogramParams params;
    params.loadCache(project.phones, "H1", nullptr);
    ASSERT_FALSE(params.cache.empty());

    // An uncalibrated recorder: every cell without data, and none held.
    params.loadCache(project.phones, "H2", nullptr);
    ASSERT_EQ(params.cache.rows(), 20);
    EXPECT_EQ(params.maxLev, -999);
    EXPECT_TRUE(params.cache.segments().empty());
    for (std::int64_t r = 0; r < 20; ++r)
        EXPECT_EQ(params.cache.at(r, 0), 0);

    // No such recorder, and no recorders at all: nothing of an earlier load stays.
    params.loadCache(project.phones, "H1", nullptr);
    params.loadCache(project.phones, "H9", nullptr);
    EXPECT_TRUE(params.cache.empty());
    EXPECT_EQ(params.numTimeSlices, 0);
    params.loadCache(project.phones, "H1", nullptr);
    THydrophones none;
    params.loadCache(none, "H1", nullptr);
    EXPECT_TRUE(params.cache.empty());
    EXPECT_TRUE(std::isnan(params.dt()));

    // A project span of one period: that period's row.
    THydrophones single;
    addCalibrated(single, levFile("H1", T0(), 1, {60}, {30}));
    params.loadCache(single, "H1", nullptr);
    ASSERT_EQ(params.cache.rows(), 1u);
    EXPECT_EQ(params.cache.row(0)[0], 30);
}

TEST(SpectrogramParams, WeightedRangeReachesOneDecibelBeyondTheWeightedLevels)
{
    Project project;
    TSpectrogramParams params;
    params.loadCache(project.phones, "H1", nullptr);
    // Bands 0 and 1 (12.5 Hz, 16 Hz) get -10 dB, band 2 (20 Hz) +5 dB.
    const TWeighting weighting = stepWeighting(18, -10, 5);
    params.weighting = &weighting;
    params.calcMinMaxWeightedLevs();
    // Lowest: min(21 - 10, 40 - 10, 50 + 5) = 11; highest: max(30 - 10, 90 - 10, 50 + 5) = 80.
    EXPECT_DOUBLE_EQ(params.minWeightedLev, 10);
    EXPECT_DOUBLE_EQ(params.maxWeightedLev, 81);

    params.weighting = nullptr;
    params.calcMinMaxWeightedLevs();
    EXPECT_DOUBLE_EQ(params.minWeightedLev, 20);
    EXPECT_DOUBLE_EQ(params.maxWeightedLev, 91);
}

TEST(SpectrogramParams, DisplayIndicesCountSignedRowsFromTheCacheStart)
{
    Project project; // 20 rows of 1 s from T0()
    TSpectrogramParams params;
    params.loadCache(project.phones, "H1", nullptr);
    struct Case {
        double start, end;                   // seconds from T0()
        std::int64_t startInd, endInd, length;
    };
    const Case cases[] = {
        {0, 20, 0, 20, 21},
        {2.5, 7.9, 2, 7, 6},
        {-5, 10, -5, 10, 16},    // starts before the data
        {-30, -10, -30, -10, 21}, // wholly before the data: rows before row 0
        {-0.5, 0.4, -1, 0, 2},
        {25, 40, 25, 40, 16},
        {10, 10, 10, 10, 0},
        {10, 5, 10, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const TTimeRange shown(T0(c.start), T0(c.end));
        EXPECT_EQ(params.displayStartInd(shown), c.startInd);
        EXPECT_EQ(params.displayEndInd(shown), c.endInd);
        EXPECT_EQ(params.displayLength(shown), c.length);
    }
    TTimeRange unknown(T0(0), T0(20));
    unknown.startTime = missing;
    EXPECT_EQ(params.displayLength(unknown), 0);
}

TEST(SpectrogramParams, ClearEmptiesTheCaches)
{
    Project project;
    TSpectrogramParams params;
    params.loadCache(project.phones, "H1", nullptr);
    params.clear();
    EXPECT_TRUE(params.cache.empty());
    EXPECT_TRUE(params.cache.segments().empty());
    EXPECT_EQ(params.cache.heldBytes(), 0u);
    EXPECT_EQ(params.minLev, 21); // the ranges stay
}

TEST(SpectrogramParams, ALoadStartedDuringAnotherLeavesTheCachesToTheLater)
{
    Project project;
    TSpectrogramParams params;
    // Pending messages run a handler that picks H2 while H1 loads.
    struct Interrupting final : IProgress {
        void setMaximum(double) override {}
        void setPosition(double) override {}
        void setStepText(const std::string&) override {}
        void processMessages() override
        {
            if (!done) {
                done = true;
                target->loadCache(*phones, "H2", nullptr);
            }
        }
        TSpectrogramParams* target = nullptr;
        const THydrophones* phones = nullptr;
        bool done = false;
    } interrupting;
    interrupting.target = &params;
    interrupting.phones = &project.phones;
    params.loadCache(project.phones, "H1", &interrupting);
    ASSERT_TRUE(interrupting.done);
    EXPECT_EQ(params.cache.bands(), 1u); // H2's one band
    EXPECT_EQ(params.bands.bandsLength(), 1);
    EXPECT_EQ(params.minLevBands.size(), 1u);
    EXPECT_TRUE(params.cache.segments().empty()); // H2 is not calibrated
}
