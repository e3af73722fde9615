/*
 * Checks TWeighting's frequency gain (weighting) and its threshold curve (exposure) against closed
 * forms and hand-worked values, and checks how TWeightingList orders its items. Built-in
 * weightings come from scanning weightingDefaults by label and medium and loading the matching row
 * into a fresh TWeighting. Water references come from auditoryLevel with the parameters in
 * noaaCases. Table tests build points with addAttenuation and show a step lookup split at the
 * geometric mean of neighbours. Other tests cover init, deepCopy, the setters and loadDefault.
 */
#include "dsp/Weighting.h"
#include "dsp/WeightingList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace snv;

namespace {

// A NaN frequency stands for a table point read without a frequency; every comparison with it is
// false.
const double weightingNaN = std::numeric_limits<double>::quiet_NaN();

// Exact base-ten band centre, band n counted from 1 kHz.
double weightingBandCentre(int n) { return 1000.0 * std::pow(10.0, n / 10.0); }

// Takes the first row whose label and medium match exactly. With no match it records a non-fatal
// failure and returns a default TWeighting, so the calling test goes on and its expectations fail
// visibly.
TWeighting builtIn(const std::string& label, TMedium medium)
{
    for (const TWeightingDefault& row : weightingDefaults)
        if (row.weightingLabel == label && row.medium == medium) {
            TWeighting w;
            w.loadDefaultWeighting(row);
            return w;
        }
    ADD_FAILURE() << "no built-in weighting " << label;
    return {};
}

// 10 log10 of the marine-mammal auditory function, written out from its
// published form (NOAA NMFS-OPR-59, 2018, eq. 1) with f in kHz.
double auditoryLevel(double fkHz, double a, double b, double f1, double f2)
{
    // Rises 20a dB per decade far below f1 and levels off to 1 above it; for LF at 1 kHz, f/f1 = 5
    // and low = 25/26.
    const double low = std::pow(fkHz / f1, 2 * a) / std::pow(1 + std::pow(fkHz / f1, 2), a);
    // Falls 20b dB per decade above f2; for LF at 1 kHz, f/f2 = 1/19 and high = (361/362)^2.
    const double high = 1 / std::pow(1 + std::pow(fkHz / f2, 2), b);
    // The level excludes the offset C, which the tests add to get the weighting and subtract from
    // K to get the exposure.
    return 10 * std::log10(low * high);
}

// f1 and f2 are in kHz, matching auditoryLevel. The weighting is expected to be C plus the level
// and the exposure K minus the level.
struct NoaaCase {
    const char* label;
    double a, b, f1, f2, C, K;
};

// The parameters of the memorandum's Table 1 and Table 4 (non-impulsive TTS).
const NoaaCase noaaCases[] = {
    {"NOAA-LF", 1, 2, 0.2, 19, 0.13, 179},  {"NOAA-MF", 1.6, 2, 8.8, 110, 1.20, 177},
    {"NOAA-HF", 1.8, 2, 12, 140, 1.36, 152}, {"NOAA-PW", 1, 2, 1.9, 30, 0.75, 180},
    {"NOAA-OW", 2, 2, 0.94, 25, 0.64, 198},  {"NOAA-SI", 1.8, 2, 4.3, 25, 2.62, 182},
};

} // namespace

// IEC 61672-1 Table 3 at the nominal third-octave frequencies (the table is
// computed at the exact base-ten centres and rounded to 0.1 dB).
TEST(WeightingFormula, AAndCMatchThePublishedTable)
{
    struct Row {
        int band;
        double A, C;
    };
    // Band n sits at 1000 * 10^(n/10) Hz, so band -20 is 10 Hz and band 13 is about 19953 Hz.
    const Row rows[] = {
        {-20, -70.4, -14.3}, {-19, -63.4, -11.2}, {-18, -56.7, -8.5}, {-17, -50.5, -6.2},
        {-16, -44.7, -4.4},  {-15, -39.4, -3.0},  {-14, -34.6, -2.0}, {-13, -30.2, -1.3},
        {-12, -26.2, -0.8},  {-11, -22.5, -0.5},  {-10, -19.1, -0.3}, {-9, -16.1, -0.2},
        {-8, -13.4, -0.1},   {-7, -10.9, 0.0},    {-6, -8.6, 0.0},    {-5, -6.6, 0.0},
        {-4, -4.8, 0.0},     {-3, -3.2, 0.0},     {-2, -1.9, 0.0},    {-1, -0.8, 0.0},
        {0, 0.0, 0.0},       {1, 0.6, 0.0},       {2, 1.0, -0.1},     {3, 1.2, -0.2},
        {4, 1.3, -0.3},      {5, 1.2, -0.5},      {6, 1.0, -0.8},     {7, 0.5, -1.3},
        {8, -0.1, -2.0},     {9, -1.1, -3.0},     {10, -2.5, -4.4},   {11, -4.3, -6.2},
        {12, -6.6, -8.5},    {13, -9.3, -11.2},
    };
    const TWeighting A = builtIn("A", TMedium::Air);
    const TWeighting C = builtIn("C", TMedium::Air);
    for (const Row& row : rows) {
        const double f = weightingBandCentre(row.band);
        // A tolerance of 0.06 covers the table's rounding to 0.1 dB (at most 0.05) with a little
        // slack.
        EXPECT_NEAR(A.weighting(f), row.A, 0.06) << f << " Hz";
        EXPECT_NEAR(C.weighting(f), row.C, 0.06) << f << " Hz";
    }
}

