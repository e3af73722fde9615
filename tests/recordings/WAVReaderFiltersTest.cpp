#include "dsp/Weighting.h"
#include "recordings/WAVReader.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A reader that has read the header of a short recording at rate fs.
class ReaderAtRate {
public:
    explicit ReaderAtRate(std::uint32_t fs)
    {
        WavFormat format;
        format.fs = fs;
        const std::vector<std::int16_t> samples(16, 0);
        const std::string file = dir.file("rec.wav");
        writeBytes(file, wavFile(format, samples16(samples)));
        RecordingMessageBox messages;
        const bool ok = reader.readWAVInfo(file, nullptr, messages);
        EXPECT_TRUE(ok);
        EXPECT_EQ(reader.fs(), static_cast<std::int32_t>(fs));
    }
    TempDir dir;
    TWAVReader reader;
};

template <class T>
std::vector<T> wavReaderFiltersSine(double f, double fs, std::size_t n)
{
    std::vector<T> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<T>(std::sin(2 * std::numbers::pi * f * double(i) / fs));
    return x;
}

// Level of the second half (settled) relative to a unit-amplitude sine, dB.
template <class T>
double settledGain(const std::vector<T>& y)
{
    double sum = 0;
    const std::size_t from = y.size() / 2;
    for (std::size_t i = from; i < y.size(); ++i)
        sum += double(y[i]) * double(y[i]);
    return 10 * std::log10(sum / double(y.size() - from) / 0.5);
}

TWeighting weightingLabelled(const std::string& label)
{
    TWeighting w;
    w.weightingLabel = label;
    w.isFormula = true;
    w.medium = TMedium::Air;
    return w;
}

// 20 log10 Q: the cookbook second-order sections have gain Q at their corner.
const double cornerGain = 20 * std::log10(0.707);

} // namespace

TEST(WAVReaderFilters, LeakyDifferentiatorRemovesTheOffset)
{
    ReaderAtRate r(48000);
    // A constant decays as p^i from the first sample on.
    r.reader.weighted.assign(200000, 1.0f);
    RecordingProgress progress;
    r.reader.leakyDifferentiator(&progress);
    EXPECT_EQ(progress.maximum, 200000);
    for (std::size_t i : {0u, 1u, 1000u, 50000u, 199999u})
        EXPECT_NEAR(r.reader.weighted[i], std::pow(0.99998, double(i)), 2e-5) << i;
    // A 1 kHz tone on an offset loses the offset and keeps its level.
    std::vector<float> x = wavReaderFiltersSine<float>(1000, 48000, 400000);
    for (float& v : x)
        v += 0.5f;
    r.reader.weighted = x;
    r.reader.leakyDifferentiator();
    EXPECT_NEAR(settledGain(r.reader.weighted), 0, 0.01);
    double mean = 0;
    for (std::size_t i = 200000; i < 400000; ++i)
        mean += r.reader.weighted[i];
    EXPECT_NEAR(mean / 200000, 0, 0.01);
}

TEST(WAVReaderFilters, AWeightingFollowsTheStandardCurve)
{
    // IEC 61672-1: A(100 Hz) = -19.1 dB, A(1 kHz) = 0, A(10 kHz) = -2.5 dB.
    // The class 1 limits there are +-1.0 dB, +-0.7 dB and +2.0/-3.0 dB; the
    // filters stay well inside them (the stored 48 kHz design is 0.32 dB low
    // at 100 Hz).  All are set to 0 dB at 1 kHz.
    struct Case {
        std::uint32_t fs;
        double f, gain, tolerance;
    };
    const Case cases[] = {
        {48000, 1000, 0.0, 0.01}, {48000, 100, -19.1, 0.4}, {48000, 10000, -2.5, 0.2},
        {44100, 1000, 0.0, 0.01}, {44100, 100, -19.1, 0.4}, {44100, 10000, -2.5, 0.2},
        {96000, 1000, 0.0, 0.01}, {96000, 100, -19.1, 0.4}, {96000, 10000, -2.5, 0.2},
    };
    for (const Case& c : cases) {
        ReaderAtRate r(c.fs);
        r.reader.weighted = wavReaderFiltersSine<float>(c.f, c.fs, c.fs * 2);
        EXPECT_TRUE(r.reader.applyWeighting(weightingLabelled("A")));
        EXPECT_EQ(r.reader.weighted.size(), std::size_t(c.fs) * 2);
        EXPECT_NEAR(settledGain(r.reader.weighted), c.gain, c.tolerance) << c.fs << " Hz, " << c.f << " Hz";
    }
}

