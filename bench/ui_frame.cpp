// The project frame's views over the long project of BenchProject.h
// (4 recorders x 30 days x 1 s x 43 bands, made once in some 15 s):
// - LevelChartSeries: the frame's level chart loaded for the whole project,
//   from the recorders' levels to the chart's traces, the recorders and
//   their slices read side by side (weighted; fresh: without the traces of
//   the previous load to fill again, as a first load); LevelArrays: one
//   after the other, the recorders' whole-span level arrays alone;
// - PanReplot: one replot of a 1600 x 400 level chart after a pan step, at
//   the whole span and at a day;
// - RefreshOneDay: a 1-day selection refreshed: statistics of the four
//   recorders, overview and band tables, band chart;
// - TablesEightRecorders: overview, band table and band chart for 8
//   recorders from statistics in hand.
// Qt runs on the offscreen platform.

#include "BenchProject.h"

#include "dsp/Weighting.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/LevelSeries.h"
#include "ui/main/LevelTables.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/ProjectState.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QTabWidget>

#include <memory>

using namespace snv;
using namespace snv::bench;

namespace {

class BenchDelegate final : public IMyForm {
public:
    QPointF ClientToScreen(const QPointF& point) const override { return point; }
};

// One frame holding the long project, made on first use.
struct FrameProject {
    QWidget window;
    BenchDelegate delegate;
    TMainFrame* frame;

    FrameProject()
    {
        window.resize(1600, 900);
        frame = new TMainFrame(&window, &delegate);
        frame->setGeometry(0, 0, 1600, 900);
        fillProject(frame->state().hydrophones());
        window.show();
        QCoreApplication::processEvents();
    }
};

FrameProject& frameProject()
{
    static FrameProject p;
    return p;
}

TRecorderLevels recorderSeries(const THydrophones& phones, std::size_t i, const TWeighting& weighting)
{
    static const TWrappedBool notCancelled;
    return recorderLevels(phones[i], i, phones.startSampleForPhone(phones[i]), phones.periodGrid(), weighting,
                          notCancelled);
}

void BM_LevelChartSeries(benchmark::State& state)
{
    TMainFrame& frame = *frameProject().frame;
    std::size_t choice = 0;
    while (frame.state().weightingList()[choice].linear != (state.range(0) == 0))
        ++choice;
    frame.state().selectWeighting(choice);
    const bool fresh = state.range(1) != 0;
    for (auto _ : state) {
        if (fresh) {
            // No traces of an earlier load to fill again: a project's first load.
            state.PauseTiming();
            frame.levelChart->clearSeries();
            frame.levelChart->takeSpareLevels();
            state.ResumeTiming();
        }
        frame.loadLevelChart(nowMillis());
    }
    state.counters["graphs"] = frame.levelChart->chLev->graphCount();
    state.SetLabel(frame.weighting().weightingLabel);
    frame.state().selectWeighting(0);
}

// The recorders' level arrays alone (the engine's share of the series).
void BM_LevelArrays(benchmark::State& state)
{
    THydrophones& phones = frameProject().frame->state().hydrophones();
    TWeighting weighting = noaaLowFrequency();
    weighting.linear = state.range(0) == 0;
    std::vector<double> leqs, lpeaks, weighted;
    std::vector<TDateTime> times;
    for (auto _ : state)
        for (std::size_t i = 0; i < phones.count(); ++i) {
            const THydrophone& phone = phones[i];
            phone.allSamplesLeqLpkTime(leqs, lpeaks, weighted, times,
                                       static_cast<double>(phones.startSampleForPhone(phone)), phones.startTime(),
                                       weighting, nullptr);
            benchmark::DoNotOptimize(leqs.data());
        }
}

void BM_PanReplot(benchmark::State& state)
{
    FrameProject& project = frameProject();
    THydrophones& phones = project.frame->state().hydrophones();
    TProjectState chartState;
    TLevelChartPanel panel(chartState, nullptr);
    panel.resize(1600, 400);
    panel.show();
    TLevelExtent extent;
    TWeighting linear;
    linear.linear = true;
    for (std::size_t i = 0; i < phones.count(); ++i) {
        TRecorderLevels levels = recorderSeries(phones, i, linear);
        extent.lo = std::min(extent.lo, levels.extent.lo);
        extent.hi = std::max(extent.hi, levels.extent.hi);
        panel.addRecorderSeries(phones[i], std::move(levels));
    }
    panel.setLevelAxis(extent);
    const double span = state.range(0) == 0 ? days : 1.0;
    double start = phones.startTime() + (days - span) / 2;
    QCoreApplication::processEvents();
    for (auto _ : state) {
        start += span / 400; // four pixels
        panel.chLev->xAxis->setRange(start, start + span);
        panel.chLev->replot(QCustomPlot::rpImmediateRefresh);
    }
}

void BM_RefreshOneDay(benchmark::State& state)
{
    FrameProject& project = frameProject();
    TMainFrame& frame = *project.frame;
    const TDateTime start = projectStart() + 10;
    for (auto _ : state) {
        frame.selectTimeRange(TTimeRange(start, start + 1));
        benchmark::DoNotOptimize(frame.state().selection());
    }
}

void BM_TablesEightRecorders(benchmark::State& state)
{
    TProjectState tableState;
    tableState.loadWeightings(TMedium::Water, "");
    THydrophones& phones = tableState.hydrophones();
    std::vector<TLevelsStatistics> stats;
    for (int r = 0; r < 8; ++r) {
        auto file = std::make_unique<TLevFile>();
        file->hydrophoneID = "R" + std::to_string(r + 1);
        file->LVXFilename = file->hydrophoneID + ".lvx";
        file->startTime = projectStart();
        file->dt = 1;
        file->bands.init(TMedium::Water);
        file->data.resize(10);
        phones.addLevFile(file);
        phones[static_cast<std::size_t>(r)].calibration.actualLevel = 170;
        phones[static_cast<std::size_t>(r)].calibration.wavFileLevel = 0;
        TLevelsStatistics s;
        s.percentiles.fill(100.04 + r);
        s.percentilesWeighted.fill(90.04 + r);
        s.average.Lpk = 130.3;
        s.average.SEL = 150.1;
        s.average.duration = 86400;
        s.average.spect.assign(bandCount, 80.15);
        s.average.spectSEL.assign(bandCount, 129.5);
        s.bandPercentiles.assign(bandCount, TPercentileResult{});
        stats.push_back(s);
    }
    QTabWidget tabs;
    auto* overview = new TOverviewPanel(tableState, &tabs);
    auto* bandTable = new TBandTablePanel(tableState, &tabs);
    auto* bandChart = new TBandChartPanel(&tabs);
    bandChart->fillParameterList(TMedium::Water);
    tabs.addTab(overview, "Selection Overview");
    tabs.addTab(bandChart, "Chart");
    tabs.addTab(bandTable, "Table");
    tabs.resize(1600, 400);
    tabs.show();
    TOverviewInputs inputs;
    inputs.selection = TTimeRange(projectStart(), projectStart() + 1);
    inputs.weighting = &tableState.weighting();
    inputs.tags = &tableState.tags();
    for (auto _ : state) {
        overview->updateLegend(true);
        overview->updateOverview(stats, inputs);
        bandTable->updateBandTable(stats, TMedium::Water);
        bandChart->updateBandChart(stats, phones, tableState.weighting(), "RMS");
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_LevelChartSeries)->ArgNames({"weighted", "fresh"})->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LevelArrays)->ArgName("weighted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_PanReplot)->ArgName("oneDay")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefreshOneDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TablesEightRecorders)->Unit(benchmark::kMillisecond)->UseRealTime();