TEST(WeightingFormula, AAndCAtRoundFrequenciesToFourDecimals)
{
    const TWeighting A = builtIn("A", TMedium::Air);
    const TWeighting C = builtIn("C", TMedium::Air);
    // A 5e-5 tolerance is half a unit in the fourth decimal, so these values pin the formula
    // rather than a rounded table.
    EXPECT_NEAR(A.weighting(1000), 0.0002, 5e-5);
    EXPECT_NEAR(A.weighting(100), -19.1450, 5e-5);
    EXPECT_NEAR(A.weighting(10000), -2.4881, 5e-5);
    EXPECT_NEAR(C.weighting(1000), -0.0018, 5e-5);
    EXPECT_NEAR(C.weighting(100), -0.3016, 5e-5);
    // Air formulas have no exposure function.
    EXPECT_EQ(A.exposure(1000), 0);
    EXPECT_EQ(C.exposure(100), 0);
}

TEST(WeightingFormula, MarineMammalWeightingsFollowTheAuditoryFunction)
{
    for (const NoaaCase& c : noaaCases) {
        SCOPED_TRACE(c.label);
        const TWeighting w = builtIn(c.label, TMedium::Water);
        EXPECT_EQ(w.category, "Preset");
        EXPECT_EQ(w.unitLabel, "dB");
        // The bands run from about 12.6 Hz (band -19) to about 199.5 kHz (band 23).
        for (int band = -19; band <= 23; ++band) {
            const double f = weightingBandCentre(band);
            const double level = auditoryLevel(f / 1000, c.a, c.b, c.f1, c.f2);
            // A 1e-9 tolerance means the weighting must evaluate this same closed form, not
            // interpolate.
            EXPECT_NEAR(w.weighting(f), c.C + level, 1e-9) << f << " Hz";
            EXPECT_NEAR(w.exposure(f), c.K - level, 1e-9) << f << " Hz";
        }
    }
}

// C is chosen so that the weighting peaks at 0 dB; the peak lies where
// a / ((f/f1)^2 + 1) = b (f/f2)^2 / ((f/f2)^2 + 1), found here by bisection.
// The exposure function's minimum there is the threshold K + C.
TEST(WeightingFormula, MarineMammalWeightingsPeakAtZeroAtTheBestFrequency)
{
    for (const NoaaCase& c : noaaCases) {
        SCOPED_TRACE(c.label);
        // This is half the derivative of ln R with respect to ln f: the low term gives a/(1+r1^2)
        // and the high term gives -b r2^2/(1+r2^2), so the sign changes at the peak.
        auto slope = [&](double x) {
            const double r1 = x / c.f1, r2 = x / c.f2;
            return c.a / (r1 * r1 + 1) - c.b * r2 * r2 / (r2 * r2 + 1);
        };
        // The bracket is in kHz. At f1/10 the first term is near a and the second is tiny; at 10
        // f2 the second is near b and the first is tiny.
        double lo = c.f1 / 10, hi = c.f2 * 10; // slope > 0 at lo, < 0 at hi
        for (int i = 0; i < 200; ++i) {
            // The geometric midpoint halves the bracket on a log-frequency scale. Two hundred
            // halvings are more than a double can resolve, so lo and hi meet.
            const double mid = std::sqrt(lo * hi);
            (slope(mid) > 0 ? lo : hi) = mid;
        }
        // Converts the kHz root to Hz, the unit weighting() takes.
        const double best = lo * 1000;
        const TWeighting w = builtIn(c.label, TMedium::Water);
        EXPECT_NEAR(w.weighting(best), 0.0, 0.01) << "best frequency " << best << " Hz";
        // Points 10% either side must lie lower, confirming a maximum rather than a minimum.
        EXPECT_LT(w.weighting(best * 1.1), w.weighting(best));
        EXPECT_LT(w.weighting(best / 1.1), w.weighting(best));
        EXPECT_NEAR(w.exposure(best), c.K + c.C, 0.01);
        // Far below f1 the weighting rises 20a dB per decade, far above f2 it
        // falls 20b dB per decade.
        const double low = c.f1 * 1000 / 1000, high = c.f2 * 1000 * 1000;
        // Far below f1 the low term is close to (f/f1)^(2a), so a tenfold step changes 10 log10 R
        // by 20a.
        EXPECT_NEAR(w.weighting(low) - w.weighting(low / 10), 20 * c.a, 0.01);
        EXPECT_NEAR(w.weighting(high) - w.weighting(high * 10), 20 * c.b, 0.01);
    }
}

