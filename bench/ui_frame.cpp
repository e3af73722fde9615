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

#include "core/Clipboard.h"
#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "dsp/Weighting.h"
#include "recordings/MyAudio.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/ProcessingPanel.h"
#include "ui/project/LevelSeries.h"
#include "ui/project/LevelTables.h"
#include "ui/project/ProjectState.h"
#include "ui/project/SelectionStatistics.h"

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

class BenchClipboard final : public IClipboard {
public:
    void setText(const std::string&) override {}
};

// One frame holding the long project, made on first use.
struct FrameProject {
    TEventLog log;
    BenchClipboard clipboard;
    TMyAudio audio{log};
    TStderrMessageBox messages;
    TQtUserDialogs dialogs;
    TForms forms;
    TAppServices services{log, clipboard, audio, messages, dialogs, forms};
    TProgramSettings settings; // outlives the frame
    QWidget window;
    BenchDelegate delegate;
    TMainFrame* frame;

    FrameProject()
    {
        window.resize(1600, 900);
        frame = new TMainFrame(&window, &delegate, services, settings);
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
            frame.levelChart().clearSeries();
            frame.levelChart().takeSpareLevels();
            state.ResumeTiming();
        }
        frame.levelChart().reload();
    }
    state.counters["graphs"] = frame.levelChart().plot().graphCount();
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
    TEventLog log;
    TProgramSettings settings;
    TStderrMessageBox messages;
    TProjectState chartState(settings, log, messages);
    chartState.loadWeightings(TMedium::Water, "");
    QWidget host;
    TProcessingPanel steps(&host, &host);
    TLevelChartPanel panel(chartState, steps, nullptr);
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
        panel.plot().xAxis->setRange(start, start + span);
        panel.plot().replot(QCustomPlot::rpImmediateRefresh);
    }
}

void BM_RefreshOneDay(benchmark::State& state)
{
    FrameProject& project = frameProject();
    TMainFrame& frame = *project.frame;
    // Day 10 and day 11 in turn: a selection made again unchanged computes
    // nothing.
    TDateTime start = projectStart() + 10;
    for (auto _ : state) {
        start = start == projectStart() + 10 ? projectStart() + 11 : projectStart() + 10;
        frame.state().setSelection(TTimeRange(start, start + 1));
        benchmark::DoNotOptimize(frame.state().selection());
    }
}

// Progress and long steps that show nothing, for panels drawn on their own.
class TNoProgress final : public IProgress {
public:
    void setMaximum(double) override {}
    void setPosition(double) override {}
    void setStepText(const std::string&) override {}
    void processMessages() override {}
};

class TStatisticsInHand final : public ILongSteps {
public:
    void beginStep(const std::string&, bool) override {}
    void endStep() override {}
    void setStepName(const std::string&) override {}
    IProgress& progress() override { return progress_; }
    TWrappedBool& cancelFlag() override { return cancel_; }
    void setCancelEnabled(bool) override {}
    void setCurrentFile(const std::string&) override {}
    void beginBusy() override {}
    void endBusy() override {}
    bool busy() const override { return false; }
    void requestStop() override {}
    bool stopRequested() const override { return false; }

private:
    TNoProgress progress_;
    TWrappedBool cancel_;
};

void BM_TablesEightRecorders(benchmark::State& state)
{
    TEventLog log;
    TProgramSettings settings;
    TStderrMessageBox messages;
    TProjectState tableState(settings, log, messages);
    tableState.loadWeightings(TMedium::Water, "");
    THydrophones& phones = tableState.hydrophones();
    for (int r = 0; r < 8; ++r) {
        auto file = std::make_unique<TLevFile>();
        file->hydrophoneID = "R" + std::to_string(r + 1);
        file->LVXFilename = file->hydrophoneID + ".lvx";
        file->startTime = projectStart();
        file->dt = 1;
        file->bands.init(TMedium::Water);
        file->data.assign(10, TLeqLpk{-69.96 + r, -40.0});
        file->spectrum.assign(bandCount, std::vector<double>(10, -89.85));
        phones.addLevFile(file, messages);
        phones[static_cast<std::size_t>(r)].calibration.actualLevel = 170;
        phones[static_cast<std::size_t>(r)].calibration.wavFileLevel = 0;
    }
    // The statistics in hand: computed once, before the drawing is timed.
    TStatisticsInHand steps;
    TSelectionStatistics statistics(tableState, steps);
    tableState.setSelection(TTimeRange(projectStart(), projectStart() + 1));
    QTabWidget tabs;
    auto* overview = new TOverviewPanel(tableState, statistics, &tabs);
    auto* bandTable = new TBandTablePanel(tableState, statistics, &tabs);
    auto* bandChart = new TBandChartPanel(tableState, statistics, &tabs);
    tabs.addTab(overview, "Selection Overview");
    tabs.addTab(bandChart, "Chart");
    tabs.addTab(bandTable, "Table");
    tabs.resize(1600, 400);
    tabs.show();
    for (auto _ : state) {
        overview->updateLegend();
        overview->updateOverview();
        bandTable->updateBandTable();
        bandChart->updateBandChart();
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
