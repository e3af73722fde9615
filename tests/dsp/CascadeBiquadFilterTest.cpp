#include "FilterResponse.h"
#include "TestNoise.h"

#include "dsp/CascadeBiquadFilter.h"
#include "dsp/DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace snv;

namespace {

std::vector<double> tone(std::size_t n, double f, double fs)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / fs);
    return x;
}

// Filters source in chunks whose lengths cycle through sizes.
std::vector<double> filterInChunks(TCascadeBiquadFilter& f, const std::vector<double>& source,
                                   std::initializer_list<std::size_t> sizes, bool inPlace)
{
    std::vector<double> out = source;
    std::vector<std::size_t> lengths(sizes);
    std::size_t pos = 0;
    for (std::size_t k = 0; pos < source.size(); ++k) {
        const std::size_t len = std::min(lengths[k % lengths.size()], source.size() - pos);
        const auto dst = std::span<double>(out).subspan(pos, len);
        if (inPlace) {
            f.applyCascadeFilter(dst, dst);
        } else {
            const std::vector<double> chunk(source.begin() + pos, source.begin() + pos + len);
            f.applyCascadeFilter(chunk, dst);
        }
        pos += len;
    }
    return out;
}

} // namespace

TEST(CascadeBiquadFilter, ChunkedFilteringEqualsWholeBitForBit)
{
    const std::vector<double> source = test::gaussianNoise(50000, 1);
    const std::optional<TCascadeBiquadDef> designs[] = {
        TDSP::biquadHPButter(96000, 10, 6),  TDSP::biquadLPButter(48000, 1000, 2),
        TDSP::biquadLPButter(96000, 1275, 16), TDSP::biquadLPButter(44100, 15000, 20),
        TDSP::biquadHPButter(48000, 500, 4),   TDSP::biquadLPButter(48000, 5000, 10),
        TDSP::biquadLPButter(48000, 5000, 14),
    };
    for (const auto& def : designs) {
        ASSERT_TRUE(def);
        TCascadeBiquadFilter whole(def);
        const std::vector<double> expected = whole.applyCascadeFilter(source);
        for (bool inPlace : {false, true}) {
            TCascadeBiquadFilter a(def), b(def), c(def);
            EXPECT_EQ(filterInChunks(a, source, {1, 2, 3, 5, 7, 4097, 13}, inPlace), expected);
            EXPECT_EQ(filterInChunks(b, source, {8191, 1, 0, 3}, inPlace), expected);
            EXPECT_EQ(filterInChunks(c, source, {3}, inPlace), expected);
        }
    }
}

