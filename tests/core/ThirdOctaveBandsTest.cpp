#include "core/FFTParameter.h"
#include "core/LabelledFreq.h"
#include "core/Matrix.h"
#include "core/ThirdOctaveBands.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;

TEST(ThirdOctaveBands, InitCoversTheMediumTable)
{
    TThirdOctaveBands bands;
    bands.init(TMedium::Water);
    EXPECT_EQ(bands.bandsLength(), 43);
    EXPECT_EQ(bands.thousHzInd(), 19);
    EXPECT_DOUBLE_EQ(bands.nominalFreq(0), 12.5);
    EXPECT_DOUBLE_EQ(bands.nominalFreq(42), 200000);

    bands.init(TMedium::Air);
    EXPECT_EQ(bands.bandsLength(), 36);
    EXPECT_EQ(bands.thousHzInd(), 22);
    EXPECT_DOUBLE_EQ(bands.nominalFreq(0), 6.3);
    EXPECT_DOUBLE_EQ(bands.nominalFreq(35), 20000);
}

TEST(ThirdOctaveBands, BandNumbersFromFrequencies)
{
    struct Case {
        TMedium medium;
        double minFreq;
        double maxFreq;
        int first;
        int last;
    };
    const Case cases[] = {
        {TMedium::Water, 11, 48000, -19, 16},   // 12.5 Hz .. 40 kHz
        {TMedium::Water, 11, 500000, -19, 23},  // 26 limited to the table's 200 kHz
        {TMedium::Air, 5.5, 23000, -22, 13},    // 6.3 Hz .. 20 kHz
        {TMedium::Air, 5.5, 48000, -22, 13},    // 16 limited to 20 kHz
    };
    for (const auto& c : cases) {
        TThirdOctaveBands bands;
        bands.init(c.medium);
        bands.maxFreqBand(c.maxFreq);
        bands.minFreqBand(c.minFreq);
        EXPECT_EQ(bands.firstBandRelInd, c.first) << c.minFreq;
        EXPECT_EQ(bands.lastBandRelInd, c.last) << c.maxFreq;
    }
}

TEST(ThirdOctaveBands, AirWithElevenHertzStartsAtTheFourthAirEntry)
{
    TThirdOctaveBands bands;
    bands.init(TMedium::Air);
    bands.maxFreqBand(24000);
    bands.minFreqBand(11);
    EXPECT_EQ(bands.firstBandRelInd, -19);
    EXPECT_DOUBLE_EQ(bands.nominalFreq(0), 12.5);
    EXPECT_EQ(bands.thousHzInd(), 19);
}

TEST(ThirdOctaveBands, ExactFrequenciesAreBaseTenThirdOctaves)
{
    TThirdOctaveBands bands;
    bands.init(TMedium::Water);
    const int k = bands.thousHzInd();
    EXPECT_EQ(bands.centreFreq(k), 1000.0);
    EXPECT_NEAR(bands.centreFreq(k + 10), 10000.0, 1e-9);
    EXPECT_NEAR(bands.upperEdge(k), 1000.0 * std::pow(10.0, 0.05), 1e-9);
    EXPECT_NEAR(bands.lowerEdge(k), 1000.0 * std::pow(10.0, -0.05), 1e-9);
    // Adjacent bands share their edges.
    EXPECT_NEAR(bands.upperEdge(3), bands.lowerEdge(4), 1e-9);
}

TEST(ThirdOctaveBands, NominalLabels)
{
    TThirdOctaveBands bands;
    bands.init(TMedium::Water);
    TFormatSettings comma;
    comma.decimalSeparator = ',';
    const int k = bands.thousHzInd();
    EXPECT_EQ(bands.nominalFreqLabel(0, comma), "12,5");
    EXPECT_EQ(bands.nominalFreqLabel(k, comma), "1000");
    EXPECT_EQ(bands.nominalFreqLabel(k + 1, comma), "1,25k");
    EXPECT_EQ(bands.nominalFreqLabel(42, comma), "200k");
}

TEST(FFTParameter, TableBoundaries)
{
    struct Case {
        int fs;
        int length;
        int decimation;
    };
    const Case cases[] = {
        {6000, 0, 0},       {6001, 0, 8},         {11999, 0, 8},        {12000, 1024, 8},
        {18000, 1024, 8},   {18001, 1024, 16},    {22050, 1024, 16},    {24000, 2048, 16},
        {44100, 4096, 32},  {48000, 4096, 32},    {96000, 8192, 32},    {144000, 8192, 64},
        {576000, 32768, 64}, {788000, 32768, 64}, {788001, 32768, 0},   {999999, 32768, 0},
        {1000000, 0, 0},    {-1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TFFTParameter::FFTlength(c.fs), c.length) << c.fs;
        EXPECT_EQ(TFFTParameter::DecimateFactor(c.fs), c.decimation) << c.fs;
    }
}

TEST(LabelledFreqs, OctavesFromOneHertzToOneMegahertz)
{
    EXPECT_EQ(labelledFreqs.front().name, "1Hz");
    EXPECT_EQ(labelledFreqs[10].f, 1000);
    EXPECT_EQ(labelledFreqs[10].name, "1kHz");
    EXPECT_EQ(labelledFreqs.back().name, "1MHz");
}

TEST(Matrix, ResizeKeepsWhatFitsAndZeroesTheRest)
{
    TMatrix m = {{1, 2, 3}, {4}};
    setMatrixSize(m, 3, 2);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (std::vector<double>{1, 2}));
    EXPECT_EQ(m[1], (std::vector<double>{4, 0}));
    EXPECT_EQ(m[2], (std::vector<double>{0, 0}));
}
