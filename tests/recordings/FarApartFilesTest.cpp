// Two deployments of one recorder a year apart (periods of 0.1 s): what the
// project reads of them costs the periods its files hold, not the three
// hundred million periods between them.  Each test runs in a child process
// whose address space is limited to what it holds plus 512 MB.

#include "RecorderFixtures.h"

#include "core/MemoryBudget.h"
#include "recordings/Hydrophones.h"
#include "recordings/ProjectExports.h"
#include "recordings/SpectrogramParams.h"
#include "support/MemoryLimit.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;
using namespace snv::test;

namespace {

constexpr std::size_t margin = std::size_t{512} << 20;
constexpr int periodsPerFile = 3000;
constexpr int bandCount = 4;

TDateTime firstDeployment() { return encodeDateTime({2000, 1, 1, 0, 0, 0, 0}); }
TDateTime secondDeployment() { return encodeDateTime({2001, 1, 1, 0, 0, 0, 0}); }

double leqOf(int file, int k) { return -60.0 + 20 * std::sin(k / 97.0 + file) + (k % 13 == 0 ? missing : 0); }
double bandOf(int file, int b, int k) { return -70.0 - 3 * b + 10 * std::cos(k / 41.0 + b + file); }

// H1: a file of five minutes at the start of each deployment; H2: one file
// within the first.
struct Deployments {
    Deployments()
    {
        TStderrMessageBox messages;
        for (int f = 0; f < 2; ++f) {
            auto file = levFile("H1", f == 0 ? firstDeployment() : secondDeployment(), 0.1,
                                std::vector<double>(periodsPerFile), std::vector<double>(bandCount));
            for (int k = 0; k < periodsPerFile; ++k) {
                file->data[static_cast<std::size_t>(k)] = {leqOf(f, k), leqOf(f, k) + 15};
                for (int b = 0; b < bandCount; ++b)
                    file->spectrum[static_cast<std::size_t>(b)][static_cast<std::size_t>(k)] = bandOf(f, b, k);
            }
            project.addLevFile(file, messages);
        }
        project[0].calibration.actualLevel = 150;
        project[0].calibration.wavFileLevel = 0;
        addCalibrated(project, constantFile("H2", incMilliSecond(firstDeployment(), 60'000), 0.1, 1000, -50, {-65}));
    }
    THydrophones project;
};

void expectWithinMemory(const std::function<bool()>& body)
{
    if (!addressSpaceLimitsWork())
        GTEST_SKIP() << "address space limits do not go with the address sanitizer";
    const int result = runWithinMemory(margin, body);
    EXPECT_EQ(result, 0) << memoryOutcome(result);
}

} // namespace

// The chart's series of H1: each period a file holds, and of the year
// between them only its first period, without levels.
TEST(FarApartFiles, ChartSeriesHoldTheFilesPeriodsAndAMarkForTheGap)
{
    expectWithinMemory([] {
        Deployments d;
        const THydrophones& project = d.project;
        const THydrophone& h1 = project[0];
        std::vector<double> leqs, lpeaks, weighted;
        std::vector<TDateTime> times;
        h1.allSamplesLeqLpkTime(leqs, lpeaks, weighted, times, 0, project.startTime(), unweighted(), nullptr);
        const TPeriodGrid grid = project.periodGrid();
        bool ok = leqs.size() == 2 * periodsPerFile + 1 && times.size() == leqs.size();
        for (int k = 0; ok && k < periodsPerFile; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const double first = leqOf(0, k) + 150;
            const double second = leqOf(1, k) + 150;
            ok = (std::isnan(first) ? std::isnan(leqs[i]) : leqs[i] == first) &&
                 (std::isnan(second) ? std::isnan(leqs[i + periodsPerFile + 1]) : leqs[i + periodsPerFile + 1] == second) &&
                 times[i] == grid.timeOf(k);
        }
        const std::size_t mark = periodsPerFile;
        ok = ok && std::isnan(leqs[mark]) && std::isnan(lpeaks[mark]) && times[mark] == grid.timeOf(periodsPerFile) &&
             dateTimeToMillis(times[mark + 1]) == dateTimeToMillis(secondDeployment());
        // A dense series of the recorder's span is refused, not made.
        try {
            (void)h1.allSamples();
            ok = false;
        } catch (const ENotEnoughMemory& e) {
            ok = ok && std::string(e.what()).find("needs about") != std::string::npos;
        }
        return ok;
    });
}

// Statistics of each deployment and of the whole span, against sums of the
// files' levels: the levels are energy means of the periods read, and the
// whole span counts every period of the year in its duration.
TEST(FarApartFiles, StatisticsOfEachDeploymentAndOfTheWholeSpan)
{
    expectWithinMemory([] {
        Deployments d;
        THydrophones& project = d.project;
        const TEventSettings events;
        const TDayNightDefinition dayNight;
        const TTimeRange whole(project.startTime(), project.endTime());
        const TTimeRange first(firstDeployment(), incMilliSecond(firstDeployment(), periodsPerFile * 100));
        const TTimeRange second(secondDeployment(), incMilliSecond(secondDeployment(), periodsPerFile * 100));
        bool ok = true;
        struct Case {
            TTimeRange selection;
            bool holds[2]; // the deployments it holds
        };
        for (const Case& c : {Case{whole, {true, true}}, Case{first, {true, false}}, Case{second, {false, true}}}) {
            const TTimeRange& selection = c.selection;
            std::int64_t from = 0;
            std::int64_t to = 0;
            project.selectedPeriodRange(selection, from, to);
            const double n = static_cast<double>(to - from + 1);
            double leqEnergy = 0;
            double bandEnergy = 0;
            double listed = 0;
            double bandPeriods = 0;
            for (int f = 0; f < 2; ++f) {
                for (int k = 0; c.holds[f] && k < periodsPerFile; ++k) {
                    if (!std::isnan(leqOf(f, k))) {
                        leqEnergy += std::pow(10.0, (leqOf(f, k) + 150) / 10);
                        ++listed;
                    }
                    bandEnergy += std::pow(10.0, (bandOf(f, 2, k) + 150) / 10);
                    ++bandPeriods;
                }
            }
            const std::vector<TLevelsStatistics> s =
                project.levelsWithTimeRange(selection, unweighted(), events, dayNight, nullptr, nullptr);
            const TLevelsStatistics& h1 = s.at(0);
            ok = ok && std::abs(h1.average.Leq - 10 * std::log10(leqEnergy / listed)) < 1e-9 &&
                 std::abs(h1.average.spect[2] - 10 * std::log10(bandEnergy / bandPeriods)) < 1e-9 &&
                 std::abs(h1.average.SEL - 10 * std::log10(0.1 * leqEnergy)) < 1e-9 &&
                 std::abs(h1.average.duration - 0.1 * n) < 1e-6 &&
                 std::abs(h1.percentiles[ord(TPercentile::Leq)] - 10 * std::log10(leqEnergy / listed)) < 1e-9;
        }
        return ok && whole.totalDays() > 365;
    });
}

// The level views of the whole span, the spectrogram cache and the exports:
// nothing of the gap is held or written; what cannot be made (a record of
// every period, a level file across the year) is refused with a message.
TEST(FarApartFiles, ViewsCacheAndExportsHoldNothingOfTheGap)
{
    expectWithinMemory([] {
        Deployments d;
        THydrophones& project = d.project;
        const TTimeRange whole(project.startTime(), project.endTime());
        const TPeriodLevelsMap views = project.periodLevelsWithTimeRange(whole);
        const TPeriodLevels& h1 = views.at("H1");
        bool ok = h1.size() > 300'000'000 && h1.leq(1) == leqOf(0, 1) + 150 &&
                  h1.band(h1.size() - 1, 1) == bandOf(1, 1, periodsPerFile - 1) + 150;

        TSpectrogramParams spectrogram;
        spectrogram.loadCache(project, "H1", nullptr);
        const TSpectrogramRows& cache = spectrogram.cache;
        ok = ok && cache.rows() > 300'000'000 && cache.segments().size() == 2 &&
             cache.heldBytes() < std::size_t{1} << 20 &&
             cache.at(5, 0) == static_cast<std::uint8_t>(std::nearbyint(bandOf(0, 0, 5) + 150)) &&
             cache.at(cache.rows() / 2, 0) == 0;

        TLevelMaps maps;
        try {
            project.levelsMapsWithTimeRange(whole, unweighted(), maps, {}, nullptr, nullptr);
            ok = false;
        } catch (const ENotEnoughMemory&) {
        }
        TempDir dir;
        const TNewLevFileResult refused = createNewLevFile(project, whole, "H1", "NEW", dir.file("year.lvx"));
        ok = ok && !refused.written && refused.message.find("needs about") != std::string::npos &&
             !std::filesystem::exists(dir.file("year.lvx"));

        // A row per period H1's and H2's files hold (H2's within its day).
        TExportScope scope;
        scope.weighting = unweighted();
        const std::vector<TLevelsStatistics> statistics;
        const TClipboardText text = sampleLevelsClipboardText(project, statistics, scope);
        std::size_t rows = 0;
        for (std::size_t at = text.text.find("\tH1\t"); at != std::string::npos; at = text.text.find("\tH1\t", at + 1))
            ++rows;
        return ok && text.refusal.empty() && rows == 2 * periodsPerFile;
    });
}