TEST(WeightingFormula, HandWorkedMarineMammalValues)
{
    // LF at 1 kHz: R = 25/26 / (362/361)^2.
    const TWeighting lf = builtIn("NOAA-LF", TMedium::Water);
    // At 1 kHz the low term is 25/26 and the high term is (361/362)^2, so the level is about
    // -0.1944 dB.
    const double lfLevel = 10 * std::log10(25.0 / 26.0) - 20 * std::log10(362.0 / 361.0);
    EXPECT_NEAR(lf.weighting(1000), 0.13 + lfLevel, 1e-12);
    EXPECT_NEAR(lf.weighting(1000), -0.0644, 5e-5);
    // The exposure is K - level = 179 + 0.1944, and the weighting is 0.13 - 0.1944 = -0.0644.
    EXPECT_NEAR(lf.exposure(1000), 179.1944, 5e-5);
    const TWeighting hf = builtIn("NOAA-HF", TMedium::Water);
    // Both values imply a level of -7.0172 dB: 1.36 - 7.0172 = -5.6572 and 152 + 7.0172 =
    // 159.0172.
    EXPECT_NEAR(hf.weighting(10000), -5.6572, 5e-5);
    EXPECT_NEAR(hf.exposure(10000), 159.0172, 5e-5);
    // A new user weighting: R(1 kHz) = 1 / (2 * 1.01).
    TWeighting user;
    user.init("UserWeighting", TMedium::Water);
    EXPECT_NEAR(user.weighting(1000), -10 * std::log10(2.02), 1e-12);
}

TEST(WeightingFormula, TheLabelOrTheFormulaNameDecides)
{
    TWeighting w;
    w.isFormula = true;
    w.medium = TMedium::Air;
    w.formulaName = "A";
    // In air, formulaName is ignored; only a label of exactly "A" or "C" selects a formula, shown
    // here for "A".
    w.weightingLabel = "UserWeighting"; // in air the label decides
    EXPECT_EQ(w.weighting(100), 0);
    EXPECT_EQ(w.exposure(100), 0);
    w.weightingLabel = "a"; // exact comparison
    EXPECT_EQ(w.weighting(100), 0);
    w.weightingLabel = "A";
    EXPECT_NEAR(w.weighting(100), -19.145, 1e-3);

    TWeighting water;
    water.isFormula = true;
    // Neither the empty label nor this lower-case formula name selects a formula here, so both
    // curves stay zero.
    water.formulaName = "marinemammal";
    water.setSeaMammalParams(1, 2, 0.2, 19, 0.13, 179);
    EXPECT_EQ(water.weighting(1000), 0);
    EXPECT_EQ(water.exposure(1000), 0);
    // A water formula labelled "A" has the exposure K - A(f).
    water.weightingLabel = "A";
    // The exposure is 179 - A(100) = 179 - (-19.145).
    EXPECT_NEAR(water.exposure(100), 179 + 19.145, 1e-3);
    // The weighting stays zero even though the exposure uses the A curve.
    EXPECT_EQ(water.weighting(100), 0);
}

