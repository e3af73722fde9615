// The band statistics, band spectrogram and exposure windows opened on a
// 30-day selection of one recorder of BenchProject.h (1 s periods, 43 bands,
// made once): each run shows the window, lets its worker compute and waits
// for the drawing.  "show_ms" is what showing takes on the UI thread,
// "longest_step_ms" the longest single pass of the event loop until the
// result is drawn (the arrival, the drawing and the paint included), and
// "longest_step_cpu_ms" the UI thread's own processor time in it (on a
// loaded machine the wall time also holds the time the thread waited for a
// processor, which the worker's threads take); the time of a run is the wait
// for the whole result.  One opening before the
// runs leaves out what Qt does once per window (creating it, loading
// fonts).  Qt runs on the offscreen platform.

#include "BenchProject.h"

#include "core/MessageBox.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/analysis/Spectrogram2Form.h"
#include "ui/kit/UserDialogs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <time.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace snv;
using namespace snv::bench;

namespace {

// One recorder's 30 days and the per-period levels of the whole span, as
// the windows' input (the windows share the levels).
struct MonthLevels {
    THydrophones project;
    TPeriodLevelsInput input;

    MonthLevels()
    {
        fillProject(project, 1);
        const TTimeRange selection(projectStart(),
                                   incMilliSecond(projectStart(), std::int64_t(days) * 86400 * 1000));
        input = periodLevelsInput(project, {selection, TMedium::Water, {}}, noaaLowFrequency());
    }
};

MonthLevels& month()
{
    static MonthLevels m;
    return m;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Shows the window, waits for its result, hides it; the UI-thread times go
// to the counters.
template <class TForm>
void openAndWait(benchmark::State& state, TForm& form, const std::function<void()>& beforeShow)
{
    double showMs = 0;
    double longestMs = 0;
    double longestCpuMs = 0;
    const auto open = [&] {
        beforeShow();
        QElapsedTimer timer;
        timer.start();
        form.show();
        showMs = std::max(showMs, timer.nsecsElapsed() / 1e6);
        const auto step = [&](bool waitForEvents) {
            timer.restart();
            const double cpu = threadCpuMs();
            if (waitForEvents)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            else
                QCoreApplication::processEvents();
            longestCpuMs = std::max(longestCpuMs, threadCpuMs() - cpu);
            longestMs = std::max(longestMs, timer.nsecsElapsed() / 1e6);
        };
        do
            step(true);
        while (form.calculating());
        step(false); // the paint after the drawing
        form.hide();
    };
    open();
    showMs = longestMs = longestCpuMs = 0;
    for (auto _ : state)
        open();
    state.counters["show_ms"] = showMs;
    state.counters["longest_step_ms"] = longestMs;
    state.counters["longest_step_cpu_ms"] = longestCpuMs;
}

void BM_BandStatisticsWindow(benchmark::State& state)
{
    MonthLevels& m = month();
    TStderrMessageBox messages;
    TQtUserDialogs dialogs;
    TBandsTimeForm form(nullptr, messages, dialogs);
    form.setInput(m.input); // lists "H1"
    form.resize(860, 592);
    openAndWait(state, form, [] {});
}

void BM_ExposureWindow(benchmark::State& state)
{
    MonthLevels& m = month();
    TStderrMessageBox messages;
    TQtUserDialogs dialogs;
    TEnergyTimeForm form(nullptr, messages, dialogs);
    form.setInput(m.input); // lists "H1"
    form.resize(978, 505);
    openAndWait(state, form, [] {});
}

void BM_BandSpectrogramWindow(benchmark::State& state)
{
    MonthLevels& m = month();
    TStderrMessageBox messages;
    TQtUserDialogs dialogs;
    TSpectrogram2Form form(nullptr, messages, dialogs);
    form.setInput(m.input); // lists "H1"
    form.resize(860, 528);
    openAndWait(state, form, [] {});
}

} // namespace

BENCHMARK(BM_BandStatisticsWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ExposureWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BandSpectrogramWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
