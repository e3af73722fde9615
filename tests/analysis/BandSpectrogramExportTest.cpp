#include "BandFixtures.h"
#include "../recordings/RecorderFixtures.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "analysis/BandSpectrogramExport.h"
#include "core/DateTime.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

using namespace snv;
using snv::test::missingLevel;
using snv::test::periodsOf;

namespace {

// Gain -10 dB up to 13 Hz, -20 dB from 15 Hz.
TWeighting stepWeighting()
{
    TWeighting w;
    w.weightingLabel = "Steps";
    w.isFormula = false;
    w.freqAttenList.add({13, -10});
    w.freqAttenList.add({15, -20});
    return w;
}

TTimeRange twoSeconds()
{
    const TDateTime start = encodeDateTime({2024, 3, 5, 10, 0, 0, 0});
    return {start, incMilliSecond(start, 2000)};
}

} // namespace

TEST(BandSpectrogramExport, GoldenTextInTheUsersLocale)
{
    test::TempDir dir;
    const std::string file = dir.file("levels.txt");
    // Bands 12.5 Hz and 16 Hz; levels 87.46 and 123.46 keep one decimal.
    const auto periods = periodsOf({{97.46, 143.46}, {missingLevel, 120.04}, {std::numeric_limits<double>::infinity(), 20.0}}, -19);
    TFormatSettings format;
    format.decimalSeparator = ',';
    format.dateSeparator = '-';
    TThirdOctaveBands bands{-19, -18, TMedium::Water};
    test::RecordingProgress progress;
    TTimeRange range = twoSeconds();
    range.endTime = incMilliSecond(range.startTime, 3000);
    ASSERT_TRUE(writeBandSpectrogramLevels(file, "H1", stepWeighting(), bands, periods, range, format, &progress));
    EXPECT_EQ(test::readBytes(file),
              "Spectrogram, one-third octave bands.\r\n"
              "ID:\tH1\r\n"
              "Weighting:\tSteps\r\n"
              "\r\n"
              "Time\t12,5 Hz\t16 Hz\t\r\n"
              "2024-03-05 10:00:00:000\t87,5\t123,5\t\r\n"
              "2024-03-05 10:00:01:000\tNAN\t100,0\t\r\n"
              "2024-03-05 10:00:02:000\tNAN\t0,0\t\r\n"
              "\r\n\r\n\r\n");
}

TEST(BandSpectrogramExport, HeaderAndGainsFollowTheRecorderShown)
{
    // A recorder whose bands start at 16 Hz: its first column is 16 Hz with
    // the 16 Hz gain, whatever another recorder's layout.
    test::TempDir dir;
    const std::string file = dir.file("levels.txt");
    const auto periods = periodsOf({{100.0}, {101.0}}, -18);
    TThirdOctaveBands bands{-18, -18, TMedium::Water};
    ASSERT_TRUE(writeBandSpectrogramLevels(file, "H2", stepWeighting(), bands, periods, twoSeconds(),
                                           TFormatSettings::invariant()));
    const std::string text = test::readBytes(file);
    EXPECT_NE(text.find("Time\t16 Hz\t\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("10:00:00:000\t80.0\t\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("10:00:01:000\t81.0\t\r\n"), std::string::npos) << text;
}

TEST(BandSpectrogramExport, StreamsWithProgressAndKeepsTheOldFileWhenThereIsNothing)
{
    test::TempDir dir;
    const std::string file = dir.file("levels.txt");
    test::writeBytes(file, "earlier");
    const TThirdOctaveBands bands{0, 0, TMedium::Water};
    EXPECT_FALSE(writeBandSpectrogramLevels(file, "H1", TWeighting{}, bands, {}, twoSeconds()));
    EXPECT_FALSE(writeBandSpectrogramLevels(file, "H1", TWeighting{}, bands, periodsOf({{}, {1}}), twoSeconds()));
    EXPECT_EQ(test::readBytes(file), "earlier");

    std::vector<std::vector<double>> rows(2500, std::vector<double>{50.0});
    test::RecordingProgress progress;
    ASSERT_TRUE(writeBandSpectrogramLevels(file, "H1", TWeighting{}, bands, periodsOf(rows), twoSeconds(),
                                           TFormatSettings::invariant(), &progress));
    EXPECT_EQ(progress.maximum, 2);
    EXPECT_EQ(progress.positions, (std::vector<double>{0, 1, 2}));
    EXPECT_THROW(writeBandSpectrogramLevels(dir.file("no/such/folder.txt"), "H1", TWeighting{}, bands, periodsOf(rows),
                                            twoSeconds()),
                 EFileError);
}

TEST(BandSpectrogramExport, LevelTexts)
{
    EXPECT_EQ(bandLevelText(123.46, '.'), "123.5");
    EXPECT_EQ(bandLevelText(87.46, ','), "87,5");
    EXPECT_EQ(bandLevelText(1234.56, '.'), "1234.6");
    EXPECT_EQ(bandLevelText(-0.04, '.'), "0.0");
    EXPECT_EQ(bandLevelText(-12.25, '.'), "-12.2");
    EXPECT_EQ(bandLevelText(std::nan(""), '.'), "NAN");
}

// The rows the band levels window saves for a selection off the periods'
// grid at 0.1 s: the periods starting in it, each stamped with its own start.
TEST(BandSpectrogramExport, RowsCarryEachPeriodsOwnStart)
{
    THydrophones project;
    test::addCalibrated(project, test::constantFile("A", test::T0(0.3), 0.1, 3000, 60, {40, 41}));
    test::addCalibrated(project, test::constantFile("B", test::T0(2.0), 0.1, 2800, 50, {30, 31}));
    const TTimeRange selection{test::T0(3.65), test::T0(251.3)};
    TLevelMaps maps;
    project.levelsMapsWithTimeRange(selection, test::unweighted(), maps, {}, nullptr, nullptr);
    const TTimeRange span = project.levelsMapsSpan(selection);
    test::TempDir dir;
    const std::string file = dir.file("levels.txt");
    ASSERT_TRUE(writeBandSpectrogramLevels(file, "B", test::unweighted(), project[1].bands, maps.at("B"), span,
                                           TFormatSettings::invariant(), nullptr));
    const std::string text = test::readBytes(file);
    ASSERT_EQ(maps.at("B").size(), 2476u); // 12:00:03.7 ... 12:04:11.2
    EXPECT_NE(text.find("\r\n2023/01/05 12:00:03:700\t30.0\t31.0\t\r\n2023/01/05 12:00:03:800\t"), std::string::npos);
    EXPECT_NE(text.find("\r\n2023/01/05 12:04:11:200\t30.0\t31.0\t\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.find(":699\t"), std::string::npos);
    EXPECT_EQ(text.find("12:04:11:300"), std::string::npos);
}