TEST(WeightingFormula, LinearIsZeroEverywhere)
{
    for (TMedium medium : {TMedium::Water, TMedium::Air}) {
        const TWeighting w = builtIn("Unweighted", medium);
        EXPECT_TRUE(w.linear);
        // The values include non-band frequencies and span 1 Hz to 200 kHz.
        for (double f : {1.0, 12.5, 1000.0, 200000.0}) {
            EXPECT_EQ(w.weighting(f), 0);
            EXPECT_EQ(w.exposure(f), 0);
        }
    }
}

TEST(WeightingTable, GainIsAStepSplitAtTheGeometricMean)
{
    TWeighting w;
    w.addAttenuation(TFreqAtten(1000, -10)).addAttenuation(TFreqAtten(2000, -20));
    struct Case {
        double f, gain;
    };
    const Case cases[] = {{500, -10},  {1000, -10}, {1414, -10},  {1415, -20},
                          {2000, -20}, {9000, -20}, {std::sqrt(1000.0 * 2000.0), -20}};
    for (const Case& c : cases)
        EXPECT_EQ(w.weighting(c.f), c.gain) << c.f << " Hz";

    w.weightedThreshold = 100;
    // exposure is weightedThreshold minus the gain: 100 - (-10) = 110 and 100 - (-20) = 120.
    EXPECT_EQ(w.exposure(1000), 110);
    EXPECT_EQ(w.exposure(5000), 120);
}

TEST(WeightingTable, EmptyOrUnsortedTablesGiveZero)
{
    TWeighting empty;
    empty.weightedThreshold = 100;
    EXPECT_EQ(empty.weighting(1000), 0);
    // An empty table gives zero exposure, not the bare threshold.
    EXPECT_EQ(empty.exposure(1000), 0);

    // Any table running from below f to above f brackets f somewhere; only a
    // point without a frequency (read from a file lacking it) can leave none.
    TWeighting unsorted;
    unsorted.weightedThreshold = 100;
    unsorted.addAttenuation({1000, -1}).addAttenuation({4000, -4}).addAttenuation({2000, -2});
    EXPECT_EQ(unsorted.weighting(500), -1);  // below the first point
    // Points are bracketed in insertion order, not sorted; 1500 lies below the 2000 Hz geometric
    // mean of 1000 and 4000.
    EXPECT_EQ(unsorted.weighting(1500), -1); // bracketed by 1000 and 4000: lower half
    EXPECT_EQ(unsorted.weighting(2500), -2); // at or above the last point

    TWeighting gap;
    gap.weightedThreshold = 100;
    gap.addAttenuation({1000, -1}).addAttenuation({weightingNaN, -5}).addAttenuation({3000, -3});
    // 2000 lies between no pair, because both neighbouring pairs include the NaN point, so no
    // point is chosen and both curves give zero.
    EXPECT_EQ(gap.weighting(2000), 0);
    EXPECT_EQ(gap.exposure(2000), 0);
    // 3000 is the last point, so the exposure is 100 - (-3).
    EXPECT_EQ(gap.exposure(3000), 103);
    EXPECT_EQ(gap.weighting(weightingNaN), 0);
}

TEST(WeightingTable, NewUserWeightingHasAZeroPointPerBand)
{
    struct Case {
        TMedium medium;
        int first, count;
    };
    // Water has 43 bands from about 12.6 Hz to 199.5 kHz; air has 36 bands from band -22 (about
    // 6.3 Hz) to band 13.
    for (const Case& c : {Case{TMedium::Water, -19, 43}, Case{TMedium::Air, -22, 36}}) {
        TWeighting w;
        // This stray point shows that init replaces the whole table.
        w.addAttenuation({5, 5});
        w.init("UserWeighting", c.medium);
        ASSERT_EQ(w.freqAttenList.size(), std::size_t(c.count));
        for (int i = 0; i < c.count; ++i) {
            // The tolerance is relative to each band's frequency.
            EXPECT_NEAR(w.freqAttenList[i].freq, weightingBandCentre(c.first + i), 1e-9 * weightingBandCentre(c.first + i));
            EXPECT_EQ(w.freqAttenList[i].atten, 0);
        }
        EXPECT_EQ(w.medium, c.medium);
        EXPECT_TRUE(w.isFormula);
        // The formula name is "MarineMammal" in both media.
        EXPECT_EQ(w.formulaName, "MarineMammal");
        EXPECT_EQ(w.category, "User-defined");
        EXPECT_EQ(w.unitLabel, "dB");
        EXPECT_EQ(w.f2, 10);
    }
}

