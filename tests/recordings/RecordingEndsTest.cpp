// A recording's ends: every whole period is written with every band, its
// first period reads as the same signal does in its middle, and recordings
// that cannot make a level file are refused before anything is computed.
#include "LevelSignals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace snv;
using namespace snv::test;

// A recording of whole periods gives all of them, each with a level in every
// band its rate allows.
TEST(RecordingEnds, EveryWholePeriodIsWrittenWithEveryBand)
{
    TempDir dir;
    struct Case {
        std::uint32_t fs;
        double seconds;
        double dt;
        int periods;
    };
    for (const Case c : {Case{12000, 600, 0.1, 6000}, Case{48000, 60, 0.1, 600}, Case{48000, 60.05, 0.1, 600},
                         Case{96000, 7, 1.0 / 30, 210}}) {
        SCOPED_TRACE(c.seconds);
        std::mt19937 rng(3);
        std::normal_distribution<double> g(0, 3000);
        std::vector<std::int16_t> x(static_cast<std::size_t>(std::llround(c.seconds * c.fs)));
        for (auto& v : x)
            v = static_cast<std::int16_t>(std::lrint(g(rng)));
        LevelRun run;
        run.dt = c.dt;
        run.highF = 10;
        auto lev = computeLevels(writePcm16Wav(dir, "noise.wav", c.fs, x), run);
        ASSERT_TRUE(lev);
        ASSERT_EQ(lev->dataLength(), c.periods);
        int missing = 0;
        for (const auto& row : lev->spectrum) {
            ASSERT_EQ(row.size(), static_cast<std::size_t>(c.periods));
            for (double v : row)
                missing += std::isnan(v);
        }
        for (const auto& d : lev->data)
            missing += std::isnan(d.Leq) + std::isnan(d.Lpk);
        EXPECT_EQ(missing, 0);
    }
}

// The first period of a recording that starts mid-signal reads as the same
// samples do in the middle of a longer recording, whose filters have their
// true past: a loud tone starting at its crest, a DC offset under a tone,
// and noise, with the default 10 Hz sixth-order high-pass.
TEST(RecordingEnds, FirstPeriodReadsAsTheSameSamplesInALongerRecording)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::function<double(double t, std::mt19937&)> signal;
    };
    std::normal_distribution<double> g(0, 0.1);
    const std::vector<Case> cases = {
        {"20 kHz at half full scale from its crest",
         [](double t, std::mt19937&) { return 0.5 * std::cos(2 * std::numbers::pi * 20000 * t); }},
        {"1 kHz from its crest", [](double t, std::mt19937&) { return 0.5 * std::cos(2 * std::numbers::pi * 1000 * t); }},
        {"DC offset under a tone",
         [](double t, std::mt19937&) { return 0.3 + 0.2 * std::cos(2 * std::numbers::pi * 3000 * t); }},
        {"noise", [&g](double, std::mt19937& rng) { return g(rng); }},
    };
    const double before = 2.0; // s of the signal before the recording starts
    for (const std::uint32_t fs : {48000u, 96000u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(fs));
            std::mt19937 rng(9);
            const auto lead = static_cast<std::size_t>(before * fs);
            std::vector<float> longer(lead + 6 * fs);
            for (std::size_t i = 0; i < longer.size(); ++i)
                longer[i] = static_cast<float>(c.signal((static_cast<double>(i) - static_cast<double>(lead)) / fs, rng));
            const std::vector<float> cut(longer.begin() + static_cast<std::ptrdiff_t>(lead), longer.end());
            LevelRun run;
            run.dt = 0.1;
            run.highF = 10;
            auto middle = computeLevels(writeFloatWav(dir, "longer.wav", fs, longer), run);
            auto start = computeLevels(writeFloatWav(dir, "cut.wav", fs, cut), run);
            ASSERT_TRUE(middle && start);
            for (std::size_t p = 0; p < 3; ++p) {
                SCOPED_TRACE(p);
                EXPECT_NEAR(start->data[p].Leq, middle->data[p + 20].Leq, 0.1);
                EXPECT_NEAR(start->data[p].Lpk, middle->data[p + 20].Lpk, 0.5);
            }
            std::printf("%s at %u Hz: first period Leq %+.3f dB, Lpk %+.3f dB against the same samples later\n",
                        c.what, fs, start->data[0].Leq - middle->data[20].Leq,
                        start->data[0].Lpk - middle->data[20].Lpk);
        }
    }
}

// More periods than a level file holds (2^31 - 1) are refused before any
// is computed: a recording of 2.4 billion samples (a sparse file) at one
// sample a period.
TEST(RecordingEnds, MorePeriodsThanALevelFileHoldsAreRefused)
{
    TempDir dir;
    const std::uint32_t fs = 12000;
    const std::string file = dir.file("H1_20230105_123000.wav");
    {
        WavFormat f;
        f.fs = fs;
        writeBytes(file, wavFile(f, samples16(std::vector<std::int16_t>(16, 0))));
        // A data chunk whose size was never filled in runs to the file's end.
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(40);
        const char unset[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
        out.write(unset, 4);
    }
    std::filesystem::resize_file(file, 44 + 2ull * 2400000000ull);
    std::vector<std::string> messages;
    LevelRun run;
    run.dt = 1.0 / fs;
    EXPECT_FALSE(computeLevels(file, run, &messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("2400000000 periods"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("more than a level file holds"), std::string::npos) << messages[0];
}
