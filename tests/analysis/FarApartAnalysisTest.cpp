// The band and exposure windows over two deployments of one recorder a year
// apart (periods of 0.1 s): the same numbers as over the two days alone,
// placed in time as they lie, at the cost of the periods the files hold.
// Each test runs in a child process whose address space is limited to what
// it holds plus 512 MB.

#include "analysis/BandSpectrogram.h"
#include "analysis/BandSpectrogramExport.h"
#include "analysis/BandStatistics.h"
#include "analysis/SoundExposure.h"
#include "recordings/RecorderFixtures.h"
#include "support/MemoryLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace snv;
using namespace snv::test;

namespace {

constexpr std::size_t margin = std::size_t{512} << 20;
constexpr int periodsPerFile = 3000;
constexpr int bandCount = 6;

TDateTime firstDeployment() { return encodeDateTime({2000, 1, 1, 0, 0, 0, 0}); }

double bandOf(int file, int b, int k) { return -70.0 - 3 * b + 10 * std::cos(k / 41.0 + b + file) + (k % 29 == b ? missing : 0); }

// Recorder H1's two files starting gapDays apart (0: one after the other).
void fillProject(THydrophones& project, double gapDays)
{
    TStderrMessageBox messages;
    for (int f = 0; f < 2; ++f) {
        const TDateTime start = f == 0 ? firstDeployment()
                                       : incMilliSecond(firstDeployment(), periodsPerFile * 100) + gapDays;
        auto file = levFile("H1", start, 0.1, std::vector<double>(periodsPerFile), std::vector<double>(bandCount));
        for (int k = 0; k < periodsPerFile; ++k) {
            file->data[static_cast<std::size_t>(k)] = {bandOf(f, 0, k) + 5, bandOf(f, 0, k) + 20};
            for (int b = 0; b < bandCount; ++b)
                file->spectrum[static_cast<std::size_t>(b)][static_cast<std::size_t>(k)] = bandOf(f, b, k);
        }
        project.addLevFile(file, messages);
    }
    project[0].calibration.actualLevel = 150;
    project[0].calibration.wavFileLevel = 0;
}

TWeighting minusSixAbove(double hz)
{
    TWeighting w;
    w.weightingLabel = "Step";
    w.addAttenuation({hz / 1.01, 0});
    w.addAttenuation({hz * 1.01, -6});
    return w;
}

} // namespace

TEST(FarApartAnalysis, TheWindowsNumbersAreThoseOfTheTwoDaysAlone)
{
    if (!addressSpaceLimitsWork())
        GTEST_SKIP() << "address space limits do not go with the address sanitizer";
    const int result = runWithinMemory(margin, [] {
        THydrophones apart;
        fillProject(apart, 365);
        THydrophones alone;
        fillProject(alone, 0);
        const TWeighting weighting = minusSixAbove(20);
        const std::vector<double> weights = bandWeights(apart[0].bands, weighting);
        const auto levelsOf = [](const THydrophones& p) {
            return p.periodLevelsWithTimeRange(TTimeRange(p.startTime(), p.endTime())).at("H1");
        };
        const TPeriodLevels farLevels = levelsOf(apart);
        const TPeriodLevels nearLevels = levelsOf(alone);
        bool ok = farLevels.size() > 300'000'000 && nearLevels.size() == 2 * periodsPerFile;

        // Band statistics and density: the same levels, the same numbers.
        const TBandStatistics far = computeBandStatistics(farLevels, weights, 2);
        const TBandStatistics near = computeBandStatistics(nearLevels, weights, 2);
        ok = ok && far.counts == near.counts && far.minLev == near.minLev && far.maxLev == near.maxLev &&
             far.density.density == near.density.density;
        for (std::size_t b = 0; b < far.bands.size(); ++b)
            for (TPercentile p : allPercentiles) {
                const double a = far.bands[b][static_cast<std::size_t>(ord(p))];
                const double n = near.bands[b][static_cast<std::size_t>(ord(p))];
                ok = ok && std::abs(a - n) < 1e-9;
            }

        // Exposure: the same total; the 5 % point within the first day.
        const TTimeRange farSpan(apart.startTime(), apart.endTime());
        const TSoundExposure farExposure = computeSoundExposure(farLevels, weighting, 0.1, farSpan, 2);
        const TSoundExposure nearExposure =
            computeSoundExposure(nearLevels, weighting, 0.1, TTimeRange(alone.startTime(), alone.endTime()), 2);
        ok = ok && std::abs(farExposure.totalExposure / nearExposure.totalExposure - 1) < 1e-12 &&
             farExposure.runs.size() == 2 && farExposure.time5 < apart.startTime() + 1 &&
             exposureLevelLine(farExposure, 4096).size() <= 2 * 4096;

        // The spectrogram picture holds both days at their place.
        const auto range = bandSpectrogramLevelRange(farLevels);
        ok = ok && range && range->min == bandSpectrogramLevelRange(nearLevels)->min;
        const TColourMaps maps = TColourMap::defaultColourMaps();
        const TBandImage image = bandSpectrogramImage(farLevels, weights, *maps.find("ROYGBIV"), *range, 680, 400, 2);
        ok = ok && image.width == 680 && image.at(0, 200) != image.at(340, 200) && image.at(679, 200) != image.at(340, 200);

        // The export has a row per period the files hold.
        TempDir dir;
        const std::string file = dir.file("bands.txt");
        writeBandSpectrogramLevels(file, "H1", weighting, apart[0].bands, farLevels, farSpan);
        std::ifstream in(file);
        std::string line;
        int rows = 0;
        while (std::getline(in, line))
            rows += line.rfind("2000/", 0) == 0 || line.rfind("2001/", 0) == 0 ? 1 : 0;
        return ok && rows == 2 * periodsPerFile;
    });
    EXPECT_EQ(result, 0) << memoryOutcome(result);
}