TEST(WAVReaderFilters, OtherWeightingsAndImpossibleRatesLeaveTheSamples)
{
    const std::vector<float> x = wavReaderFiltersSine<float>(100, 48000, 4800);
    for (const char* label : {"C", "Unweighted", "NOAA-LF", "a"}) {
        ReaderAtRate r(48000);
        r.reader.weighted = x;
        EXPECT_TRUE(r.reader.applyWeighting(weightingLabelled(label)));
        EXPECT_EQ(r.reader.weighted, x) << label;
    }
    // Below twice the A-weighting's highest pole no filter can be made.
    ReaderAtRate low(12000);
    low.reader.weighted = x;
    EXPECT_FALSE(low.reader.applyWeighting(weightingLabelled("A")));
    EXPECT_EQ(low.reader.weighted, x);
}

TEST(WAVReaderFilters, HighAndLowPassHaveTheirCornerGain)
{
    struct Case {
        const char* name;
        double highF, lowF, f, gain, tolerance;
    };
    const Case cases[] = {
        {"high-pass corner", 1000, NaN, 1000, cornerGain, 0.01},
        {"low-pass corner", NaN, 1000, 1000, cornerGain, 0.01},
        {"pass band", 100, 10000, 1000, 0.0, 0.02},
        {"two octaves below the high-pass", 400, NaN, 100, -24.1, 0.2},
        {"two octaves above the low-pass", NaN, 100, 400, -24.1, 0.3},
        {"no filter", NaN, NaN, 1000, 0.0, 1e-6},
    };
    for (const Case& c : cases) {
        ReaderAtRate r(48000);
        r.reader.weighted = wavReaderFiltersSine<float>(c.f, 48000, 96000);
        RecordingProgress progress;
        EXPECT_TRUE(r.reader.highAndLow(c.highF, c.lowF, &progress));
        EXPECT_NEAR(settledGain(r.reader.weighted), c.gain, c.tolerance) << c.name;

        std::vector<double> chunk = wavReaderFiltersSine<double>(c.f, 48000, 96000);
        EXPECT_TRUE(r.reader.chunkHighAndLow(c.highF, c.lowF, chunk));
        EXPECT_NEAR(settledGain(chunk), c.gain, c.tolerance) << c.name << " (chunk)";
    }
}

TEST(WAVReaderFilters, ACornerAboveHalfTheRateSkipsOnlyThatFilter)
{
    ReaderAtRate r(48000);
    r.reader.weighted = wavReaderFiltersSine<float>(1000, 48000, 96000);
    EXPECT_FALSE(r.reader.highAndLow(30000, 1000, nullptr));
    EXPECT_NEAR(settledGain(r.reader.weighted), cornerGain, 0.01); // the low-pass ran

    std::vector<double> chunk = wavReaderFiltersSine<double>(1000, 48000, 96000);
    EXPECT_FALSE(r.reader.chunkHighAndLow(1000, 25000, chunk));
    EXPECT_NEAR(settledGain(chunk), cornerGain, 0.01); // the high-pass ran
    std::vector<double> untouched = {1, 2, 3};
    EXPECT_FALSE(r.reader.chunkHighAndLow(-5, NaN, untouched));
    EXPECT_EQ(untouched, (std::vector<double>{1, 2, 3}));
}

TEST(WAVReaderFilters, ChunksAreFilteredFromRest)
{
    ReaderAtRate r(48000);
    std::vector<double> impulse(256, 0.0);
    impulse[0] = 1;
    std::vector<double> first = impulse, second = impulse;
    r.reader.chunkHighAndLow(500, 5000, first);
    r.reader.chunkHighAndLow(500, 5000, second);
    EXPECT_EQ(first, second); // nothing carried from one chunk to the next
    // High-pass then low-pass: the response's first sample is b0(HP) b0(LP) / (a0 a0).
    const double w = 2 * std::numbers::pi * 500 / 48000, alpha = std::sin(w) / (2 * 0.707);
    const double hp0 = (1 + std::cos(w)) / 2 / (1 + alpha);
    const double w2 = 2 * std::numbers::pi * 5000 / 48000, alpha2 = std::sin(w2) / (2 * 0.707);
    const double lp0 = (1 - std::cos(w2)) / 2 / (1 + alpha2);
    EXPECT_NEAR(first[0], hp0 * lp0, 1e-15);
    double sum = 0; // no DC through the high-pass
    for (double v : first)
        sum += v;
    EXPECT_NEAR(sum, 0, 0.05);
}
