#include "dsp/LeqLpk.h"
#include "dsp/LeqLpkSEL.h"
#include "dsp/LevelsStatistics.h"
#include "dsp/Weighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace snv;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Exact base-ten band centre, band n counted from 1 kHz.
double bandCentre(int n) { return 1000.0 * std::pow(10.0, n / 10.0); }

TWeighting linearWeighting()
{
    TWeighting w;
    w.linear = true;
    return w;
}

TWeighting aWeighting()
{
    TWeighting w;
    w.weightingLabel = "A";
    w.isFormula = true;
    w.medium = TMedium::Air;
    return w;
}

// The A-weighting in its published closed form (poles 20.6, 107.7, 737.9
// and 12200 Hz, +2.0 dB at 1 kHz).
double aGain(double f)
{
    const double f2 = f * f;
    const double ra = 12200.0 * 12200.0 * f2 * f2
                      / ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9))
                         * (f2 + 12200.0 * 12200.0));
    return 20 * std::log10(ra) + 2.0;
}

TLeqLpkSEL spectrum(std::vector<double> levels, int firstBandRelInd, double duration = 1)
{
    TLeqLpkSEL s;
    s.spect = std::move(levels);
    s.firstBandRelInd = firstBandRelInd;
    s.duration = duration;
    return s;
}

} // namespace

TEST(LeqLpk, InitCalibrationAndWithVal)
{
    TLeqLpk pair{80, 95};
    const TLeqLpk cal = pair.calibrated(-3.5);
    EXPECT_EQ(cal.Leq, 76.5);
    EXPECT_EQ(cal.Lpk, 91.5);
    EXPECT_EQ(pair.Leq, 80); // unchanged
    pair.init();
    EXPECT_TRUE(std::isnan(pair.Leq));
    EXPECT_TRUE(std::isnan(pair.Lpk));
    EXPECT_TRUE(std::isnan(pair.calibrated(10).Leq));
    const TLeqLpk missing = TLeqLpk::withVal(NaN);
    EXPECT_TRUE(std::isnan(missing.Leq) && std::isnan(missing.Lpk));
    EXPECT_EQ(TLeqLpk::withVal(-12).Lpk, -12);
}

TEST(LeqLpkSEL, CreateArrayAndInit)
{
    auto records = TLeqLpkSEL::createArray(3, 43);
    ASSERT_EQ(records.size(), 3u);
    for (const TLeqLpkSEL& r : records) {
        EXPECT_EQ(r.spect, std::vector<double>(43, 0.0));
        EXPECT_TRUE(r.spectSEL.empty());
        for (double v : {r.Leq, r.Lpk, r.SEL, r.Ldn, r.duration, r.LeqWeighted, r.LeqLinMax, r.LeqLinMin})
            EXPECT_EQ(v, 0);
        EXPECT_EQ(r.firstBandRelInd, 0);
    }
    TLeqLpkSEL& r = records[1];
    r.duration = 600;
    r.firstBandRelInd = -19;
    r.spectSEL = {1, 2};
    r.init();
    for (double v : {r.Leq, r.Lpk, r.SEL, r.Ldn, r.LeqWeighted, r.LeqLinMax, r.LeqLinMin})
        EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(r.spect.empty());
    EXPECT_TRUE(r.spectSEL.empty());
    EXPECT_EQ(r.duration, 600);
    EXPECT_EQ(r.firstBandRelInd, -19);
    EXPECT_EQ(records[0].spect.size(), 43u); // records do not share their arrays
    EXPECT_TRUE(TLeqLpkSEL::createArray(0, 43).empty());
    EXPECT_TRUE(TLeqLpkSEL::createArray(-1, 43).empty());
    EXPECT_TRUE(TLeqLpkSEL::createArray(2, -5)[0].spect.empty());
}

TEST(LeqLpkSEL, CentreFrequenciesAreExactBaseTen)
{
    struct Case {
        int first, ind;
    };
    for (const Case c : {Case{0, 0}, Case{0, 10}, Case{0, -3}, Case{-19, 0}, Case{-22, 35}, Case{-19, 42}}) {
        TLeqLpkSEL s;
        s.firstBandRelInd = c.first;
        const double want = bandCentre(c.first + c.ind);
        EXPECT_NEAR(s.centreFreqs(c.ind), want, 1e-12 * want) << c.first << " " << c.ind;
    }
    TLeqLpkSEL s;
    EXPECT_EQ(s.centreFreqs(0), 1000);
    EXPECT_NEAR(s.centreFreqs(-3), 501.18723362727, 1e-9);
    s.firstBandRelInd = -19;
    EXPECT_NEAR(s.centreFreqs(0), 12.589254117941, 1e-9); // not the nominal 12.5 Hz
}

