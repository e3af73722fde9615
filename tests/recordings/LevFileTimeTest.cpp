/*
 * Checks the time arithmetic of a level series held in memory: the end of its last period, which
 * instants it contains, which period and band a time maps to, energy sums of weighted bands,
 * energy averages over a selection given in seconds, and excerpts cut from the linked WAV
 * recording. Most tests start from nineHalfSeconds, a fixed nine-period series whose fourth period
 * is NaN in both bands, so each expected value can be traced by hand from the levels -10 - p and
 * -p.
 */
#include "LevelSignals.h"

#include "core/Helper.h"

#include <gtest/gtest.h>

using namespace snv;
using namespace snv::test;

namespace {

// NaN marks a missing level, period or time throughout these tests.
constexpr double missing = std::numeric_limits<double>::quiet_NaN();

TDateTime levFileTimeAt(int h, int n, int s, int ms = 0) { return encodeDateTime({2023, 1, 5, h, n, s, ms}); }

// Nine periods of 0.5 s from 12:00:00, Leq -10 - p, Lpk -p, two bands.
TLevFile nineHalfSeconds()
{
    TLevFile lev;
    lev.startTime = levFileTimeAt(12, 0, 0);
    lev.dt = 0.5;
    for (int p = 0; p < 9; ++p)
        lev.data.push_back({-10.0 - p, -1.0 * p});
    lev.bands.init(TMedium::Water);
    // A maximum band index of 1 leaves two bands, matching the two spectrum rows set below.
    lev.bands.setMaxBandInd(1);
    lev.spectrum = {std::vector<double>(9, -20), std::vector<double>(9, -30)};
    // Period 3 (1.5 s to 2 s) then has no band level at all, so weighted sums there are NaN.
    lev.spectrum[0][3] = missing;
    lev.spectrum[1][3] = missing;
    return lev;
}

} // namespace

TEST(LevFileTime, EndTimeIsTheEndOfTheLastPeriod)
{
    const TLevFile lev = nineHalfSeconds();
    // 9 periods × 0.5 s = 4.5 s after 12:00:00.
    EXPECT_EQ(lev.endTime(), levFileTimeAt(12, 0, 4, 500));
    EXPECT_DOUBLE_EQ(lev.totalTimeSeconds(), 4.5);
    TLevFile noDt = nineHalfSeconds();
    // Without a period the end cannot be known, so endTime gives nullDate.
    noDt.dt = missing;
    EXPECT_EQ(noDt.endTime(), nullDate);
}

TEST(LevFileTime, ContainmentAndPeriodLookUps)
{
    const TLevFile lev = nineHalfSeconds();
    EXPECT_TRUE(lev.containsTime(levFileTimeAt(12, 0, 0)));
    // Both ends count: 12:00:04.500 is contained, one millisecond later is not.
    EXPECT_TRUE(lev.containsTime(levFileTimeAt(12, 0, 4, 500)));
    EXPECT_FALSE(lev.containsTime(levFileTimeAt(12, 0, 4, 501)));
    EXPECT_FALSE(lev.containsTime(levFileTimeAt(11, 59, 59, 999)));
    EXPECT_FALSE(lev.containsTime(missing));
    EXPECT_TRUE(lev.isBetween(levFileTimeAt(11, 0, 0), levFileTimeAt(13, 0, 0)));
    // A file starting exactly at the lower bound is not counted as lying between the two times.
    EXPECT_FALSE(lev.isBetween(levFileTimeAt(12, 0, 0), levFileTimeAt(13, 0, 0)));

    // 1.499 s / 0.5 s = 2.998 gives period 2 with Leq -12; at 1.5 s the division gives exactly 3,
    // period 3 with Lpk -3.
    EXPECT_EQ(lev.getSample(levFileTimeAt(12, 0, 1, 499)).Leq, -12);
    EXPECT_EQ(lev.getSample(levFileTimeAt(12, 0, 1, 500)).Lpk, -3);
    // 5 s lies past the 4.5 s end, so the sample is NaN.
    EXPECT_TRUE(std::isnan(lev.getSample(levFileTimeAt(12, 0, 5)).Leq));

    // The factor is added to the stored level: band 1 holds -30, and -30 + 100 = 70.
    EXPECT_EQ(lev.spectrumAtTime(levFileTimeAt(12, 0, 0), 1, 100), 70);
    // Only bands 0 and 1 exist, so band 2, band -1 and a time an hour past the end all give NaN.
    EXPECT_TRUE(std::isnan(lev.spectrumAtTime(levFileTimeAt(12, 0, 0), 2, 100)));
    EXPECT_TRUE(std::isnan(lev.spectrumAtTime(levFileTimeAt(12, 0, 0), -1, 100)));
    EXPECT_TRUE(std::isnan(lev.spectrumAtTime(levFileTimeAt(13, 0, 0), 0, 100)));
}