TEST(CascadeBiquadFilter, MatchesAPlainDirectFormCascade)
{
    const std::vector<double> source = test::gaussianNoise(20000, 2);
    for (int order : {2, 6, 16, 20}) {
        const auto def = TDSP::biquadLPButter(48000, 3000, order);
        ASSERT_TRUE(def);
        TCascadeBiquadFilter f(def);
        const std::vector<double> actual = f.applyCascadeFilter(source);
        const std::vector<double> expected = test::referenceCascade(*def, source);
        for (std::size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(actual[i], expected[i], 1e-11) << "order " << order << " sample " << i;
    }
}

TEST(CascadeBiquadFilter, StartsAtRestAndPassesDcThroughALowPass)
{
    const auto def = TDSP::biquadLPButter(48000, 1000, 2);
    TCascadeBiquadFilter f(def);
    const std::vector<double> y = f.applyCascadeFilter(std::vector<double>(4800, 1.0));
    EXPECT_EQ(y[0], def->B[0][0]);
    EXPECT_NEAR(y.back(), 1.0, 1e-12);
}

// Steady-state amplitude of a sine through the 6th-order 10 Hz high-pass at
// 96 kHz against the Butterworth magnitude.
TEST(CascadeBiquadFilter, SineAmplitudeFollowsTheDesignResponse)
{
    const double fs = 96000;
    for (double f : {5.0, 10.0, 20.0, 1000.0}) {
        TCascadeBiquadFilter hp(TDSP::biquadHPButter(fs, 10, 6));
        const std::size_t n = 96000 * 4;
        const std::vector<double> y = hp.applyCascadeFilter(tone(n, f, fs));
        // Last second holds whole periods of every tested frequency.
        double sumSq = 0;
        for (std::size_t i = n - 96000; i < n; ++i)
            sumSq += y[i] * y[i];
        const double amplitude = std::sqrt(2 * sumSq / 96000);
        EXPECT_NEAR(amplitude, test::butterworthGain(f, 10, fs, 6, true), 1e-4) << f;
    }
}

// A refused design (odd or too large order, corner above fs/2) or order 0
// gives no stages; such a filter leaves the samples as they are instead of
// zeroing them, so levels computed after it stay defined.
TEST(CascadeBiquadFilter, CascadeWithoutStagesPassesSamplesThrough)
{
    const std::vector<double> source = test::gaussianNoise(1000, 3);
    const std::optional<TCascadeBiquadDef> empties[] = {
        TDSP::biquadHPButter(48000, 1000, 22), TDSP::biquadHPButter(48000, 30000, 6),
        TDSP::biquadLPButter(48000, 1000, 3), TDSP::biquadLPButter(48000, 1000, 0), std::nullopt,
    };
    for (const auto& def : empties) {
        TCascadeBiquadFilter f(def);
        EXPECT_EQ(f.numStages(), 0);
        EXPECT_EQ(f.applyCascadeFilter(source), source);
        std::vector<double> inPlace = source;
        f.applyCascadeFilter(inPlace, inPlace);
        EXPECT_EQ(inPlace, source);
    }
}

TEST(CascadeBiquadFilter, SingleStageOperationsShareTheCascadeState)
{
    const auto def = TDSP::biquadLPButter(48000, 2000, 4);
    const std::vector<double> source = test::gaussianNoise(3001, 4);
    TCascadeBiquadFilter cascade(def);
    const std::vector<double> expected = cascade.applyCascadeFilter(source);

    // Stage by stage, in two halves: the stage operations keep the same state.
    TCascadeBiquadFilter byStage(def);
    const std::size_t half = 1500;
    std::vector<double> out(source.size());
    for (auto [begin, len] : {std::pair<std::size_t, std::size_t>{0, half}, {half, source.size() - half}}) {
        const auto in = std::span<const double>(source).subspan(begin, len);
        const std::vector<double> s0 = byStage.applyFilter(in, 0);
        byStage.applyFilterInPlace(s0, 1, std::span<double>(out).subspan(begin, len));
    }
    EXPECT_EQ(out, expected);
    EXPECT_THROW(byStage.applyFilter(source, 2), std::out_of_range);
    EXPECT_THROW(byStage.applyFilter(source, -1), std::out_of_range);
}

TEST(CascadeBiquadFilter, SinglePrecisionStageRoundsEveryOutput)
{
    const auto def = TDSP::biquadLPButter(48000, 1000, 2);
    const std::vector<double> source = test::gaussianNoise(2000, 5);
    const std::vector<float> singles(source.begin(), source.end());
    TCascadeBiquadFilter f(def);
    const std::vector<float> y = f.applyFilter(singles, 0);
    // Direct form on the rounded outputs, in doubles, rounded once per sample
    // (terms summed oldest first, as the filters do).
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < singles.size(); ++i) {
        const double xi = singles[i];
        const float expected = static_cast<float>(
            ((def->B[1][0] * x1 + def->B[2][0] * x2) - def->A[2][0] * y2 - def->A[1][0] * y1) + def->B[0][0] * xi);
        ASSERT_EQ(y[i], expected) << i;
        x2 = x1;
        x1 = xi;
        y2 = y1;
        y1 = expected;
    }
    // Its state is its own: the double-precision cascade still starts at rest.
    EXPECT_EQ(f.applyCascadeFilter(std::vector<double>{1.0})[0], def->B[0][0]);
}

TEST(CascadeBiquadFilter, NonNormalisedStagesAreNormalised)
{
    auto def = TDSP::biquadLPButter(48000, 1000, 4);
    const std::vector<double> source = test::gaussianNoise(500, 6);
    TCascadeBiquadFilter normalised(def);
    const std::vector<double> expected = normalised.applyCascadeFilter(source);
    for (int s = 0; s < def->numBiquads; ++s)
        for (int k = 0; k < 3; ++k) {
            def->B[k][s] *= 4.0;  // a power of two keeps the division exact
            def->A[k][s] *= 4.0;
        }
    TCascadeBiquadFilter scaled(def);
    EXPECT_EQ(scaled.applyCascadeFilter(source), expected);
}

TEST(CascadeBiquadFilter, RefusesMalformedDefinitionsAndSpans)
{
    TCascadeBiquadDef zeroLead(1);
    EXPECT_THROW(TCascadeBiquadFilter{zeroLead}, std::invalid_argument);
    TCascadeBiquadDef shortRows(2);
    shortRows.A[1].resize(1);
    EXPECT_THROW(TCascadeBiquadFilter{shortRows}, std::invalid_argument);

    TCascadeBiquadFilter f(TDSP::biquadLPButter(48000, 1000, 2));
    std::vector<double> buf(10, 1.0);
    std::vector<double> shorter(9);
    EXPECT_THROW(f.applyCascadeFilter(buf, shorter), std::invalid_argument);
    EXPECT_THROW(f.applyCascadeFilter(std::span<const double>(buf).first(5), std::span<double>(buf).subspan(2, 5)),
                 std::invalid_argument);
}
