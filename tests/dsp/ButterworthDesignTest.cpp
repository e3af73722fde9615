#include "FilterResponse.h"

#include "dsp/DSP.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;
using snv::test::butterworthGain;
using snv::test::dB;
using snv::test::gainAt;

namespace {

void expectStage(const TCascadeBiquadDef& def, int s, const double (&b)[3], const double (&a)[3])
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(def.B[k][s], b[k]) << "B[" << k << "][" << s << "]";
        EXPECT_DOUBLE_EQ(def.A[k][s], a[k]) << "A[" << k << "][" << s << "]";
    }
}

} // namespace

TEST(ButterworthDesign, SecondOrderCoefficientsAt1kHz)
{
    const double a[3] = {1.0, -1.8153410827045684, 0.8310055893467578};
    const auto lp = TDSP::biquadLPButter(48000, 1000, 2);
    ASSERT_TRUE(lp);
    ASSERT_EQ(lp->numBiquads, 1);
    expectStage(*lp, 0, {0.003916126660547359, 0.007832253321094718, 0.003916126660547359}, a);
    EXPECT_EQ(lp->hiA, 2);
    EXPECT_EQ(lp->hiB, 2);
    EXPECT_DOUBLE_EQ(lp->oneOverA0[0], 1.0);

    const auto hp = TDSP::biquadHPButter(48000, 1000, 2);
    ASSERT_TRUE(hp);
    expectStage(*hp, 0, {0.9115866680128316, -1.8231733360256632, 0.9115866680128316}, a);
}

TEST(ButterworthDesign, FourthOrderPutsTheHigherQStageLast)
{
    const auto lp = TDSP::biquadLPButter(48000, 1000, 4);
    ASSERT_TRUE(lp);
    ASSERT_EQ(lp->numBiquads, 2);
    EXPECT_NEAR(lp->A[2][0], 0.7847733317825627, 1e-15);
    EXPECT_NEAR(lp->A[2][1], 0.9048522287685675, 1e-15);
}

TEST(ButterworthDesign, RefusedAndAcceptedRequests)
{
    struct Case {
        double fs, fc;
        int order;
        int stages;  // -1: refused
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {48000, 1000, 3, -1},    {48000, 1000, 22, -1},  {48000, 30000, 2, -1},
        {48000, 24000, 2, 1},    {48000, 1000, 20, 10},  {48000, 1000, 0, 0},
        {nan, 1000, 2, -1},      {48000, nan, 2, -1},    {48000, 1000, -2, -1},
        {48000, 0, 2, -1},       {48000, -10, 2, -1},    {0, 1000, 2, -1},
        {48000, INFINITY, 2, -1}, {INFINITY, 1000, 2, -1},
    };
    for (const Case& c : cases) {
        for (bool high : {false, true}) {
            const auto def = high ? TDSP::biquadHPButter(c.fs, c.fc, c.order)
                                  : TDSP::biquadLPButter(c.fs, c.fc, c.order);
            SCOPED_TRACE(::testing::Message() << "fs " << c.fs << " fc " << c.fc << " order " << c.order
                                              << (high ? " high" : " low"));
            if (c.stages < 0) {
                EXPECT_FALSE(def);
            } else {
                ASSERT_TRUE(def);
                EXPECT_EQ(def->numBiquads, c.stages);
            }
        }
    }
}

// Every allowed order, low and high, at several rates and corners: -3.01 dB at
// the corner, unity in the pass band, and the closed-form Butterworth
// magnitude of a bilinear, pre-warped design everywhere else.
TEST(ButterworthDesign, EveryOrderMatchesTheButterworthMagnitude)
{
    const double halfPowerDB = 10.0 * std::log10(0.5);
    struct Rate {
        double fs, fc;
    };
    const Rate rates[] = {{48000, 1000}, {96000, 10}, {44100, 15000}, {192000, 200}, {8000, 3000}};
    for (const Rate& r : rates) {
        for (int order = 2; order <= TDSP::maxButterworthOrder; order += 2) {
            for (bool high : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "fs " << r.fs << " fc " << r.fc << " order "
                                                  << order << (high ? " high" : " low"));
                const auto def = high ? TDSP::biquadHPButter(r.fs, r.fc, order)
                                      : TDSP::biquadLPButter(r.fs, r.fc, order);
                ASSERT_TRUE(def);
                ASSERT_EQ(def->numBiquads, order / 2);
                EXPECT_NEAR(dB(gainAt(*def, r.fc, r.fs)), halfPowerDB, 1e-6);
                EXPECT_NEAR(gainAt(*def, high ? r.fs / 2 : 0.0, r.fs), 1.0, 1e-9);
                for (double ratio : {0.3, 0.7, 0.9, 1.1, 1.5, 2.0}) {
                    const double f = r.fc * ratio;
                    if (f >= r.fs / 2)
                        continue;
                    const double expected = butterworthGain(f, r.fc, r.fs, order, high);
                    const double actual = gainAt(*def, f, r.fs);
                    // Relative where the gain is large, absolute deep in the stop band.
                    EXPECT_NEAR(actual, expected, 1e-7 * expected + 1e-12) << "f " << f;
                }
            }
        }
    }
}

TEST(ButterworthDesign, EveryStageIsStable)
{
    for (int order = 2; order <= TDSP::maxButterworthOrder; order += 2) {
        for (double fc : {1.0, 10.0, 1000.0, 20000.0, 47000.0}) {
            for (bool high : {false, true}) {
                const auto def = high ? TDSP::biquadHPButter(96000, fc, order)
                                      : TDSP::biquadLPButter(96000, fc, order);
                ASSERT_TRUE(def);
                for (int s = 0; s < def->numBiquads; ++s)
                    EXPECT_TRUE(snv::test::allRootsInsideUnitCircle({def->A[0][s], def->A[1][s], def->A[2][s]}))
                        << "order " << order << " fc " << fc << " stage " << s;
            }
        }
    }
}