TEST(LeqLpkSEL, SumsAreEnergySums)
{
    const TWeighting lin = linearWeighting();
    EXPECT_NEAR(spectrum({60, 60}, 0).sumSpect(lin), 10 * std::log10(2e6), 1e-12);
    EXPECT_NEAR(spectrum({60, 60}, 0).sumSpect(lin), 63.0103, 5e-5);
    EXPECT_NEAR(spectrum({60}, 0, 10).sumSpectSEL(lin), 70, 1e-12);
    EXPECT_NEAR(spectrum({60, NaN, 50}, -5, 3600).sumSpectSEL(lin),
                10 * std::log10((1e6 + 1e5) * 3600), 1e-12);

    // A table weighting with known gains at the band centres.
    TWeighting table;
    table.addAttenuation({bandCentre(-1), -10}).addAttenuation({bandCentre(0), 0});
    EXPECT_NEAR(spectrum({60, 60}, -1).sumSpect(table), 10 * std::log10(1e5 + 1e6), 1e-12);
    EXPECT_NEAR(spectrum({60, 60}, -1, 2).sumSpectSEL(table), 10 * std::log10((1e5 + 1e6) * 2), 1e-12);
}

TEST(LeqLpkSEL, WeightedSumUsesTheExactCentres)
{
    // A bands 100 Hz, 125.9 Hz, 158.5 Hz, 199.5 Hz: hand sum of the energies.
    const TLeqLpkSEL s = spectrum({70, NaN, 60, 55.5}, -10, 60);
    double energy = 0;
    for (int k : {0, 2, 3})
        energy += std::pow(10, (s.spect[k] + aGain(bandCentre(-10 + k))) / 10);
    EXPECT_NEAR(s.sumSpect(aWeighting()), 10 * std::log10(energy), 1e-9);
    EXPECT_NEAR(s.sumSpectSEL(aWeighting()), 10 * std::log10(energy * 60), 1e-9);

    // A step between 12.5 Hz (nominal) and 12.59 Hz (exact centre): the gain
    // of the exact centre counts.
    TWeighting step;
    step.addAttenuation({12.5, -100}).addAttenuation({12.6, 0});
    EXPECT_NEAR(spectrum({60}, -19).sumSpect(step), 60, 1e-12);
}

TEST(LeqLpkSEL, MissingSumsAreNaN)
{
    const TWeighting lin = linearWeighting();
    struct Case {
        const char* name;
        std::vector<double> levels;
    };
    const Case cases[] = {{"empty", {}}, {"all NaN", {NaN, NaN}}, {"all silent", {-Inf, -Inf}}};
    for (const Case& c : cases) {
        EXPECT_TRUE(std::isnan(spectrum(c.levels, 0).sumSpect(lin))) << c.name;
        EXPECT_TRUE(std::isnan(spectrum(c.levels, 0, 10).sumSpectSEL(lin))) << c.name;
    }
    // A band with a value but a gain that is NaN spoils the sum.
    TWeighting nanGain;
    nanGain.addAttenuation({1000, NaN});
    EXPECT_TRUE(std::isnan(spectrum({60, 60}, 0).sumSpect(nanGain)));
}

TEST(LevelsStatistics, BandStatisticSumUsesTheAverageCentres)
{
    TLevelsStatistics stats;
    stats.average.firstBandRelInd = -1;
    TPercentileResult band0{}, band1{};
    band0[ord(TPercentile::L10)] = 70;
    band1[ord(TPercentile::L10)] = 65;
    band0[ord(TPercentile::L90)] = NaN;
    band1[ord(TPercentile::L90)] = 40;
    stats.bandPercentiles = {band0, band1};

    TWeighting table;
    table.addAttenuation({bandCentre(-1), -10}).addAttenuation({bandCentre(0), -3});
    EXPECT_NEAR(stats.sumSpectPercentiles(TPercentile::L10, table), 10 * std::log10(1e6 + std::pow(10, 6.2)),
                1e-12);
    EXPECT_NEAR(stats.sumSpectPercentiles(TPercentile::L90, table), 37, 1e-12);
    for (TPercentileResult& r : stats.bandPercentiles)
        r[ord(TPercentile::L50)] = NaN;
    EXPECT_TRUE(std::isnan(stats.sumSpectPercentiles(TPercentile::L50, table)));
    stats.bandPercentiles.clear();
    EXPECT_TRUE(std::isnan(stats.sumSpectPercentiles(TPercentile::L10, table)));
}
