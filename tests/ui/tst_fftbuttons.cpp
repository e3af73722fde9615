// The project frame's analysis buttons: enabled with a selection only, the
// FFT command's questions (long selection before anything is read, moved
// recordings located through the file dialog) and the FFT window opened on
// a generated project; the band and exposure windows opened on the
// selection's levels.

#include "AnalysisWindowControls.h"
#include "AppTestServices.h"
#include "Controls.h"
#include "FakeUserDialogs.h"
#include "Screenshot.h"
#include "WindowDelegate.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include "core/DateTime.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "recordings/Calibration.h"
#include "recordings/LevFile.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/analysis/FFTForm.h"
#include "ui/kit/Forms.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/CommandBar.h"
#include "ui/main/MainFrame.h"
#include "ui/project/AnalysisLaunches.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <numbers>

using namespace snv;
namespace fs = std::filesystem;

namespace {

using snv::test::controls;
using snv::test::WindowDelegate;

// Records every message and question; answers questions from a queue, No
// once it is empty.
class QueuedMessageBox final : public IMessageBox {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    bool askYesNo(const std::string& text) override
    {
        questions.push_back(text);
        if (onAsk)
            onAsk();
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<bool> answers;
    std::function<void()> onAsk; // runs while a question is open
    std::vector<std::string> messages;
    std::vector<std::string> questions;

    // Nothing shown, asked or queued.
    void clear()
    {
        answers.clear();
        onAsk = nullptr;
        messages.clear();
        questions.clear();
    }
};

const std::string longQuestion =
    "The selected time is more than 10 minutes. Processing may be slow. Do you wish to continue?";
const std::string missingQuestion = "Some WAV files are missing. Attempt to fix now?";

// A 16-bit mono recording of a 1 kHz tone at half full scale.
void writeTone(const std::string& fileName, double seconds, std::uint32_t fs = 48000)
{
    const auto frames = static_cast<std::size_t>(seconds * fs);
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(
            std::lround(0.5 * 32767.0 * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / fs)));
    test::WavFormat format;
    format.fs = fs;
    test::writeBytes(fileName, test::wavFile(format, test::samples16(samples)));
}

} // namespace

