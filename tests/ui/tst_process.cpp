// The project frame's roads into a project: Process of generated recordings,
// Open of their level files, calibration files beside them, and the
// refusals and cancels on the way.

#include "Controls.h"
#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "FrameTestWindow.h"
#include "Screenshot.h"
#include "WindowDelegate.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/TempFifo.h"
#include "support/WavBytes.h"

#include "core/DateTime.h"
#include "core/Settings.h"
#include "recordings/Calibration.h"
#include "core/EventLog.h"
#include "recordings/LevFile.h"
#include "recordings/ProjectTags.h"
#include "ui/dialogs/WAVImportParams.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/CommandBar.h"
#include "ui/kit/Forms.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/project/LongStep.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/ProcessingPanel.h"
#include "ui/project/ProjectCommands.h"
#include "ui/kit/QtDateTime.h"
#include "ui/project/RecorderCommands.h"
#include "ui/main/SpectrogramView.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/TimePeriodPanel.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>
#include <qcustomplot.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <thread>

using namespace snv;
using snv::test::ui;
namespace fs = std::filesystem;

namespace {

using snv::test::WindowDelegate;

// A 16-bit recording of a 1 kHz tone of the given amplitude (a share of full
// scale) on every channel.
void processWriteTone(const std::string& fileName, double seconds, double amplitude, std::uint16_t channels = 1,
               std::uint32_t fs = 48000)
{
    const auto frames = static_cast<std::size_t>(seconds * fs);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * 32768.0 * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / fs);
        for (std::uint16_t c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    test::WavFormat format;
    format.channels = channels;
    format.fs = fs;
    test::writeBytes(fileName, test::wavFile(format, test::samples16(samples)));
}

// Leq of a sine of amplitude a (share of full scale), dB re full scale.
double sineLeq(double a)
{
    return 20 * std::log10(a / std::sqrt(2.0));
}

QString legendCell(TMainFrame& frame, int row, int col)
{
    return cellText(*test::control<QTableWidget>(frame.overview(), "sgLegend"), row, col);
}

// Mean of the Leq levels a level file holds, dB (energy mean).
double meanLeq(const std::string& lvxFile)
{
    TStderrMessageBox messages;
    TTagList tags;
    const auto lev = TLevFile::createFromXML(lvxFile, tags, messages);
    double energy = 0;
    int n = 0;
    for (const TLeqLpk& r : lev->data) {
        if (std::isnan(r.Leq))
            continue;
        energy += std::pow(10.0, r.Leq / 10);
        ++n;
    }
    return n ? 10 * std::log10(energy / n) : std::nan("");
}

// True when the level axis's title has room left of its tick labels, inside
// the chart: the plot's left margin holds the widest tick label, the
// padding and the title's line.
bool levelAxisTitleFits(QCustomPlot& chart)
{
    QCPAxis& axis = *chart.yAxis;
    const QFontMetrics labels(axis.tickLabelFont());
    int widest = 0;
    QVector<double> ticks;
    QVector<QString> texts;
    axis.ticker()->generate(axis.range(), axis.parentPlot()->locale(), axis.numberFormat().at(0),
                            axis.numberPrecision(), ticks, nullptr, &texts);
    for (const QString& text : texts)
        widest = std::max(widest, labels.horizontalAdvance(text));
    const int title = QFontMetrics(axis.labelFont()).height();
    return chart.axisRect()->left() >= widest + axis.tickLabelPadding() + axis.labelPadding() + title;
}

} // namespace

class TestProcess : public QObject, protected test::FrameTestWindow {
    Q_OBJECT

private slots:
    void init()
    {
        prepareFolders();
        createFrame(1100, 750);
        importForm = new TWAVImportParams(window.get(), *messages);
        services->forms.WAVImportParams = importForm;
        QVERIFY(showFrame());
    }

    void cleanup()
    {
        services->forms.WAVImportParams = nullptr;
        dropFrame();
    }

    // A recording whose name carries recorder id and start time becomes a
    // level file beside it, and its recorder is listed.
    void processWritesTheLevelFileAndListsTheRecorder()
    {
        const std::string wav = file("H1_20230105_123000.wav");
        processWriteTone(wav, 3, 0.5);
        process({wav});

        QCOMPARE(dialogs->fileSpecs.size(), std::size_t(1));
        QCOMPARE(dialogs->fileSpecs[0].filter, std::string("Wav files|*.wav|Mpeg 3 files|*.mp3;*.mpeg3|All files|*.*"));
        QVERIFY(dialogs->shownDialogs.empty()); // no import dialog
        QVERIFY2(messages->messages.empty(), firstMessage());

        const std::string lvx = file("H1_20230105_123000.lvx");
        QVERIFY(fs::is_regular_file(lvx));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(1));
        const THydrophone& phone = frame->state().hydrophones()[0];
        QCOMPARE(phone.id(), std::string("H1"));
        QCOMPARE(dateTimeToMillis(phone.startTime()),
                 dateTimeToMillis(encodeDateTime({2023, 1, 5, 12, 30, 0, 0})));
        QCOMPARE(phone.levFile(0).LVXFilename, lvx);

