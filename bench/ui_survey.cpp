// A long survey opened in the project frame as a user does it, step by
// step, with the process's memory after each step and its peak: level files
// of 0.1 s periods with 36 bands as 10-minute files (SurveyFiles.h, written
// once by the project's own writer and kept in the temporary directory).
//
// - Survey: SONIVEL_SURVEY_RECORDERS recorders (4) of SONIVEL_SURVEY_DAYS
//   days each (1; a month is 30) opened ("Open": reading, the level chart
//   and the spectrogram), charted weighted and linear, the statistics of
//   the whole span, then the band statistics and exposure windows over it
//   (their levels transferred and their results drawn).
// - Deployments: one recorder of two days a year apart
//   (SONIVEL_SURVEY_GAP_DAYS, 365) and, beside it, the same two days as one
//   recorder of consecutive days: the same steps, and statistics over each
//   deployment as well as over the whole span.
//
// Run one case per process (--benchmark_filter): the memory a case leaves
// to the allocator would count in the next one's.  Counters: "<step>_s" the step's wall time; "<step>_MB" the process's
// resident memory after it and "<step>_peak_MB" the peak during it, both
// above the memory before the files were opened; "peak_MB" the peak of all
// steps.  The "_per_rd" counters divide by the recorder-days, and
// "peak_B_per_period" gives the peak per period per recorder.  Qt runs on
// the offscreen platform.

#include "PeakResident.h"
#include "SurveyFiles.h"

#include "core/Clipboard.h"
#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/MyAudio.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"
#include "ui/main/MainFrame.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/ProjectState.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

using namespace snv;
using namespace snv::bench;

namespace {

int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Processor time of all the process's threads, s.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class SurveyDelegate final : public IMyForm {
public:
    QPointF ClientToScreen(const QPointF& point) const override { return point; }
};

class SurveyClipboard final : public IClipboard {
public:
    void setText(const std::string&) override {}
};

// A project frame of its own for one survey.
struct SurveyFrame {
    TEventLog log;
    SurveyClipboard clipboard;
    TMyAudio audio{log};
    TStderrMessageBox messages;
    TQtUserDialogs dialogs;
    TForms forms;
    TAppServices services{log, clipboard, audio, messages, dialogs, forms};
    TProgramSettings settings;
    QWidget window;
    SurveyDelegate delegate;
    TMainFrame* frame;

    SurveyFrame()
    {
        window.resize(1600, 900);
        frame = new TMainFrame(&window, &delegate, services, settings);
        frame->setGeometry(0, 0, 1600, 900);
        window.show();
        QCoreApplication::processEvents();
    }
};

// The steps' times and memory, as counters.
class StepMeter {
public:
    StepMeter(benchmark::State& state, double recorderDays, double periods)
        : state_(state), recorderDays_(recorderDays), periods_(periods), baseKb_((malloc_trim(0), residentKb()))
    {
    }

    void step(const std::string& name, const std::function<void()>& work)
    {
        resetPeakResident();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuSeconds();
        work();
        QCoreApplication::processEvents();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state_.counters[name + "_cpu_s_per_rd"] = (processCpuSeconds() - cpuBefore) / recorderDays_;
        const double peak = mb(peakResidentKb());
        const double now = mb(residentKb());
        peakMb_ = std::max(peakMb_, peak);
        state_.counters[name + "_s"] = seconds;
        state_.counters[name + "_s_per_rd"] = seconds / recorderDays_;
        state_.counters[name + "_MB"] = now;
        state_.counters[name + "_peak_MB"] = peak;
        const struct mallinfo2 heap = mallinfo2();
        state_.counters[name + "_heap_used_MB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1 << 20);
        state_.counters[name + "_heap_free_MB"] = static_cast<double>(heap.fordblks) / (1 << 20);
    }

    void finish()
    {
        state_.counters["recorder_days"] = recorderDays_;
        state_.counters["base_MB"] = static_cast<double>(baseKb_) / 1024;
        state_.counters["peak_MB"] = peakMb_;
        state_.counters["peak_MB_per_rd"] = peakMb_ / recorderDays_;
        state_.counters["peak_B_per_period"] = peakMb_ * 1024 * 1024 / periods_;
    }

private:
    double mb(long kb) const { return static_cast<double>(kb - baseKb_) / 1024; }

    benchmark::State& state_;
    double recorderDays_;
    double periods_;
    long baseKb_;
    double peakMb_ = 0;
};

std::size_t weightingIndex(const TProjectState& state, bool linear)
{
    const TWeightingList& list = state.weightingList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].linear == linear)
            return i;
    return 0;
}