class TestFFTButtons : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        settings = TProgramSettings{};
        folder = std::make_unique<test::TempDir>();
        settings.fileLocations.SonivelDataPath = folder->path().string();
        settings.fileLocations.WeightingsPath = (folder->path() / "Weightings").string();
        messages.clear();
        dialogs = &services.freshDialogs();
        window = std::make_unique<QWidget>();
        window->resize(1100, 750);
        fftForm = new TFFTForm(window.get(), messages, *dialogs);
        services.forms.FFTForm = fftForm;
        bandsForm = new TBandsTimeForm(window.get(), messages, *dialogs);
        services.forms.BandsTimeForm = bandsForm;
        exposureForm = new TEnergyTimeForm(window.get(), messages, *dialogs);
        services.forms.EnergyTimeForm = exposureForm;
        delegate = std::make_unique<WindowDelegate>(*window);
        frame = new TMainFrame(window.get(), delegate.get(), frameServices, settings);
        frame->setGeometry(0, 0, 1100, 750);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        frame->FrameShow();
    }

    void cleanup()
    {
        services.forms.FFTForm = nullptr;
        services.forms.BandsTimeForm = nullptr;
        services.forms.EnergyTimeForm = nullptr;
        window.reset();
        dialogs = nullptr;
        messages.clear();
        folder.reset();
        settings = TProgramSettings{};
    }

    // FFT, Bands and Exposure work on the selection: disabled without one,
    // enabled once one is made, disabled again when it is cleared.
    void analysisButtonsFollowTheSelection()
    {
        processTone(3);
        const std::vector<QPushButton*> buttons = analysisButtons();
        QCOMPARE(buttons[0]->text(), QString("FFT"));
        QCOMPARE(buttons[1]->text(), QString("Bands"));
        QCOMPARE(buttons[2]->text(), QString("Exposure"));
        for (QPushButton* b : buttons)
            QVERIFY(!b->isEnabled());

        selectAll();
        for (QPushButton* b : buttons)
            QVERIFY(b->isEnabled() && b->isVisible());

        frame->chartButtons().btClearTimeSelectionClick();
        for (QPushButton* b : buttons)
            QVERIFY(!b->isEnabled());
    }

    // The long-selection question comes before any recording is opened:
    // the recording, there when FFT is pressed, is moved away while the
    // question is open, so only a command that looks after the answer finds
    // it missing.  No stops at the question; exactly 600 s is not asked
    // about and opens the window on the recording.
    void longSelectionIsAskedAboutBeforeReading_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("windowShown");
        const QString asked = QString::fromStdString(longQuestion);
        const QString missing = QString::fromStdString(missingQuestion);
        QTest::newRow("600.5 s, No") << 600.5 << false << QStringList{asked} << false;
        QTest::newRow("600.5 s, Yes") << 600.5 << true << QStringList{asked, missing} << false;
        QTest::newRow("600 s") << 600.0 << false << QStringList{} << true;
    }
    void longSelectionIsAskedAboutBeforeReading()
    {
        QFETCH(double, seconds);
        QFETCH(bool, answer);
        QFETCH(QStringList, questions);
        QFETCH(bool, windowShown);
        // Level data of 20 minutes over a short recording.
        const std::string wav = folder->file("H1.wav");
        writeTone(wav, 1, 8000);
        auto lev = std::make_unique<TLevFile>();
        lev->hydrophoneID = "H1";
        lev->startTime = encodeDateTime({2023, 1, 5, 12, 0, 0, 0});
        lev->dt = 1;
        lev->data.assign(1200, TLeqLpk{-60.0, -40.0});
        lev->LVXFilename = folder->file("H1.lvx");
        lev->WAVFilename = wav;
        QVERIFY(frame->state().hydrophones().addLevFile(lev, messages));
        const TDateTime start = encodeDateTime({2023, 1, 5, 12, 0, 0, 0});
        frame->state().setSelection({start, start + seconds / 86400});

        messages.answers = {answer, false};
        messages.onAsk = [&] {
            if (fs::exists(wav))
                fs::rename(wav, folder->file("elsewhere.wav"));
        };
        frame->analysisLaunches().fft();

        QStringList asked;
        for (const std::string& q : messages.questions)
            asked << QString::fromStdString(q);
        QCOMPARE(asked, questions);
        QCOMPARE(dialogs->shownDialogs.size(), std::size_t(windowShown ? 1 : 0));
        QVERIFY(dialogs->fileSpecs.empty());
    }

    // A recording moved after processing: the FFT command offers to locate
    // it, the file dialog names it, the level file is rewritten with the new
    // place and the window is not opened; the next FFT finds the recording
    // and opens the window on it.
    void movedRecordingIsLocatedThenAnalysed()
    {
        const std::string wav = processTone(3);
        const std::string lvx = folder->file("H1_20230105_123000.lvx");
        fs::create_directory(folder->path() / "moved");
        const std::string moved = (folder->path() / "moved" / "H1_20230105_123000.wav").string();
        fs::rename(wav, moved);
        selectAll();

        messages.answers = {true};
        dialogs->fileAnswers.push_back(moved);
        QTest::mouseClick(test::control<QPushButton>(chartButtons(), "btFFT"), Qt::LeftButton);

        QCOMPARE(messages.questions, std::vector<std::string>{missingQuestion});
        QCOMPARE(messages.messages,
                 std::vector<std::string>{"Please locate WAV file " + wav + "\r\n for LVX file " + lvx});
        QCOMPARE(dialogs->fileSpecs.size(), std::size_t(1));
        QCOMPARE(dialogs->fileSpecs[0].title, "Locate WAV file " + wav);
        QCOMPARE(dialogs->fileSpecs[0].filter, std::string("WAV files|*.wav|All files|*.*"));
        QVERIFY(dialogs->shownDialogs.empty());
        TTagList tags;
        const auto reread = TLevFile::createFromXML(lvx, tags, messages);
        QCOMPARE(reread->WAVFilename, moved);
        QVERIFY(reread->data.size() >= 29); // the levels survived the rewrite
        QCOMPARE(frame->state().hydrophones()[0].levFile(0).WAVFilename, moved);

        messages.questions.clear();
        messages.messages.clear();
        bool calculated = false;
        dialogs->modalAnswers.push_back([&](QDialog&) {
            calculated = QTest::qWaitFor([&] { return !fftForm->calculating() && fftForm->heldResults(); }, 20000);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(test::control<QPushButton>(chartButtons(), "btFFT"), Qt::LeftButton);
        QVERIFY(messages.questions.empty());
        QCOMPARE(dialogs->shownDialogs, std::vector<std::string>{"FFT"});
        QVERIFY(calculated);
    }

    // Declining to locate opens the window on what was found; with nothing
    // found it says so instead.
    void missingRecordingDeclinedSaysNothingToShow()
    {
        const std::string wav = processTone(2);
        fs::remove(wav);
        selectAll();
        messages.answers = {false};
        QTest::mouseClick(test::control<QPushButton>(chartButtons(), "btFFT"), Qt::LeftButton);
        QCOMPARE(messages.questions, std::vector<std::string>{missingQuestion});
        QCOMPARE(messages.messages,
                 std::vector<std::string>{"Unable to show FFT form, no time series were available"});
        QVERIFY(dialogs->shownDialogs.empty());
        QVERIFY(dialogs->fileSpecs.empty());
    }

    // The frame opens the FFT window on a generated recording: the spectra
    // peak at the tone; the frame and the window are saved for a look.
    void fftWindowOpensFromTheFrame()
    {
        processTone(3);
        selectAll();
        QCoreApplication::processEvents(); // lays the legend out at its new width, as the user sees it
        QVERIFY(frame->grab().save(test::screenshotFolderOrTemporary() + "/fftbuttons_frame.png"));
        double peak = 0;
        bool saved = false;
        dialogs->modalAnswers.push_back([&](QDialog& dialog) {
            if (!QTest::qWaitFor([&] { return !fftForm->calculating() && fftForm->heldResults(); }, 20000))
                return int(QDialog::Rejected);
            QTest::qWait(20);
            const QCPGraph* l50 = controls(*fftForm).chSpectrum->graph(2);
            double best = -1e300;
            for (auto it = l50->data()->constBegin(); it != l50->data()->constEnd(); ++it)
                if (it->value > best) {
                    best = it->value;
                    peak = it->key;
                }
            saved = dialog.grab().save(test::screenshotFolderOrTemporary() + "/fftbuttons_fftwindow.png");
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(test::control<QPushButton>(chartButtons(), "btFFT"), Qt::LeftButton);
        QVERIFY(messages.questions.empty());
        QCOMPARE(dialogs->shownDialogs, std::vector<std::string>{"FFT"});
        QCOMPARE(controls(*fftForm).cbHydrophones->count(), 1);
        QCOMPARE(controls(*fftForm).cbHydrophones->itemText(0), QString("H1"));
        // 4096 lines at 48 kHz shown in groups of 10: a point every 117 Hz.
        QVERIFY2(std::abs(peak - 1000) < 120, qPrintable(QString::number(peak)));
        QVERIFY(saved);
    }

    // The recordings the FFT command found are read again by every
    // calculation of the window, not looked for again: moved away once the
    // window is open, the recording still gives a calculation with another
    // window length its samples.
    void recalculationReadsTheRecordingsFoundOnce()
    {
        const std::string wav = processTone(3);
        selectAll();
        const auto analysedWith = [this](int n) {
            const TFFTResultSetPtr& held = fftForm->heldResults();
            return !fftForm->calculating() && held && held->settings.N == n && held->find("H1") != nullptr;
        };
        bool first = false;
        bool second = false;
        dialogs->modalAnswers.push_back([&](QDialog&) {
            first = QTest::qWaitFor([&] { return analysedWith(4096); }, 20000);
            fs::rename(wav, folder->file("elsewhere.wav"));
            controls(*fftForm).cbLength->setCurrentText("2048");
            second = QTest::qWaitFor([&] { return analysedWith(2048); }, 20000);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(test::control<QPushButton>(chartButtons(), "btFFT"), Qt::LeftButton);
        QVERIFY(first);
        QVERIFY(second);
        QVERIFY(messages.messages.empty());
    }

    // Bands and Exposure open on the levels of every period of the
    // selection, per recorder, with the selection, the weighting and the
    // user's locale.
    void bandsAndExposureOpenOnTheSelectionsLevels()
    {
        processTone(2);
        selectAll();
        settings.localFormatSettings.decimalSeparator = ',';
        settings.localFormatSettings.dateSeparator = '.';
        const TTimeRange selection = frame->state().selection();
        // What each window is shown on; closed, it lets go of the levels.
        TPeriodLevelsInput bandsInput;
        TPeriodLevelsInput exposureInput;
        dialogs->modalAnswers.push_back([&](QDialog&) {
            bandsInput = bandsForm->input();
            return int(QDialog::Rejected);
        });
        dialogs->modalAnswers.push_back([&](QDialog&) {
            exposureInput = exposureForm->input();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(test::control<QPushButton>(chartButtons(), "btBandsTimeView"), Qt::LeftButton);
        QTest::mouseClick(test::control<QPushButton>(chartButtons(), "btEnergyVsTime"), Qt::LeftButton);
        QVERIFY(messages.messages.empty() && messages.questions.empty());
        QCOMPARE(dialogs->shownDialogs, (std::vector<std::string>{"Bands", "Exposure"}));
        QVERIFY(!bandsForm->input().levels && !exposureForm->input().levels);
        for (const TPeriodLevelsMap* levs : {bandsInput.levels.get(), exposureInput.levels.get()}) {
            QVERIFY(levs);
            QCOMPARE(levs->size(), std::size_t(1));
            const TPeriodLevels& periods = levs->at("H1");
            // One record per period starting within the selection.
            const auto expected =
                static_cast<std::size_t>(std::lround(selection.totalSeconds() / frame->state().hydrophones().dt()));
            QVERIFY2(periods.size() + 1 >= expected && periods.size() <= expected,
                     qPrintable(QString("%1 of %2").arg(periods.size()).arg(expected)));
            for (std::size_t i = 0; i < periods.size(); ++i)
                QVERIFY(std::isfinite(periods.leq(i)));
        }
        const TTimeRange& shown = bandsInput.timeRange;
        QVERIFY(shown.startTime == selection.startTime && shown.endTime == selection.endTime);
        // Both list the project's recorders, with its period length and weighting.
        const THydrophones& project = frame->state().hydrophones();
        for (const TPeriodLevelsInput* input : {&bandsInput, &exposureInput}) {
            QCOMPARE(input->recorders.size(), project.count());
            QCOMPARE(input->recorders[0].id, project[0].id());
            QCOMPARE(input->dt, project.dt());
            QCOMPARE(input->weighting.fullName, frame->state().weighting().fullName);
            QCOMPARE(input->format.decimalSeparator, ',');
            QCOMPARE(input->format.dateSeparator, '.');
        }
    }

private:
    TChartButtons& chartButtons() { return frame->chartButtons(); }
    std::vector<QPushButton*> analysisButtons()
    {
        return {test::control<QPushButton>(chartButtons(), "btFFT"),
                test::control<QPushButton>(chartButtons(), "btBandsTimeView"),
                test::control<QPushButton>(chartButtons(), "btEnergyVsTime")};
    }

    // Processes a calibrated tone recording of recorder H1; its path.
    std::string processTone(double seconds)
    {
        const std::string wav = folder->file("H1_20230105_123000.wav");
        writeTone(wav, seconds);
        TCalibration::writeDefaultCALFile(folder->file("H1_20230105_123000.cal"), 120, -20);
        dialogs->openFileAnswers.push_back({wav});
        frame->commandBar().btOpenMultipleWAVClick();
        dialogs->fileSpecs.clear();
        if (frame->state().hydrophones().count() != 1 || !frame->state().hydrophones()[0].calibration.isOK())
            qFatal("the tone was not processed into a calibrated recorder");
        return wav;
    }

    void selectAll()
    {
        const THydrophone& phone = frame->state().hydrophones()[0];
        frame->state().setSelection({phone.startTime(), phone.endTime()});
        messages.messages.clear();
    }

    TProgramSettings settings; // outlives the frame
    std::unique_ptr<test::TempDir> folder;
    test::FakeUserDialogs* dialogs = nullptr; // the services' dialogs
    test::AppTestServices services;
    QueuedMessageBox messages;
    // The test's services with the queued answers in place of the recording box.
    TAppServices frameServices{services.log, services.clipboard, services.audio, messages, services.dialogs,
                               services.forms};
    std::unique_ptr<QWidget> window;
    std::unique_ptr<WindowDelegate> delegate;
    TFFTForm* fftForm = nullptr;
    TBandsTimeForm* bandsForm = nullptr;
    TEnergyTimeForm* exposureForm = nullptr;
    TMainFrame* frame = nullptr;
};

QTEST_MAIN(TestFFTButtons)
#include "tst_fftbuttons.moc"
