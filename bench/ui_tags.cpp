// Opening a level file of many tags in the project frame, as "Open" does:
// the file read with its tags, the recorder added, the level chart loaded,
// the tag list and the tag strip rebuilt.  The file (one hour of 1 s
// periods, 43 bands, calibrated) is written once by the project's writer
// with n tags of 30 ms inside its span; each run clears the project and
// opens the file again.  Qt runs on the offscreen platform.

#include "core/Clipboard.h"
#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "recordings/Calibration.h"
#include "recordings/LevFile.h"
#include "recordings/MyAudio.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"
#include "ui/main/MainFrame.h"
#include "ui/main/TagsPanel.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/ProjectState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QWidget>

#include <filesystem>
#include <string>

using namespace snv;

namespace {

class TagsBenchDelegate final : public IMyForm {
public:
    QPointF ClientToScreen(const QPointF& point) const override { return point; }
};

class TagsBenchClipboard final : public IClipboard {
public:
    void setText(const std::string&) override {}
};

constexpr int tagFilePeriods = 3600;

std::string writeTaggedFile(std::int64_t n)
{
    const TDateTime start = encodeDateTime({2023, 3, 1, 0, 0, 0, 0});
    TLevFile file;
    file.hydrophoneID = "H1";
    file.LVXFilename = (std::filesystem::temp_directory_path() / ("sonivel_bench_frame_tags" + std::to_string(n) + ".lvx")).string();
    file.startTime = start;
    file.dt = 1;
    file.bits = 16;
    file.audioFormat = TWAVAudioFormat::PCM;
    file.bands.init(TMedium::Water);
    file.data.resize(tagFilePeriods);
    for (int p = 0; p < tagFilePeriods; ++p)
        file.data[static_cast<std::size_t>(p)] = {-60.0 + (p % 97) * 0.1, -40.0 + (p % 89) * 0.1};
    file.spectrum.assign(43, std::vector<double>(tagFilePeriods, -80.0));
    TTagList tags;
    const std::int64_t spacing = (tagFilePeriods * 1000LL - 100) / n;
    for (std::int64_t i = 0; i < n; ++i) {
        TTag tag;
        tag.startTime = incMilliSecond(start, 10 + i * spacing);
        tag.endTime = incMilliSecond(tag.startTime, 30);
        tag.name = "ship " + std::to_string(i);
        tag.exclude = i % 3 == 0;
        tags.add(tag);
    }
    TCalibration calibration;
    calibration.actualLevel = 170;
    calibration.wavFileLevel = 0;
    file.writeXML(&tags, calibration.simpleXML());
    return file.LVXFilename;
}

void BM_FrameOpensTaggedLevFile(benchmark::State& state)
{
    TEventLog log;
    TagsBenchClipboard clipboard;
    TMyAudio audio{log};
    TStderrMessageBox messages;
    TQtUserDialogs dialogs;
    TForms forms;
    TAppServices services{log, clipboard, audio, messages, dialogs, forms};
    TProgramSettings settings;
    TagsBenchDelegate delegate;
    QWidget window;
    window.resize(1600, 900);
    auto* frame = new TMainFrame(&window, &delegate, services, settings);
    frame->setGeometry(0, 0, 1600, 900);
    window.show();
    QCoreApplication::processEvents();

    const std::int64_t n = state.range(0);
    const std::string name = writeTaggedFile(n);
    for (auto _ : state) {
        state.PauseTiming();
        frame->projectCommands().clearProject();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        frame->projectCommands().loadLVXFiles({name});
        QCoreApplication::processEvents();
    }
    if (frame->state().tags().size() != static_cast<std::size_t>(n) ||
        frame->tagsPanel().entryTexts().size() != static_cast<qsizetype>(n))
        state.SkipWithError("the tags were not all read and listed");
    state.counters["tags_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove(name);
}

} // namespace

BENCHMARK(BM_FrameOpensTaggedLevFile)->ArgName("tags")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