// Shows a level window on the input, waits for its result and closes it.
template <class TForm>
void showAndWait(TForm& form, TPeriodLevelsInput input, const std::string& id)
{
    form.setInput(std::move(input));
    // The window lists the input's recorders; the case's recorder is chosen.
    if (auto* recorders = form.template findChild<QComboBox*>(QStringLiteral("cbHydrophones"))) {
        const int index = recorders->findText(QString::fromStdString(id));
        if (index >= 0)
            recorders->setCurrentIndex(index);
    }
    form.show();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (form.calculating());
    QCoreApplication::processEvents();
    form.hide();
    form.setInput({});
}

void openAndStudy(benchmark::State& state, SurveyFrame& survey, const std::vector<std::string>& files,
                  StepMeter& meter, const std::vector<TTimeRange>& parts)
{
    TMainFrame& frame = *survey.frame;
    TProjectState& project = frame.state();
    meter.step("open", [&] {
        // As "Open" does after the files are read.
        frame.projectCommands().loadLVXFiles(files);
        project.setLevelsShown(true);
        project.setSpectrogramShown(true);
    });
    const THydrophones& phones = project.hydrophones();
    if (phones.empty()) {
        state.SkipWithError("no recorder was opened");
        return;
    }
    meter.step("chart_weighted", [&] { project.selectWeighting(weightingIndex(project, false)); });
    meter.step("chart_linear", [&] { project.selectWeighting(weightingIndex(project, true)); });
    const TTimeRange whole(phones.startTime(), phones.endTime());
    meter.step("statistics", [&] { project.setSelection(whole); });
    for (std::size_t i = 0; i < parts.size(); ++i)
        meter.step("statistics_part" + std::to_string(i + 1), [&] { project.setSelection(parts[i]); });
    project.setSelection(whole);
    const std::string id = phones[0].id();
    TStderrMessageBox messages;
    TQtUserDialogs dialogs;
    TBandsTimeForm bands(nullptr, messages, dialogs);
    bands.resize(860, 592);
    meter.step("bands_window", [&] {
        showAndWait(bands, periodLevelsInput(phones, {whole, TMedium::Water, {}}, project.weighting()), id);
    });
    TEnergyTimeForm exposure(nullptr, messages, dialogs);
    exposure.resize(978, 505);
    meter.step("exposure_window", [&] {
        showAndWait(exposure, periodLevelsInput(phones, {whole, TMedium::Water, {}}, project.weighting()), id);
    });
    meter.finish();
}

void BM_Survey(benchmark::State& state)
{
    const int recorders = environmentNumber("SONIVEL_SURVEY_RECORDERS", 4);
    const int days = environmentNumber("SONIVEL_SURVEY_DAYS", 1);
    std::vector<int> dayList;
    for (int d = 0; d < days; ++d)
        dayList.push_back(d);
    const std::vector<std::string> files = surveyFiles(recorders, dayList);
    for (auto _ : state) {
        SurveyFrame survey;
        StepMeter meter(state, double(recorders) * days, double(recorders) * days * double(surveyPeriodsPerDay));
        openAndStudy(state, survey, files, meter, {});
    }
    state.SetLabel(std::to_string(recorders) + " recorders x " + std::to_string(days) + " days");
}

// Two days of one recorder: a gap of `gap` days between them, or none.
void BM_Deployments(benchmark::State& state)
{
    const int gap = state.range(0) == 0 ? 0 : environmentNumber("SONIVEL_SURVEY_GAP_DAYS", 365);
    const std::vector<std::string> files = surveyFiles(1, {0, 1 + gap});
    const TDateTime first = surveyStart();
    const TDateTime second = surveyStart() + 1 + gap;
    const std::vector<TTimeRange> parts = {TTimeRange(first, first + 1), TTimeRange(second, second + 1)};
    for (auto _ : state) {
        SurveyFrame survey;
        StepMeter meter(state, 2, 2 * double(surveyPeriodsPerDay));
        openAndStudy(state, survey, files, meter, parts);
    }
    state.SetLabel(gap == 0 ? "two days alone" : "two days " + std::to_string(gap) + " days apart");
}

} // namespace

BENCHMARK(BM_Survey)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Deployments)->ArgName("apart")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