TEST(WeightingCopy, DeepCopyOwnsItsTableAndKeepsItForAFormulaSource)
{
    TWeighting copy;
    {
        // The source is destroyed at the end of the block, so the copy's table must live in its
        // own storage.
        auto source = std::make_unique<TWeighting>();
        source->weightingLabel = "T";
        source->category = "Mine";
        source->weightedThreshold = 90;
        source->addAttenuation({100, -3}).addAttenuation({200, -6});
        copy.deepCopy(*source);
    }
    ASSERT_EQ(copy.freqAttenList.size(), 2u);
    EXPECT_EQ(copy.weighting(100), -3);
    EXPECT_EQ(copy.weighting(200), -6);
    EXPECT_EQ(copy.weightingLabel, "T");
    EXPECT_EQ(copy.category, "Mine");
    EXPECT_EQ(copy.weightedThreshold, 90);

    const TWeighting lf = builtIn("NOAA-LF", TMedium::Water);
    copy.deepCopy(lf);
    // Copying from a formula source keeps the table already held, here the two points from the
    // earlier copy.
    EXPECT_EQ(copy.freqAttenList.size(), 2u); // a formula source leaves the table
    EXPECT_TRUE(copy.isFormula);
    EXPECT_EQ(copy.weighting(1000), lf.weighting(1000));
}

TEST(WeightingParams, SettersChooseTheMedium)
{
    TWeighting w;
    w.setSeaMammalParams(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(w.medium, TMedium::Water);
    // Sets a, b, C and K (checked for a and K) and switches to air.
    w.setAirborneParams(7, 8, 9, 10);
    EXPECT_EQ(w.medium, TMedium::Air);
    EXPECT_EQ(w.f1, 3); // untouched by the air setter
    EXPECT_EQ(w.f2, 4);
    EXPECT_EQ(w.a, 7);
    EXPECT_EQ(w.K, 10);
    // setLabels takes the label, the full name and the unit label; both string forms return the
    // label.
    w.setLabels("L", "Full", "dBX");
    EXPECT_EQ(w.ToString(), "L");
    EXPECT_EQ(w.toMWString(), "L");
    EXPECT_EQ(w.todBString(), "dBX");
    EXPECT_EQ(w.fullName, "Full");
}

TEST(WeightingList, BuiltInListsAreSortedByCategoryAndLabel)
{
    TWeightingList water;
    water.loadDefault(TMedium::Water);
    std::vector<std::string> labels;
    for (const auto& w : water.items())
        labels.push_back(w->weightingLabel);
    // Unweighted comes first, then the presets in label order.
    EXPECT_EQ(labels, (std::vector<std::string>{"Unweighted", "NOAA-HF", "NOAA-LF", "NOAA-MF",
                                                "NOAA-OW", "NOAA-PW", "NOAA-SI"}));
    for (const auto& w : water.items())
        EXPECT_EQ(w->medium, TMedium::Water);

    TWeightingList air;
    air.loadDefault(TMedium::Air);
    labels.clear();
    for (const auto& w : air.items())
        labels.push_back(w->weightingLabel);
    EXPECT_EQ(labels, (std::vector<std::string>{"Unweighted", "A", "C"}));
    EXPECT_EQ(air[1].unitLabel, "dBA");
    EXPECT_EQ(air[2].unitLabel, "dBC");
    EXPECT_EQ(air[0].weightedThreshold, 0);
    EXPECT_TRUE(air[0].freqAttenList.empty());
}

TEST(WeightingList, SortingIsByCharacterCodes)
{
    TWeightingList list;
    // These items stay in the list; loadDefault adds the built-ins alongside them, giving eleven
    // entries.
    for (const char* label : {"b", "B", "a", "NOAA-AA"}) {
        auto w = std::make_unique<TWeighting>();
        w->weightingLabel = label;
        w->category = std::string(label) == "NOAA-AA" ? "Preset" : "User-defined";
        list.add(std::move(w));
    }
    list.loadDefault(TMedium::Water);
    std::vector<std::string> labels;
    for (const auto& w : list.items())
        labels.push_back(w->weightingLabel);
    // The user-defined labels sort by character code, so "B" (66) comes before "a" (97) and "b".
    // NOAA-AA sorts among the presets by its category.
    EXPECT_EQ(labels, (std::vector<std::string>{"Unweighted", "NOAA-AA", "NOAA-HF", "NOAA-LF",
                                                "NOAA-MF", "NOAA-OW", "NOAA-PW", "NOAA-SI", "B",
                                                "a", "b"}));
}