TEST(LevFileTime, WeightedLevelIsTheEnergySumOfWeightedBands)
{
    const TLevFile lev = nineHalfSeconds();
    const std::vector<double> w = {0, -10};
    // 10 log10(10^(80/10) + 10^(60/10)) with factor 100.
    EXPECT_NEAR(lev.LeqWeighted(0, 100, w), 10 * std::log10(1e8 + 1e6), 1e-12);
    EXPECT_TRUE(std::isnan(lev.LeqWeighted(3, 100, w)));  // every band NaN
    EXPECT_TRUE(std::isnan(lev.LeqWeighted(9, 100, w)));
    EXPECT_TRUE(std::isnan(lev.LeqWeighted(-1, 100, w)));
    // 12:00:00.700 falls in period 1; levels -20 and -30 with weights 0 and -10 give -20 and -40
    // dB, that is 1e-2 and 1e-4 in energy, with no factor added.
    EXPECT_NEAR(lev.LeqWeightedAtTime(levFileTimeAt(12, 0, 0, 700), 0, w), 10 * std::log10(1e-2 + 1e-4), 1e-12);
    EXPECT_TRUE(std::isnan(lev.LeqWeightedAtTime(levFileTimeAt(12, 1, 0), 0, w)));
}

TEST(LevFileTime, AverageOfASelectionInSeconds)
{
    TLevFile lev;
    lev.dt = 0.01;
    lev.data.assign(300, TLeqLpk{-40, -30});
    // Three raised periods inside a flat -40 dB series let each average show which periods the
    // selection took.
    lev.data[200].Leq = -20;
    lev.data[201].Leq = -30;
    lev.data[202].Leq = -30;
    // Periods 200, 201 and 202.
    EXPECT_NEAR(lev.averageLevelWithTimeSelection(TTimeRange(2.0, 2.02)),
                10 * std::log10((0.01 + 0.001 + 0.001) / 3), 1e-12);
    // Two periods of -20 and -30 dB.
    EXPECT_NEAR(lev.averageLevelWithTimeSelection(TTimeRange(2.0, 2.01)), 10 * std::log10(0.011 / 2), 1e-12);
    // Ends beyond the series or a selection that does not exist: NaN.
    EXPECT_TRUE(std::isnan(lev.averageLevelWithTimeSelection(TTimeRange(2.0, 3.5))));
    EXPECT_TRUE(std::isnan(lev.averageLevelWithTimeSelection(TTimeRange(2.0, 2.0))));
    EXPECT_TRUE(std::isnan(lev.averageLevelWithTimeSelection(TTimeRange(2.5, 2.0))));
    // The last half period rounds past the series, a start before 0 s before
    // it: those indices are skipped.
    EXPECT_NEAR(lev.averageLevelWithTimeSelection(TTimeRange(2.98, 2.999)), -40, 1e-12);
    EXPECT_NEAR(lev.averageLevelWithTimeSelection(TTimeRange(-0.02, 0.01)), -40, 1e-12);
    // One NaN period (1.5 s) inside the selection makes the whole average NaN.
    lev.data[150].Leq = missing;
    EXPECT_TRUE(std::isnan(lev.averageLevelWithTimeSelection(TTimeRange(1.4, 1.6))));

    // An end half way between two period starts goes to the even period,
    // counted exactly: 0.235 s / 0.01 s is a hair below 23.5 in floating
    // point, yet 235 ms lies half way between periods 23 and 24.
    lev.data[23].Leq = -10;
    lev.data[24].Leq = -20;
    // 0.245 s is also half way, between periods 24 and 25, and goes to even 24, so start and end
    // both give period 24.
    EXPECT_NEAR(lev.averageLevelWithTimeSelection(TTimeRange(0.235, 0.245)), -20, 1e-12); // period 24 alone
    // Periods 22 (-40 dB), 23 and 24.
    EXPECT_NEAR(lev.averageLevelWithTimeSelection(TTimeRange(0.225, 0.235)),
                10 * std::log10((0.0001 + 0.1 + 0.01) / 3), 1e-12);
}

