// The exposure of a train of identical strikes, from recordings through the
// level computation, the project's level maps and the exposure window's
// sums: each doubling of the strikes adds 10 log10(2) dB to the SEL, wherever
// the strikes fall, under the linear weighting (Leq) and under a weighting
// (the energy sum of the band levels).
#include "analysis/SoundExposure.h"
#include "recordings/LevelSignals.h"
#include "recordings/RecorderFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace snv;
using namespace snv::test;

namespace {

// -10 dB at every band.
TWeighting flatWeighting()
{
    TWeighting w;
    w.weightingLabel = "Flat";
    w.freqAttenList.add({1000, -10});
    return w;
}

double selOf(const std::string& wav, const TWeighting& weighting)
{
    LevelRun run;
    run.dt = 0.1;
    run.highF = 10;
    auto lev = computeLevels(wav, run);
    if (!lev)
        return std::numeric_limits<double>::quiet_NaN();
    THydrophones project;
    const TDateTime start = lev->startTime;
    const TDateTime end = lev->endTime();
    addCalibrated(project, std::move(lev));
    TLevelMaps maps;
    project.levelsMapsWithTimeRange({start, end}, weighting, maps, {}, nullptr, nullptr);
    const TSoundExposure e = computeSoundExposure(maps["H1"], weighting, 0.1, {start, end});
    return 10 * std::log10(e.totalExposure);
}

} // namespace

TEST(StrikeTrainExposure, EachDoublingOfTheStrikesAddsThreeDecibels)
{
    TempDir dir;
    const std::uint32_t fs = 48000;
    // A strike: 40 ms of 250 Hz and 2.5 kHz, decaying.
    std::vector<float> strike(static_cast<std::size_t>(0.04 * fs));
    for (std::size_t i = 0; i < strike.size(); ++i) {
        const double t = static_cast<double>(i) / fs;
        strike[i] = static_cast<float>(std::exp(-t / 0.01) * (0.4 * std::sin(2 * std::numbers::pi * 250 * t) +
                                                              0.3 * std::sin(2 * std::numbers::pi * 2500 * t)));
    }
    std::mt19937 rng(17);
    // Strikes anywhere from 3 s on, at least 0.2 s apart, in 40 s.
    std::uniform_int_distribution<std::size_t> place(3 * fs, 37 * fs);
    std::vector<std::size_t> starts;
    while (starts.size() < 16) {
        const std::size_t s = place(rng);
        bool apart = true;
        for (std::size_t o : starts)
            apart = apart && (s > o ? s - o : o - s) > fs / 5;
        if (apart)
            starts.push_back(s);
    }
    for (const TWeighting& weighting : {unweighted(), flatWeighting()}) {
        SCOPED_TRACE(weighting.weightingLabel);
        double previous = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t n = 1; n <= 16; n *= 2) {
            std::vector<float> x(40 * fs, 0.0f);
            for (std::size_t k = 0; k < n; ++k)
                std::copy(strike.begin(), strike.end(), x.begin() + static_cast<std::ptrdiff_t>(starts[k]));
            const double sel = selOf(writeFloatWav(dir, "train.wav", fs, x), weighting);
            if (n > 1) {
                EXPECT_NEAR(sel - previous, 10 * std::log10(2.0), 0.05) << n << " strikes";
            }
            std::printf("%s: %2zu strikes, SEL %.3f dB\n", weighting.weightingLabel.c_str(), n, sel);
            previous = sel;
        }
    }
}