        // The level file holds the tone's level, one value per 0.1 s.
        QVERIFY(std::abs(meanLeq(lvx) - sineLeq(0.5)) < 0.05);
        QVERIFY(phone.levFile(0).dataLength() >= 29 && phone.levFile(0).dataLength() <= 30);

        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 1);
        QCOMPARE(legendCell(*frame, 0, 0), QString("  X"));
        QCOMPARE(legendCell(*frame, 0, 1), QString(""));
        QCOMPARE(legendCell(*frame, 0, 3), QString("H1"));
        QCOMPARE(legendCell(*frame, 0, 4), QString("0.10 secs"));
        QCOMPARE(legendCell(*frame, 0, 5), QString("uncalibrated"));
        QCOMPARE(legendCell(*frame, 0, 6), QString("  ?"));
        QVERIFY(test::control<QTableWidget>(frame->overview(), "sgLegend")->isColumnHidden(7)); // no selection

        // Uncalibrated: no series, and the frame is free again.
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 0);
        QVERIFY(frame->processing().isHidden());
        QVERIFY(frame->commandBar().isEnabled());
        QVERIFY(!frame->longStepRunning());
        QVERIFY(test::control<QPushButton>(frame->processing(), "btCancel")->isEnabled());
    }

    // A recording shorter than one period (0.1 s) is refused with a message
    // naming it, and no level file is written; the next recording is
    // processed.
    void recordingShorterThanAPeriodIsRefused()
    {
        const std::string shortWav = file("H1_20230105_123000.wav");
        const std::string longWav = file("H2_20230105_123000.wav");
        processWriteTone(shortWav, 0.09, 0.5);
        processWriteTone(longWav, 1, 0.5);
        process({shortWav, longWav});
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY2(messages->messages[0].find(shortWav) != std::string::npos, firstMessage());
        QVERIFY2(messages->messages[0].find("shorter than one averaging period") != std::string::npos,
                 firstMessage());
        QVERIFY(!fs::exists(file("H1_20230105_123000.lvx")));
        QVERIFY(fs::is_regular_file(file("H2_20230105_123000.lvx")));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(1));
        QCOMPARE(frame->state().hydrophones()[0].levFile(0).dataLength(), 10);
    }

    // X1.cal beside X1.20230401.wav calibrates the recorder; x1.cal does not
    // match.  The name has no time, so the import dialog asks for it.
    void calibrationFileBesideTheRecording()
    {
        const std::string wav = file("X1.20230401.wav");
        processWriteTone(wav, 3, 0.5);
        TCalibration::writeDefaultCALFile(file("X1.cal"), 120, -20);
        TCalibration::writeDefaultCALFile(file("x1.cal"), 150, -10);
        dialogs->modalAnswers.push_back(test::acceptAfter([](QDialog& dialog) {
            auto& form = dynamic_cast<TWAVImportParams&>(dialog);
            QCOMPARE(form.numberOfChannels(), 1);
            ui(form).ceSourceID->setEditText("X1");
            ui(form).deStart->setDate(QDate(2023, 4, 1));
            ui(form).teStart->setTime(QTime(8, 15, 0));
        }));
        process({wav});

        QCOMPARE(dialogs->shownDialogs, std::vector<std::string>{"WAV import"});
        QVERIFY2(messages->messages.empty(), firstMessage());
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(1));
        const THydrophone& phone = frame->state().hydrophones()[0];
        QCOMPARE(phone.id(), std::string("X1"));
        QCOMPARE(dateTimeToMillis(phone.startTime()), dateTimeToMillis(encodeDateTime({2023, 4, 1, 8, 15, 0, 0})));
        QVERIFY(phone.calibration.isOK());
        QCOMPARE(phone.calibration.calibrationFactor(), 140.0);
        QCOMPARE(phone.levFile(0).CALFileName, file("X1.cal"));

        // The level file on disk names the calibration and embeds it.
        TTagList tags;
        const auto written = TLevFile::createFromXML(file("X1.20230401.lvx"), tags, *messages);
        QCOMPARE(written->CALFileName, file("X1.cal"));
        QVERIFY(written->tempCalibration.isOK());
        QCOMPARE(written->tempCalibration.actualLevel - written->tempCalibration.wavFileLevel, 140.0);

        QCOMPARE(legendCell(*frame, 0, 5), QString("X1.cal"));
        QCOMPARE(legendCell(*frame, 0, 2), QString("       X")); // the spectrogram recorder

        // The level chart: Lpk then Leq, the tone's calibrated levels, and a
        // left axis from the extremes rounded to tens, 5 dB beyond.
        QCOMPARE(frame->viewType(), TViewType::kLevelsSpectrogram);
        QVERIFY(test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->isChecked());
        QVERIFY(frame->levelChart().isVisible());
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 2);
        QCOMPARE(frame->levelChart().seriesIndex("X1:Lpk").value(), 0);
        QCOMPARE(frame->levelChart().seriesIndex("X1:Leq").value(), 1);
        QCPGraph* leq = test::control<QCustomPlot>(frame->levelChart(), "chLev")->graph(1);
        QVERIFY(leq->visible());
        QVERIFY(!test::control<QCustomPlot>(frame->levelChart(), "chLev")
                     ->graph(0)
                     ->visible()); // peak series hidden by default
        const double middle = (leq->data()->begin() + leq->data()->size() / 2)->value;
        QVERIFY(std::abs(middle - (sineLeq(0.5) + 140)) < 0.05);
        // The first period's peak carries the filters' start (134.27 dB): its
        // Ceil, 135, is a half that goes to the even 140.
        double lowest = 1e9;
        double highest = -1e9;
        for (const char* series : {"X1:Lpk", "X1:Leq"}) {
            const TLevelTrace& trace = *frame->levelChart().seriesTrace(series);
            for (std::size_t i = 0; i < trace.size(); ++i)
                if (const float v = trace.level(i); !std::isnan(v)) {
                    lowest = std::min(lowest, double(v));
                    highest = std::max(highest, double(v));
                }
        }
        QCOMPARE(std::floor(lowest), 130.0);
        QCOMPARE(std::ceil(highest), 135.0);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->yAxis->range().lower, 125.0);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->yAxis->range().upper, 145.0);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->xAxis->range().lower, phone.startTime());
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->xAxis->range().upper, phone.endTime());
    }

    // The second of three files is no WAV file: it is reported, the others
    // are processed and drawn.  When the last one is unreadable, nothing is
    // drawn at the end.
    void unreadableFileAmongSeveral()
    {
        const std::string first = file("H1_20230105_123000.wav");
        const std::string bad = file("H2_20230105_123000.mp3");
        const std::string third = file("H3_20230105_123000.wav");
        processWriteTone(first, 2, 0.5);
        const char id3[] = "ID3\x03\x00 not a wave file at all";
        test::writeBytes(bad, std::string(id3, sizeof id3 - 1));
        processWriteTone(third, 2, 0.25);
        process({first, bad, third});

        QCOMPARE(messages->messages, std::vector<std::string>{bad + " is not a readable file and can't be processed."});
        QCOMPARE(messages->errors, messages->messages); // shown as an error
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(2));
        QVERIFY(fs::exists(file("H1_20230105_123000.lvx")));
        QVERIFY(fs::exists(file("H3_20230105_123000.lvx")));
        QVERIFY(!fs::exists(file("H2_20230105_123000.lvx")));
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 2);

        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        messages->messages.clear();
        process({third, bad});
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(1)); // in the project ...
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 0); // ... but not yet drawn
    }

    // A pipe named like a recording is refused at once, with a message that
    // says what it is, and the recording after it is processed.
    void aPipeAsARecordingIsRefusedAtOnce()
    {
        const test::TempFifo pipe(file("H2_20230105_123000.wav"));
        const std::string third = file("H3_20230105_123000.wav");
        processWriteTone(third, 2, 0.25);
        // Should the pipe be waited on, a writer comes after 10 s.
        std::atomic<bool> done = false;
        std::thread writer([&] {
            for (int i = 0; i < 100 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done)
                pipe.releaseReaders();
        });
        QElapsedTimer timer;
        timer.start();
        process({pipe.path(), third});
        done = true;
        writer.join();

        QVERIFY2(timer.elapsed() < 8000, "the pipe was waited on");
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY2(messages->messages[0].find("is not a regular file") != std::string::npos, firstMessage());
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(1));
        QVERIFY(fs::exists(file("H3_20230105_123000.lvx")));
    }

    // Cancel during the computation of the second of three files: no level
    // file for it, the third is processed.
    void cancelDuringABatch()
    {
        const std::vector<std::string> wavs = {file("H1_20230105_123000.wav"), file("H2_20230105_123000.wav"),
                                               file("H3_20230105_123000.wav")};
        for (const std::string& wav : wavs)
            processWriteTone(wav, 4, 0.5); // long enough for a progress step
        int cancels = 0;
        QTimer watcher;
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, this, [&] {
            const bool second = test::control<QLabel>(frame->processing(), "lbCurrentFile")->text() ==
                                QString("H2_20230105_123000.wav:");
            const bool computing = test::control<QLabel>(frame->processing(), "lbProcessing")->text().contains('%');
            if (second && computing && cancels == 0) {
                ++cancels;
                QVERIFY(test::control<QPushButton>(frame->processing(), "btCancel")->isVisible() &&
                        test::control<QPushButton>(frame->processing(), "btCancel")->isEnabled());
                QVERIFY(!test::control<QPushButton>(frame->commandBar(), "btClear")->isEnabled());
                QTest::mouseClick(test::control<QPushButton>(frame->processing(), "btCancel"), Qt::LeftButton);
            }
        });
        watcher.start();
        process(wavs);
        watcher.stop();

        QCOMPARE(cancels, 1);
        QVERIFY2(messages->messages.empty(), firstMessage());
        QVERIFY(fs::exists(file("H1_20230105_123000.lvx")));
        QVERIFY(!fs::exists(file("H2_20230105_123000.lvx")));
        QVERIFY(fs::exists(file("H3_20230105_123000.lvx")));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(2));
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 2);
        QCOMPARE(legendCell(*frame, 1, 3), QString("H3"));
        QVERIFY(!frame->processing().cancelFlag().isSet());
        QVERIFY(frame->commandBar().isEnabled());
    }

    // A name without recorder id and time opens the import dialog with the
    // project's recorder ids; Cancel there skips the file.
    void importDialogCancelSkipsTheFile()
    {
        const std::string named = file("H1_20230105_123000.wav");
        const std::string plain = file("recording.wav");
        processWriteTone(named, 2, 0.5);
        processWriteTone(plain, 2, 0.5, 2);
        QStringList offered;
        int channels = 0;
        bool lockedBetweenFiles = false;
        bool shownWithButtons = false;
        dialogs->modalAnswers.push_back([&](QDialog& dialog) {
            auto& form = dynamic_cast<TWAVImportParams&>(dialog);
            for (int i = 0; i < ui(form).ceSourceID->count(); ++i)
                offered << ui(form).ceSourceID->itemText(i);
            channels = form.numberOfChannels();
            // Shown, so its show handler has made the channel buttons.
            shownWithButtons = form.isVisible() && form.channelButtons().size() == 2;
            // Between two files of the batch the frame stays locked.
            lockedBetweenFiles = frame->longStepRunning() &&
                                 !test::control<QPushButton>(frame->commandBar(), "btClear")->isEnabled() &&
                                 frame->processing().isHidden();
            return int(QDialog::Rejected);
        });
        process({named, plain});

        QCOMPARE(dialogs->shownDialogs, std::vector<std::string>{"WAV import"});
        QCOMPARE(offered, QStringList{"H1"});
        QCOMPARE(channels, 2);
        QVERIFY(shownWithButtons);
        QVERIFY(!importForm->isVisible());
        QVERIFY(lockedBetweenFiles);
        QVERIFY(!fs::exists(file("recording.lvx")));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(1));
        QVERIFY(messages->messages.empty());
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(),
                 0); // the last file was skipped: no redraw
    }

    // The import dialog offers the project's ids but shows the id of its
    // previous showing (none at the first), so OK alone never files a
    // recording under another recorder.
    void importDialogKeepsThePreviousSourceId()
    {
        const std::string named = file("H1_20230105_123000.wav");
        const std::string plain = file("recording.wav");
        const std::string other = file("other.wav");
        processWriteTone(named, 2, 0.5);
        processWriteTone(plain, 2, 0.5);
        processWriteTone(other, 2, 0.5);
        QStringList shownIds;
        QStringList offered;
        dialogs->modalAnswers.push_back(test::acceptAfter([&](QDialog& dialog) {
            auto& form = dynamic_cast<TWAVImportParams&>(dialog);
            shownIds << ui(form).ceSourceID->currentText();
            for (int i = 0; i < ui(form).ceSourceID->count(); ++i)
                offered << ui(form).ceSourceID->itemText(i);
            ui(form).ceSourceID->setEditText("X9");
        }));
        dialogs->modalAnswers.push_back([&](QDialog& dialog) {
            shownIds << ui(dynamic_cast<TWAVImportParams&>(dialog)).ceSourceID->currentText();
            return int(QDialog::Rejected);
        });
        process({named, plain, other});

        QCOMPARE(offered, QStringList{"H1"});
        QCOMPARE(shownIds, (QStringList{"", "X9"}));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(2));
        QCOMPARE(frame->state().hydrophones()[1].id(), std::string("X9"));
        QCOMPARE(frame->state().hydrophones()[0].count(), std::size_t(1));
    }

    // A rate outside the FFT table is refused by the computation, with an
    // error that names the recording.
    void rateOutOfRange()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 1, 0.5, 1, 8000);
        process({file("H1_20230105_123000.wav")});
        QCOMPARE(messages->errors, std::vector<std::string>{"Problem with file " + file("H1_20230105_123000.wav") +
                                                            ": Sampling rate out of range"});
        QCOMPARE(messages->messages, messages->errors);
        QVERIFY(frame->state().hydrophones().empty());
        QVERIFY(!fs::exists(file("H1_20230105_123000.lvx")));
        QVERIFY(frame->commandBar().isEnabled());
    }

    // A recording averaged over another period than the project's is refused,
    // naming its level file, before its levels are computed (the second
    // recording's rate would stop the computation with a message of its
    // own), and writes nothing.
    void anotherAveragingPeriodIsRefused()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        processWriteTone(file("H2_20230105_123000.wav"), 1, 0.5, 1, 8000);
        process({file("H1_20230105_123000.wav")});
        TAnalysisOptions options = frame->state().analysisOptions();
        options.timePeriod = 1.0;
        frame->state().setAnalysisOptions(options);
        process({file("H2_20230105_123000.wav")});

        QCOMPARE(messages->messages, std::vector<std::string>{"Unable to add .lev file with different sampling period: " +
                                                              file("H2_20230105_123000.lvx")});
        QCOMPARE(messages->errors, messages->messages);
        QVERIFY(!fs::exists(file("H2_20230105_123000.lvx")));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(1));
    }

    // The same recording processed twice is held once: the second is
    // refused before its levels are computed and its level file is not
    // written over the first.
    void aRecordingIsHeldOnce()
    {
        const std::string wav = file("H1_20230105_123000.wav");
        const std::string lvx = file("H1_20230105_123000.lvx");
        processWriteTone(wav, 2, 0.5);
        process({wav});
        const auto written = fs::last_write_time(lvx);
        processWriteTone(wav, 1, 0.5, 1, 8000); // a computation would stop with a message of its own
        process({wav});
        QCOMPARE(messages->messages, std::vector<std::string>{"LVX file " + lvx + " has already been loaded"});
        QCOMPARE(messages->errors, messages->messages);
        QCOMPARE(frame->state().hydrophones()[0].count(), std::size_t(1));
        QCOMPARE(fs::last_write_time(lvx), written);
    }

    // Open reads the level file written by Process, with its calibration,
    // presses the view buttons and sets the period edits from the span.
    void openReadsTheLevelFile()
    {
        const std::string wav = file("H1_20230105_123000.wav");
        processWriteTone(wav, 3, 0.5);
        TCalibration::writeDefaultCALFile(file("H1_20230105_123000.cal"), 120, -20);
        process({wav});
        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 0);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 0);
        QCOMPARE(frame->viewType(), TViewType::kNoCharts);
        QVERIFY(!test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->isChecked());

        dialogs->openFileAnswers.push_back({file("H1_20230105_123000.lvx")});
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();

        QVERIFY2(messages->messages.empty(), firstMessage());
        QCOMPARE(dialogs->fileSpecs.back().filter, std::string("lvx files|*.lvx"));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(1));
        const THydrophone& phone = frame->state().hydrophones()[0];
        QVERIFY(phone.calibration.isOK());
        QCOMPARE(phone.calibration.calibrationFactor(), 140.0);
        QCOMPARE(legendCell(*frame, 0, 3), QString("H1"));
        QCOMPARE(legendCell(*frame, 0, 5), QString("H1_20230105_123000.cal"));
        QVERIFY(test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->isChecked());
        QVERIFY(test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->isChecked());
        QCOMPARE(frame->viewType(), TViewType::kLevelsSpectrogram);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 2);
        QCOMPARE(test::control<QDateEdit>(frame->timePeriods(), "deStartDate")->date(), QDate(2023, 1, 5));
        QCOMPARE(test::control<QTimeEdit>(frame->timePeriods(), "teStartTime")->time(), QTime(12, 30, 0));
        QCOMPARE(test::control<QDateEdit>(frame->timePeriods(), "deEndDate")->date(), toQDate(phone.endTime()));
        QCOMPARE(test::control<QTimeEdit>(frame->timePeriods(), "teEndTime")->time(),
                 toQTime(phone.endTime() - std::trunc(phone.endTime())));
        QVERIFY(!frame->state().selection().exists());
    }

    // A level file that cannot be read is reported by the reader; the files
    // after it still load.  A missing calibration is reported once.
    void openWithABadFileAndNoCalibration()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        processWriteTone(file("H2_20230105_123000.wav"), 2, 0.5);
        process({file("H1_20230105_123000.wav"), file("H2_20230105_123000.wav")});
        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        test::writeBytes(file("broken.lvx"), "<lvx><levels>");

        dialogs->openFileAnswers.push_back(
            {file("H1_20230105_123000.lvx"), file("broken.lvx"), file("H2_20230105_123000.lvx")});
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();

        QCOMPARE(frame->state().hydrophones().count(), std::size_t(2));
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 2);
        // Among several files, the message says which one failed; both are errors.
        QCOMPARE(messages->messages.size(), std::size_t(2));
        QVERIFY2(messages->messages[0].starts_with("Unable to read LVX file " + file("broken.lvx") +
                                                   ", file may be corrupted: "),
                 firstMessage());
        QCOMPARE(messages->messages[1], std::string("One or more calibration files could not be found.\r\n"
                                                    "The associated LVXs will be loaded as uncalibrated."));
        QCOMPARE(messages->errors, messages->messages); // the reader's message and the frame's
        QCOMPARE(frame->state().hydrophones().activeSpectrogram(), nullptr);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 0);
    }

    // Open with no file chosen still presses the view buttons when the
    // project has recorders.
    void openWithoutFiles()
    {
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();
        QVERIFY(!test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->isChecked());
        QCOMPARE(frame->viewType(), TViewType::kNoCharts);

        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        process({file("H1_20230105_123000.wav")});
        QVERIFY(!test::control<QPushButton>(frame->chartButtons(), "btShowLevels")
                     ->isChecked()); // uncalibrated: nothing pressed it
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();
        QVERIFY(test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->isChecked());
        QCOMPARE(test::control<QDateEdit>(frame->timePeriods(), "deStartDate")->date(), QDate(2023, 1, 5));
    }

    // A calibration file chosen from the legend's calibration column
    // calibrates the recorder and rewrites its level file.
    void calibrationChosenFromTheLegend()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        process({file("H1_20230105_123000.wav")});
        fs::create_directories(folder->path() / "cal");
        const std::string cal = (folder->path() / "cal" / "hydrophone.cal").string();
        TCalibration::writeDefaultCALFile(cal, 170, 0);
        dialogs->fileAnswers.push_back(cal);

        const QRect cell = test::control<QTableWidget>(frame->overview(), "sgLegend")
                               ->visualItemRect(test::control<QTableWidget>(frame->overview(), "sgLegend")->item(0, 5));
        QTest::mousePress(test::control<QTableWidget>(frame->overview(), "sgLegend")->viewport(), Qt::LeftButton, {},
                          cell.center());

        QCOMPARE(dialogs->fileSpecs.back().filter, std::string("cal files|*.cal"));
        QCOMPARE(dialogs->fileSpecs.back().defaultExt, std::string("cal"));
        QCOMPARE(frame->state().hydrophones()[0].calibration.calibrationFactor(), 170.0);
        QCOMPARE(legendCell(*frame, 0, 5), QString("hydrophone.cal"));
        TTagList tags;
        QCOMPARE(TLevFile::createFromXML(file("H1_20230105_123000.lvx"), tags, *messages)->CALFileName, cal);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 2);

        // A missing file: reported as an error naming it, nothing rewritten.
        const std::string lvxBytes = test::readBytes(file("H1_20230105_123000.lvx"));
        messages->messages.clear();
        messages->errors.clear();
        dialogs->fileAnswers.push_back(file("nowhere.cal"));
        frame->projectCommands().chooseCalFile(0);
        QCOMPARE(messages->errors, std::vector<std::string>{"A calibration file cannot be found: " +
                                                            file("nowhere.cal") +
                                                            "\r\nThe recorder keeps its calibration."});
        QCOMPARE(messages->messages, messages->errors);
        QCOMPARE(frame->state().hydrophones()[0].calibration.calibrationFactor(), 170.0);
        QVERIFY(test::readBytes(file("H1_20230105_123000.lvx")) == lvxBytes);
        frame->projectCommands().chooseCalFile(5); // no such recorder: nothing asked
        QCOMPARE(dialogs->fileAnswers.size(), std::size_t(0));
    }

    // A calibration file chosen in the legend that is there but is no valid
    // calibration is refused with its own error: the recorder keeps its
    // calibration and every level file stays as it was, also after a reopen.
    void aCorruptCalibrationChosenFromTheLegendLosesNothing()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        processWriteTone(file("H1_20230105_123002.wav"), 2, 0.5);
        process({file("H1_20230105_123000.wav"), file("H1_20230105_123002.wav")});
        const std::string good = file("good.cal");
        TCalibration::writeDefaultCALFile(good, 170, 0);
        dialogs->fileAnswers.push_back(good);
        QTableWidget& legend = *test::control<QTableWidget>(frame->overview(), "sgLegend");
        const auto pressCalibrationCell = [&] {
            QTest::mousePress(legend.viewport(), Qt::LeftButton, {}, legend.visualItemRect(legend.item(0, 5)).center());
        };
        pressCalibrationCell();
        QCOMPARE(frame->state().hydrophones()[0].calibration.calibrationFactor(), 170.0);
        const std::vector<std::string> lvx = {file("H1_20230105_123000.lvx"), file("H1_20230105_123002.lvx")};
        const std::vector<std::string> before = {test::readBytes(lvx[0]), test::readBytes(lvx[1])};

        struct Corrupt {
            const char* name;
            std::string bytes;
            std::string error;
        };
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calibration><version>2</version>";
        const std::vector<Corrupt> corrupt = {
            {"text.cal", head + "<actualSoundLevel>170</actualSoundLevel><wavFileLevel>loud</wavFileLevel></calibration>",
             "Calibration level wavFileLevel in " + file("text.cal") + " is not a number, try recreating"},
            {"nan.cal", head + "<actualSoundLevel>NaN</actualSoundLevel><wavFileLevel>0</wavFileLevel></calibration>",
             "Calibration level in " + file("nan.cal") + " is not a finite number, try recreating"},
            {"missing.cal", head + "<actualSoundLevel>170</actualSoundLevel></calibration>",
             "Calibration file " + file("missing.cal") + " holds no wavFileLevel, try recreating"},
            {"notxml.cal", "calibrated. honestly.",
             "Unable to find file header in " + file("notxml.cal") + ", check file type"},
        };
        for (const Corrupt& c : corrupt) {
            test::writeBytes(file(c.name), c.bytes);
            messages->messages.clear();
            messages->errors.clear();
            dialogs->fileAnswers.push_back(file(c.name));
            pressCalibrationCell();
            QCOMPARE(messages->errors, std::vector<std::string>{c.error});
            QCOMPARE(messages->messages, messages->errors); // no "cannot be found" for a file that is there
            const THydrophone& phone = frame->state().hydrophones()[0];
            QVERIFY(phone.calibration.isOK());
            QCOMPARE(phone.calibration.calibrationFactor(), 170.0);
            QCOMPARE(phone.levFile(0).CALFileName, good);
            QCOMPARE(legendCell(*frame, 0, 5), QString("good.cal"));
            QVERIFY2(test::readBytes(lvx[0]) == before[0] && test::readBytes(lvx[1]) == before[1], c.name);
        }
        test::saveScreenshot(*window, "legend_keeps_calibration_after_corrupt_cal.png");

        messages->messages.clear();
        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        dialogs->openFileAnswers.push_back(lvx);
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();
        QVERIFY2(messages->messages.empty(), firstMessage());
        QCOMPARE(frame->state().hydrophones()[0].calibration.calibrationFactor(), 170.0);
    }

    // The first calibration, chosen in the legend for recordings processed
    // without one, makes its recorder the spectrogram's, and the
    // spectrogram draws at once: its image, frequency labels and colour
    // bar, beside the level chart with its level axis titled.
    void firstCalibrationDrawsTheSpectrogram()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 12, 0.5);
        processWriteTone(file("H2_20230105_123000.wav"), 12, 0.1);
        process({file("H1_20230105_123000.wav"), file("H2_20230105_123000.wav")});
        QCOMPARE(frame->state().hydrophones().activeSpectrogram(), nullptr);
        QCOMPARE(frame->viewType(), TViewType::kNoCharts);
        const std::string cal = file("hydrophone.cal");
        TCalibration::writeDefaultCALFile(cal, 170, 0);
        dialogs->fileAnswers.push_back(cal);

        QTableWidget& legend = *test::control<QTableWidget>(frame->overview(), "sgLegend");
        QTest::mousePress(legend.viewport(), Qt::LeftButton, {}, legend.visualItemRect(legend.item(1, 5)).center());
        QCoreApplication::processEvents();

        const THydrophone& h2 = frame->state().hydrophones()[1];
        QCOMPARE(frame->state().hydrophones().activeSpectrogram(), &h2);
        QCOMPARE(legendCell(*frame, 1, 2), QString("       X"));
        QCOMPARE(frame->viewType(), TViewType::kLevelsSpectrogram);
        const TSpectrogramView& view = frame->spectrogram();
        QVERIFY(view.isVisible());
        QVERIFY(view.spectrogramParams().numTimeSlices > 100); // 0.1 s periods
        QCOMPARE(view.spectrogramParams().cache.rows(), std::size_t(view.spectrogramParams().numTimeSlices));
        QVERIFY(view.spectrogramParams().maxWeightedLev > view.spectrogramParams().minWeightedLev);
        QCustomPlot& image = *test::control<QCustomPlot>(view, "chSpectrogram");
        image.replot();
        const auto frequencies = image.yAxis->ticker().dynamicCast<QCPAxisTickerText>();
        QVERIFY(frequencies && !frequencies->ticks().isEmpty());
        QVERIFY(test::control<QCPAxisRect>(view, "colourBarRect")->axis(QCPAxis::atRight)->tickLabels());
        QCOMPARE(image.xAxis->range().lower, h2.startTime());

        QCustomPlot& levels = *test::control<QCustomPlot>(frame->levelChart(), "chLev");
        levels.replot();
        QCOMPARE(levels.yAxis->label(), QString("SPL (dB)"));
        QVERIFY(levels.yAxis->visible());
        QVERIFY(levelAxisTitleFits(levels));
        test::saveScreenshot(*window, "frame_first_calibration.png");
    }

    // Processing a recording again recomputes its levels but keeps the tags
    // and the calibration its level file had, also when the calibration file
    // is gone since; the processing panel and the log say so.
    void processingAgainKeepsTagsAndCalibration()
    {
        const std::string wav = file("H1_20230105_123000.wav");
        const std::string lvx = file("H1_20230105_123000.lvx");
        processWriteTone(wav, 3, 0.5);
        process({wav});
        fs::create_directories(folder->path() / "cal");
        const std::string cal = (folder->path() / "cal" / "hydrophone.cal").string();
        TCalibration::writeDefaultCALFile(cal, 170, 0);
        dialogs->fileAnswers.push_back(cal);
        frame->projectCommands().chooseCalFile(0);
        const TDateTime start = encodeDateTime({2023, 1, 5, 12, 30, 0, 0});
        QVERIFY(addTag(frame->state().hydrophones(), {incMilliSecond(start, 500), incMilliSecond(start, 1500)},
                       {"ship", "passing", true})
                    .changed);
        const TTag tagged = frame->state().hydrophones().tags[0];
        fs::remove(cal);
        test::control<QPushButton>(frame->commandBar(), "btClear")->click();

        const QString kept("Writing LVX file, keeping 1 tag and the calibration");
        QTimer shooter; // the panel as the user sees it while the file is written
        connect(&shooter, &QTimer::timeout, this, [&] {
            if (frame->processing().isVisible() &&
                test::control<QLabel>(frame->processing(), "lbProcessing")->text() == kept) {
                test::saveScreenshot(*window, "process_again_keeps_tags.png");
                shooter.stop();
            }
        });
        shooter.start(0);
        const std::set<QString> stepsSeen = stepTextsWhile([&] { process({wav}); });
        shooter.stop();

        QVERIFY2(messages->messages.empty(), firstMessage());
        QVERIFY(stepsSeen.count(kept) == 1);
        bool logged = false;
        for (const std::string& line : services->log.lines())
            logged = logged || line.find(lvx + " replaced: " + kept.toStdString()) != std::string::npos;
        QVERIFY(logged);
        const auto expectKept = [&] {
            QCOMPARE(frame->state().hydrophones().count(), std::size_t(1));
            const THydrophone& phone = frame->state().hydrophones()[0];
            QVERIFY(phone.calibration.isOK());
            QCOMPARE(phone.calibration.calibrationFactor(), 170.0);
            QCOMPARE(phone.levFile(0).CALFileName, cal);
            QCOMPARE(frame->state().hydrophones().tags.size(), std::size_t(1));
            const TTag& tag = frame->state().hydrophones().tags[0];
            QCOMPARE(dateTimeToMillis(tag.startTime), dateTimeToMillis(tagged.startTime));
            QCOMPARE(dateTimeToMillis(tag.endTime), dateTimeToMillis(tagged.endTime));
            QCOMPARE(tag.name, tagged.name);
            QCOMPARE(tag.comment, tagged.comment);
            QVERIFY(tag.exclude);
        };
        expectKept();
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 2); // calibrated: drawn

        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        dialogs->openFileAnswers.push_back({lvx});
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();
        QVERIFY2(messages->messages.empty(), firstMessage());
        expectKept();
    }

    // A level file torn in its levels still holds its tags and calibration
    // whole before them: processing its recording again keeps them.  One
    // that cannot be read at all is replaced, and the panel says so.
    void processingAgainOverATornLevelFile()
    {
        const std::string wav = file("H1_20230105_123000.wav");
        const std::string lvx = file("H1_20230105_123000.lvx");
        processWriteTone(wav, 3, 0.5);
        process({wav});
        const std::string cal = file("hydrophone.cal");
        TCalibration::writeDefaultCALFile(cal, 170, 0);
        dialogs->fileAnswers.push_back(cal);
        frame->projectCommands().chooseCalFile(0);
        const TDateTime start = encodeDateTime({2023, 1, 5, 12, 30, 0, 0});
        QVERIFY(addTag(frame->state().hydrophones(), {incMilliSecond(start, 500), incMilliSecond(start, 1500)},
                       {"ship", "passing", true})
                    .changed);
        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        const std::string whole = test::readBytes(lvx);
        test::writeBytes(lvx, whole.substr(0, whole.find("<Lpk>") + 9));

        const std::set<QString> stepsSeen = stepTextsWhile([&] { process({wav}); });
        QVERIFY2(messages->messages.empty(), firstMessage());
        QVERIFY(stepsSeen.count("Writing LVX file, keeping 1 tag and the calibration") == 1);
        QCOMPARE(frame->state().hydrophones().tags.size(), std::size_t(1));
        QCOMPARE(frame->state().hydrophones()[0].calibration.calibrationFactor(), 170.0);

        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        test::writeBytes(lvx, std::string(4096, '\0'));
        const QString unreadable("Writing LVX file; the file it replaces could not be read");
        QTimer shooter; // the panel as the user sees it while the file is written
        connect(&shooter, &QTimer::timeout, this, [&] {
            if (frame->processing().isVisible() &&
                test::control<QLabel>(frame->processing(), "lbProcessing")->text() == unreadable) {
                test::saveScreenshot(*window, "process_again_over_unreadable.png");
                shooter.stop();
            }
        });
        shooter.start(0);
        const std::set<QString> stepsAgain = stepTextsWhile([&] { process({wav}); });
        shooter.stop();
        QVERIFY2(messages->messages.empty(), firstMessage());
        QVERIFY(stepsAgain.count(unreadable) == 1);
        bool logged = false;
        for (const std::string& line : services->log.lines())
            logged = logged || line.find(lvx + " replaced: " + unreadable.toStdString()) != std::string::npos;
        QVERIFY(logged);
        QVERIFY(frame->state().hydrophones().tags.empty());
        QVERIFY(!frame->state().hydrophones()[0].calibration.isOK());
        TTagList tags;
        // Replaced by a readable file of the recording's levels.
        QCOMPARE(TLevFile::createFromXML(lvx, tags, *messages)->dataLength(),
                 frame->state().hydrophones()[0].levFile(0).dataLength());
    }

    // A colour picked for a recorder stays when another recording is
    // processed or opened into the project; the new recorder gets the next
    // colour of the table.
    void aPickedColourStaysWhenRecordersJoin()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        processWriteTone(file("H2_20230105_123000.wav"), 2, 0.5);
        processWriteTone(file("H3_20230105_123000.wav"), 2, 0.5);
        process({file("H1_20230105_123000.wav")});
        THydrophones& phones = frame->state().hydrophones();
        const TAlphaColorF picked{0.9f, 0.2f, 0.6f, 1};
        phones[0].color = picked;
        frame->state().notifyRecorderLooksChanged();

        process({file("H2_20230105_123000.wav")});
        QCOMPARE(phones.count(), std::size_t(2));
        QVERIFY(phones[0].color == picked);
        QVERIFY(phones[1].color == THydrophones().defaultColor(1));

        process({file("H3_20230105_123000.wav")});
        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        dialogs->openFileAnswers.push_back({file("H1_20230105_123000.lvx")});
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();
        phones[0].color = picked;
        dialogs->openFileAnswers.push_back({file("H2_20230105_123000.lvx"), file("H3_20230105_123000.lvx")});
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();
        QCOMPARE(phones.count(), std::size_t(3));
        QVERIFY(phones[0].color == picked);
        QVERIFY(phones[2].color == THydrophones().defaultColor(2));
    }

    // A level file that cannot be written (a folder stands where it goes) is
    // reported; the recordings after it are still processed and written.
    void aLevelFileThatCannotBeWrittenIsReported()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        processWriteTone(file("H2_20230105_123000.wav"), 2, 0.5);
        fs::create_directory(file("H1_20230105_123000.lvx"));
        process({file("H1_20230105_123000.wav"), file("H2_20230105_123000.wav")});

        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY(messages->messages[0].starts_with("The level file could not be saved:\r\n"));
        QVERIFY(messages->messages[0].find(file("H1_20230105_123000.lvx")) != std::string::npos);
        QCOMPARE(messages->errors, messages->messages);
        QVERIFY(fs::is_directory(file("H1_20230105_123000.lvx")));
        QVERIFY(fs::is_regular_file(file("H2_20230105_123000.lvx")));
        QCOMPARE(frame->state().hydrophones().count(), std::size_t(2));
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 2);
        QVERIFY(!frame->longStepRunning());
    }

    // A calibration chosen for a recorder one of whose level files cannot be
    // written calibrates it all the same: its other files take the
    // calibration, the one that failed is named, and the views follow.
    void aCalibrationThatCannotBeSavedEverywhereIsReported()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        processWriteTone(file("H1_20230105_123010.wav"), 2, 0.5);
        process({file("H1_20230105_123000.wav"), file("H1_20230105_123010.wav")});
        QCOMPARE(frame->state().hydrophones()[0].count(), std::size_t(2));
        const std::string first = file("H1_20230105_123000.lvx");
        fs::remove(first);
        fs::create_directory(first);
        const std::string cal = file("hydrophone.cal");
        TCalibration::writeDefaultCALFile(cal, 171.3, -0.7);
        dialogs->fileAnswers.push_back(cal);
        frame->projectCommands().chooseCalFile(0);

        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY(messages->messages[0].starts_with("The calibration could not be saved into every level file:\r\n"));
        QVERIFY(messages->messages[0].find(first) != std::string::npos);
        QVERIFY(messages->messages[0].find("H1_20230105_123010.lvx") == std::string::npos);
        const THydrophone& phone = frame->state().hydrophones()[0];
        QVERIFY(phone.calibration.isOK());
        QCOMPARE(phone.calibration.actualLevel, 171.3);
        TTagList tags;
        const auto second = TLevFile::createFromXML(file("H1_20230105_123010.lvx"), tags, *messages);
        QCOMPARE(second->tempCalibration.actualLevel, 171.3);
        QCOMPARE(second->tempCalibration.wavFileLevel, -0.7);
        QCOMPARE(second->CALFileName, cal);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 2);
        QVERIFY(!frame->longStepRunning());
    }

    // The legend's RMS and Peak columns switch the series.
    void legendSwitchesTheSeries()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        TCalibration::writeDefaultCALFile(file("H1_20230105_123000.cal"), 120, -20);
        process({file("H1_20230105_123000.wav")});
        QCPGraph* peak = test::control<QCustomPlot>(frame->levelChart(), "chLev")->graph(0);
        QCPGraph* rms = test::control<QCustomPlot>(frame->levelChart(), "chLev")->graph(1);

        frame->recorderCommands().legendPressed(0, 1);
        QVERIFY(peak->visible());
        QCOMPARE(legendCell(*frame, 0, 1), QString("  X"));
        frame->recorderCommands().legendPressed(0, 0);
        QVERIFY(!rms->visible());
        frame->recorderCommands().legendPressed(0, 1);
        QVERIFY(!frame->state().hydrophones().anyVisibleSeries());
        QVERIFY(!test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->isChecked());
        QVERIFY(!test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->isEnabled());
        QCOMPARE(frame->viewType(), TViewType::kSpectrogram);
        QVERIFY(!frame->levelChart().hasActiveSeries() && frame->spectrogramPlace().isVisible());
        frame->recorderCommands().legendPressed(3, 0); // below the last row: nothing
    }

    // Clear empties the project; a following Open works as on a new frame.
    void clearThenOpen()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        TCalibration::writeDefaultCALFile(file("H1_20230105_123000.cal"), 120, -20);
        process({file("H1_20230105_123000.wav")});
        frame->state().hydrophones().tags.add(TTag{44931.5, 44931.6, "tag", "", false});
        test::control<QPushButton>(frame->commandBar(), "btClear")->click();
        QVERIFY(frame->state().hydrophones().empty());
        QVERIFY(frame->state().hydrophones().tags.empty());
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 0);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 0);
        QVERIFY(frame->levelChart().seriesCount() == 0);
        QVERIFY(test::control<QLabel>(frame->bandChart(), "lbNoBandData")->isVisible() ||
                frame->tabs().currentIndex() == 0);
        QCOMPARE(frame->tabs().currentIndex(), 0);

        dialogs->openFileAnswers.push_back({file("H1_20230105_123000.lvx")});
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->click();
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 1);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 2);
        QCOMPARE(frame->viewType(), TViewType::kLevelsSpectrogram);
    }

    // The summary of the legend's information column.
    void recorderSummary()
    {
        processWriteTone(file("H1_20230105_123000.wav"), 2, 0.5);
        TCalibration::writeDefaultCALFile(file("H1_20230105_123000.cal"), 120, -20);
        process({file("H1_20230105_123000.wav")});
        frame->recorderCommands().legendPressed(0, 6);
        QCOMPARE(messages->messages.size(), std::size_t(1));
        const std::string& text = messages->messages[0];
        QVERIFY(text.starts_with("Summary\r\n\r\nId: H1\r\n\r\nCalibration: 140\r\n\r\nCalibration File: " +
                                 file("H1_20230105_123000.cal") + "\r\n\r\nTimes: 2023/01/05 12:30:00 to "));
        QVERIFY(text.ends_with("\r\nComponent files: \r\n2023/01/05 12:30:00 to 2023/01/05 12:30:02 (has bands)\r\n"));
    }

private:
    std::string file(const std::string& name) const { return folder->file(name); }

    const char* firstMessage() const
    {
        return messages->messages.empty() ? "" : messages->messages.front().c_str();
    }

    void process(const std::vector<std::string>& files)
    {
        dialogs->openFileAnswers.push_back(files);
        QTest::mouseClick(test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV"), Qt::LeftButton);
        QVERIFY(!test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV")->isChecked());
    }

    TWAVImportParams* importForm = nullptr;
};

QTEST_MAIN(TestProcess)
#include "tst_process.moc"