TEST(LevFileTime, SamplesAndExcerptsOfTheRecording)
{
    TempDir dir;
    // Three seconds at 48000 Hz of a ramp repeating every 1000 samples, so each sample's value
    // tells its index.
    std::vector<std::int16_t> x(48000 * 3);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<std::int16_t>(i % 1000);
    TLevFile lev;
    lev.WAVFilename = writePcm16Wav(dir, "rec.wav", 48000, x);
    lev.startTime = levFileTimeAt(12, 0, 0);
    lev.dt = 1;
    lev.data.assign(3, TLeqLpk{-20, -10});

    double fs = 0;
    std::vector<std::int16_t> samples;
    TWAVReadError error = TWAVReadError::TNone;
    // 10 ms at 48000 Hz is 480 samples.
    lev.selectedSamples16(levFileTimeAt(12, 0, 1), levFileTimeAt(12, 0, 1, 10), fs, samples, error);
    EXPECT_EQ(error, TWAVReadError::TNone);
    EXPECT_EQ(fs, 48000);
    ASSERT_EQ(samples.size(), 480u);
    // The first sample is at index 48000, one second in, and 48000 % 1000 = 0.
    EXPECT_EQ(samples[0], 48000 % 1000);

    lev.selectedSamples16(levFileTimeAt(13, 0, 0), levFileTimeAt(13, 0, 1), fs, samples, error);
    // A range wholly outside the series reports TNotInTimeRange, empties the samples and sets fs
    // to NaN.
    EXPECT_EQ(error, TWAVReadError::TNotInTimeRange);
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(std::isnan(fs));

    EXPECT_TRUE(lev.exportSelectedAsWAV(levFileTimeAt(12, 0, 1), levFileTimeAt(12, 0, 2), dir.file("cut.wav")));
    // The recording is only 3 s long, so a cut ending at 12:00:05 cannot be exported.
    EXPECT_FALSE(lev.exportSelectedAsWAV(levFileTimeAt(12, 0, 1), levFileTimeAt(12, 0, 5), dir.file("cut2.wav")));

    lev.WAVFilename = dir.file("gone.wav");
    error = TWAVReadError::TNone;
    lev.selectedSamples16(levFileTimeAt(12, 0, 1), levFileTimeAt(12, 0, 2), fs, samples, error);
    // A WAV file that does not exist gives TFileNotFound, and exporting from it fails as well.
    EXPECT_EQ(error, TWAVReadError::TFileNotFound);
    EXPECT_FALSE(lev.exportSelectedAsWAV(levFileTimeAt(12, 0, 1), levFileTimeAt(12, 0, 2), dir.file("cut3.wav")));
}

TEST(LevFileTime, EndTimeOfAnEndlessPeriodStaysAMeaningfulDate)
{
    // Such a file is refused by the reader; made in memory, its end still
    // lies after its start and within the range of dates.
    for (double dt : {1e300, std::numeric_limits<double>::infinity(), 1e15}) {
        SCOPED_TRACE(dt);
        TLevFile lev = nineHalfSeconds();
        lev.dt = dt;
        const TDateTime end = lev.endTime();
        EXPECT_TRUE(std::isfinite(end));
        EXPECT_GT(end, lev.startTime);
        EXPECT_LE(end, 1e9);
        EXPECT_GE(lev.totalTimeSeconds(), 0);
    }
}
