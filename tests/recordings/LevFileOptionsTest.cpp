/*
 * Tests levFileOptions, which builds TLevFileOptions from analysis options, a spectra flag, a
 * medium and format settings. A filter switched off gets the NaN corner filterOff, and one
 * switched on keeps its frequency. The period, both filter orders, the minimum FFT lines per band,
 * the medium and the format are copied across unchanged. isFilterOff is true only for NaN.
 */
#include "recordings/LevFileOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace snv;

namespace {

// highPass and lowPass are the switches set on the options. highOff and lowOff are whether each
// corner is expected to come out as filterOff.
struct CornerCase {
    const char* name;
    bool highPass;
    bool lowPass;
    bool highOff;
    bool lowOff;
};

class LevFileOptionsCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(LevFileOptionsCorners, SwitchedOffFiltersHaveNoCorner)
{
    const CornerCase& c = GetParam();
    TAnalysisOptions options;
    options.highPass = c.highPass;
    options.lowPass = c.lowPass;
    options.highPassFreq = 12.5;
    options.lowPassFreq = 20000;

    const TLevFileOptions o = levFileOptions(options, true, TMedium::Water, TFormatSettings{});

    EXPECT_EQ(isFilterOff(o.highF), c.highOff);
    EXPECT_EQ(isFilterOff(o.lowF), c.lowOff);
    // The corner is compared only when it is on, because a NaN corner never compares equal to
    // anything.
    if (!c.highOff) {
        EXPECT_EQ(o.highF, 12.5);
    }
    if (!c.lowOff) {
        EXPECT_EQ(o.lowF, 20000);
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, LevFileOptionsCorners,
                         ::testing::Values(CornerCase{"both", true, true, false, false},
                                           CornerCase{"highOnly", true, false, false, true},
                                           CornerCase{"lowOnly", false, true, true, false},
                                           CornerCase{"none", false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevFileOptions, CarriesThePeriodOrdersBandLinesMediumAndFormat)
{
    TAnalysisOptions options;
    options.timePeriod = 0.125;
    options.HPfilterOrder = 4;
    options.LPfilterOrder = 8;
    options.minNumFFTLinesInBand = 5;
    TFormatSettings format;
    format.decimalSeparator = ',';

    // The spectra flag is passed as false here, and it comes back as calcSpectra false.
    const TLevFileOptions o = levFileOptions(options, false, TMedium::Air, format);

    EXPECT_EQ(o.dt, 0.125);
    EXPECT_EQ(o.HPfilterOrder, 4);
    EXPECT_EQ(o.LPfilterOrder, 8);
    EXPECT_EQ(o.minNumFreqsInBand, 5);
    EXPECT_FALSE(o.calcSpectra);
    EXPECT_EQ(o.medium, TMedium::Air);
    EXPECT_EQ(o.format, format);
}

TEST(LevFileOptions, OnlyANaNCornerMeansOff)
{
    EXPECT_TRUE(isFilterOff(filterOff));
    EXPECT_TRUE(std::isnan(filterOff));
    EXPECT_FALSE(isFilterOff(0.0));
    EXPECT_FALSE(isFilterOff(10.0));
    // An infinite corner counts as on, since only NaN marks a filter as off.
    EXPECT_FALSE(isFilterOff(INFINITY));
}

} // namespace
