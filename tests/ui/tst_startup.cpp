// Start-up on an empty home, the main window, the messages window and a
// screenshot of the main window.

#include "AppTestServices.h"
#include "Controls.h"
#include "FakeUserDialogs.h"
#include "Screenshot.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include "core/EventLog.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "recordings/Calibration.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/TagForm.h"
#include "ui/dialogs/ToolsForm.h"
#include "ui/dialogs/WAVImportParams.h"
#include "ui/kit/Forms.h"
#include "ui/main/ButtonFrame.h"
#include "ui/main/CommandBar.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainFrame.h"
#include "ui/main/MessagesForm.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/ProcessingPanel.h"
#include "ui/main/Program.h"
#include "ui/main/SplashForm.h"
#include "ui/project/LongStep.h"

#include <QMenu>
#include <QTableWidget>
#include <QtTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace snv;
namespace fs = std::filesystem;

namespace {

// The home folder of the run, set before anything reads the environment.
test::TempDir* home = nullptr;

// The data folder that main points XDG_DATA_HOME at; the program makes its vendor folder under it.
// It needs home to be set first, which main does before any test runs.
fs::path dataHome()
{
    return home->path() / "data";
}

// The program's own folder under the data home, where the tests look for Sonivel.ini and the
// Weightings folder.
fs::path sonivelFolder()
{
    return dataHome() / "Tarnwick Varezured" / "Sonivel";
}

// Index of the first log line ending with text, -1 when none.
int lineEndingWith(const std::vector<std::string>& lines, const std::string& text)
{
    // The scan goes from the start, so the first match wins. Comparing the indexes found this way
    // shows which log line came first.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].ends_with(text))
            return static_cast<int>(i);
    // -1 is below every real index, so it also makes the ordering checks fail when a line is
    // missing.
    return -1;
}

// An item of the window's own menu "☰" (each frame's command bar has one
// of the same name).
QAction* mainMenuItem(const TMainForm& main, const char* name)
{
    // Only direct children of the main form are searched for "puBurger". Otherwise a frame's
    // command-bar menu of the same name could be found instead of the window's own menu.
    return test::control<QAction>(*test::control<QMenu>(main, "puBurger", Qt::FindDirectChildrenOnly), name);
}

} // namespace

// The slots run in order against one program and one set of services made in initTestCase. Later
// slots use the windows made in startUpOnAnEmptyHome, and the last slot closes the main window, so
// new slots go before it.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The services are made first because messages and dialogs point into them and the program
        // is built over services->services. The services must outlive the program.
        services = std::make_unique<test::AppTestServices>();
        messages = &services->messages;
        dialogs = &services->dialogs;
        program = std::make_unique<TProgram>(services->services);
    }

    void cleanupTestCase()
    {
        // The program goes before the services it was built over; once it is destroyed, the forms
        // registry must hold no main or messages window.
        program.reset();
        QCOMPARE(services->forms.MainForm, nullptr);
        QCOMPARE(services->forms.MessagesForm, nullptr);
    }

    // The whole start-up: splash, list, wait, creation.
    void startUpOnAnEmptyHome()
    {
        // The home starts empty, so every folder and log line checked later must have been made by
        // this start-up.
        QVERIFY(!fs::exists(dataHome()));

        program->showSplash();
        TSplashForm* splash = services->forms.SplashForm;
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QVERIFY(!splash->completed());
        // The splash is shown at once, its single-shot 2000 ms timer running and not yet
        // completed.
        QCOMPARE(splash->size(), QSize(400, 291));
        QCOMPARE(test::control<QTimer>(*splash, "tmSplash")->interval(), 2000);
        QVERIFY(test::control<QTimer>(*splash, "tmSplash")->isSingleShot());
        QVERIFY(test::control<QTimer>(*splash, "tmSplash")->isActive());

        // listForms only registers windows by name: all nineteen appear in order, three of them
        // (CalibrationForm, ShowWAVForm, DebugPlotsForm) are not among the built names, and no
        // window exists yet.
        program->listForms();
        // Every window of the program, each once, in creation order.
        const std::vector<std::string> listed = {
            "MainForm",         "CalibrationForm",    "ColorPickerForm",     "ShowWAVForm",     "DebugPlotsForm",
            "TagForm",          "WAVImportParams",    "BandsTimeForm",       "AnalysisOptionsForm",
            "EnergyTimeForm",   "MessagesForm",       "FFTForm",             "SpectrogramForm", "Spectrogram2Form",
            "UserWeightingsForm", "UserOptionsForm",  "ChangePhoneName",     "ToolsForm",       "SelectPhoneForm"};
        QCOMPARE(program->registry().names(), listed);
        const std::vector<std::string> built = {"MainForm",        "ColorPickerForm",     "TagForm",
                                                "WAVImportParams", "BandsTimeForm",       "AnalysisOptionsForm",
                                                "EnergyTimeForm",  "MessagesForm",        "FFTForm",
                                                "SpectrogramForm", "Spectrogram2Form",    "UserWeightingsForm",
                                                "UserOptionsForm", "ChangePhoneName",     "ToolsForm",
                                                "SelectPhoneForm"};
        QCOMPARE(program->registry().builtNames(), built);
        QCOMPARE(services->forms.MainForm, nullptr); // listing creates nothing

        // Waiting ends the splash's time: it reports completed, its timer is stopped, and still no
        // folder has been made.
        program->waitForSplash();
        QVERIFY(splash->completed());
        QVERIFY(!test::control<QTimer>(*splash, "tmSplash")->isActive());
        QVERIFY(!fs::exists(dataHome())); // nothing created before the windows

        // Only createForms builds the windows and, with them, the data folders and the log.
        program->createForms();
        TMainForm* main = services->forms.MainForm;
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(services->forms.SplashForm, nullptr); // freed once the main window shows
        // Each pointer is cast to void* so that forms of different types fit in one initializer
        // list for the null check.
        for (void* form : {static_cast<void*>(services->forms.ColorPickerForm), static_cast<void*>(services->forms.TagForm),
                           static_cast<void*>(services->forms.WAVImportParams),
                           static_cast<void*>(services->forms.AnalysisOptionsForm),
                           static_cast<void*>(services->forms.MessagesForm), static_cast<void*>(services->forms.UserOptionsForm),
                           static_cast<void*>(services->forms.ChangePhoneName), static_cast<void*>(services->forms.SelectPhoneForm),
                           static_cast<void*>(services->forms.ToolsForm)})
            QVERIFY(form);
        // TagForm and ToolsForm are checked to have the main form as parent.
        QCOMPARE(services->forms.TagForm->parentWidget(), main);
        QCOMPARE(services->forms.ToolsForm->parentWidget(), main);
    }

    void foldersLogAndSettings()
    {
        // The folders are strings with a trailing slash because the log lines end with the path
        // written that way.
        const std::string vendor = (dataHome() / "Tarnwick Varezured").string() + "/";
        const std::string sonivel = vendor + "Sonivel/";
        const std::string logs = sonivel + "Logs/";
        for (const std::string& folder : {vendor, sonivel, logs, sonivel + "Weightings"})
            QVERIFY2(fs::is_directory(folder), folder.c_str());

        const std::vector<std::string> lines = services->log.lines();
        // Each index is -1 when its line is missing. vendorLine >= 0 together with the strict
        // chain below proves all four lines are present and written in this order.
        const int vendorLine = lineEndingWith(lines, "Create Tarnwick Varezured directory " + vendor);
        const int sonivelLine = lineEndingWith(lines, "Create Sonivel directory " + sonivel);
        const int logsLine = lineEndingWith(lines, "Create logs directory " + logs);
        const int versionLine = lineEndingWith(lines, "Sonivel version: 1.4.2.0");
        QVERIFY(vendorLine >= 0);
        QVERIFY(vendorLine < sonivelLine);
        QVERIFY(sonivelLine < logsLine);
        QVERIFY(logsLine < versionLine);

        // The log files are in the Logs folder.
        QVERIFY(!services->log.logFileName().empty());
        // With the trailing slash, fs::path(logs).parent_path() is the Logs folder itself, so this
        // checks that the log file lies directly in Logs.
        QCOMPARE(services->log.logFileName().parent_path(), fs::path(logs).parent_path());

        // The settings file holds the start values.
        const std::string iniFile = (sonivelFolder() / "Sonivel.ini").string();
        QVERIFY(fs::is_regular_file(iniFile));
        // The defaults are overwritten with values that differ from what the file should hold
        // (hints off, Air). The Water and true read back can then only come from the file. An
        // empty result from readSettings means no problems were reported.
        TStoredSettings stored;
        stored.showHints = false;
        stored.medium = TMedium::Air;
        QVERIFY(readSettings(TIniFile::fromFile(iniFile), stored).empty());
        QCOMPARE(stored.medium, TMedium::Water);
        QCOMPARE(stored.showHints, true);
        QCOMPARE(stored.analysisOptions, TAnalysisOptions{});
        QCOMPARE(stored.eventSettings, TEventSettings{});
        QCOMPARE(stored.dayNight.nightPenaltydB, 10.0);
        QCOMPARE(stored.weightingsPath, (sonivelFolder() / "Weightings").string());
        QVERIFY(messages->messages.empty());
    }

    void mainWindow()
    {
        TMainForm* main = services->forms.MainForm;
        // The expected title keeps its trailing space.
        QCOMPARE(main->windowTitle(), QString("Sonivel [Ver 1.4.2] "));
        QCOMPARE(QCoreApplication::applicationName(), QString("Sonivel"));
        QVERIFY(main->isMaximized());
        QCOMPARE(main->projectFrames().size(), std::size_t(1));
        QCOMPARE(main->activeFrame(), main->projectFrames().front());
        QCOMPARE(main->activeFrame()->projectName(), std::string("New Project"));
        QVERIFY(main->activeFrame()->isVisible());
        QCOMPARE(main->projectTabButtons().size(), std::size_t(1));
        QCOMPARE(main->projectTabButtons().front()->text(), QString("New Project"));
        QVERIFY(main->projectTabButtons().front()->isChecked());
        // The button row starts hidden, and Help and About in the window's menu start disabled.
        QVERIFY(test::control<QWidget>(*main, "lyButtons")->isHidden());
        QVERIFY(!mainMenuItem(*main, "miHelp")->isEnabled());
        QVERIFY(!mainMenuItem(*main, "miAbout")->isEnabled());
        QVERIFY(!main->updatingFromCode());
        QCOMPARE(test::control<QAction>(*main, "acShowProperties")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    }

    // Ctrl+P shows the log as it is at each opening; copying gives its lines
    // joined by CRLF.
    void messagesWindow()
    {
        TMainForm* main = services->forms.MainForm;
        // The shortcut key click reaches the form only while its window is active, hence the wait.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));

        // The log grows by one line on each pass, and lines is taken right after adding it. The
        // window must therefore show the log as it is at that opening, not as it was at start-up.
        for (const std::string& added : {std::string("first added line"), std::string("second added line")}) {
            services->log.log(added);
            const std::vector<std::string> lines = services->log.lines();
            QString shown;
            // The fake dialogs call this answer when the Messages form is shown modally. It reads
            // the text, copies it, presses OK and returns the form's result.
            dialogs->modalAnswers.push_back([&shown](QDialog& dialog) {
                auto& form = dynamic_cast<TMessagesForm&>(dialog);
                shown = test::control<QPlainTextEdit>(form, "mmMessages")->toPlainText();
                test::control<QPushButton>(form, "btCopyToClipboard")->click();
                test::control<QPushButton>(form, "btOK")->click();
                return form.result();
            });
            QTest::keyClick(main, Qt::Key_P, Qt::ControlModifier);
            QCOMPARE(dialogs->shownDialogs.back(), std::string("Messages"));
            QStringList expected;
            for (const std::string& line : lines)
                expected << QString::fromStdString(line);
            // The text box joins the lines with '\n', while the clipboard gets them joined with
            // CRLF.
            QCOMPARE(shown, expected.join('\n'));
            QCOMPARE(QString::fromStdString(services->clipboard.text), expected.join("\r\n"));
            QVERIFY(services->clipboard.text.ends_with(added));
        }
        // Exactly one dialog per Ctrl+P.
        QCOMPARE(dialogs->shownDialogs.size(), std::size_t(2));
    }

    void screenshots()
    {
        TMainForm* main = services->forms.MainForm;
        // A fixed size is set so the screenshots do not depend on the screen.
        main->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCoreApplication::processEvents();
        QVERIFY(test::screenshotWritten(*main, "main-window.png"));
        {
            // The step is shown only while it is in scope. Its progress, 4 of 10, is captured, and
            // leaving the block ends the step before the dialog screenshots.
            TLongStep step(main->activeFrame()->processing(), "Reading data and calculating");
            step.progress().setMaximum(10);
            step.progress().setPosition(4);
            QVERIFY(test::screenshotWritten(*main, "main-window-processing.png"));
        }

        services->forms.WAVImportParams->setNumberOfChannels(4);
        services->forms.WAVImportParams->FormShow();
        QVERIFY(test::screenshotWritten(*services->forms.WAVImportParams, "wav-import.png"));
        QVERIFY(test::screenshotWritten(*services->forms.AnalysisOptionsForm, "set-up.png"));
        TTag tag{43536.5, 43536.6, "Ship passing", "A ship passes close to the recorder.", true};
        services->forms.TagForm->setTag(&tag);
        services->forms.TagForm->FormShow();
        QVERIFY(test::screenshotWritten(*services->forms.TagForm, "tag.png"));
        // The form is given a pointer to the local tag, so it is cleared before the tag goes out
        // of scope.
        services->forms.TagForm->setTag(nullptr);
    }

    // Process through the program's own windows: two calibrated recorders
    // of a vessel passing, drawn on the level chart and listed in the legend.
    void processAndScreenshot()
    {
        TMainForm* main = services->forms.MainForm;
        TMainFrame* frame = main->activeFrame();
        main->resize(1400, 860);
        // The recordings folder is removed when the slot returns.
        const test::TempDir recordings;
        const std::vector<std::string> files = {recordings.file("H1_20230105_123000.wav"),
                                                recordings.file("H2_20230105_123000.wav")};
        // The first recorder peaks at 0.42 of 180 s (75.6 s) at full strength; the second peaks at
        // 104.4 s at 0.55 strength. The two seeds give the recorders different noise.
        writePassage(files[0], 0.42, 1.0, 1);
        writePassage(files[1], 0.58, 0.55, 2);
        // Each calibration file carries the recording's name with .cal, one per recorder, with its
        // own level.
        TCalibration::writeDefaultCALFile(recordings.file("H1_20230105_123000.cal"), 160.5, 0);
        TCalibration::writeDefaultCALFile(recordings.file("H2_20230105_123000.cal"), 163.0, 0);
        // Earlier messages are dropped, so the check below covers only this open.
        messages->messages.clear();

        // The queued list is the answer the fake dialogs give when the button asks for files to
        // open.
        dialogs->openFileAnswers.push_back(files);
        QTest::mouseClick(test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV"), Qt::LeftButton);

        // The failure text reads messages[0] only when a message exists, so an empty vector is
        // never indexed.
        QVERIFY2(messages->messages.empty(), messages->messages.empty() ? "" : messages->messages[0].c_str());
        QVERIFY(fs::exists(recordings.file("H1_20230105_123000.lvx")));
        QVERIFY(fs::exists(recordings.file("H2_20230105_123000.lvx")));
        // One legend row per recorder.
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 2);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->graphCount(), 4);
        QVERIFY(test::control<QCustomPlot>(frame->levelChart(), "chLev")->isVisible());
        QVERIFY(frame->commandBar().isEnabled());
        QCoreApplication::processEvents();
        QVERIFY(test::screenshotWritten(*main, "main-window-after-process.png"));
    }

    // Closing the main window while a step lets messages run would free the
    // frame under the step: the close is put off, the step cancelled and the
    // rest of the batch dropped; then the window closes.  (Last: it closes
    // the main window.)
    void closingDuringABatchStopsItThenCloses()
    {
        TMainForm* main = services->forms.MainForm;
        TMainFrame* frame = main->activeFrame();
        const test::TempDir recordings;
        const std::vector<std::string> files = {recordings.file("C1_20230105_123000.wav"),
                                                recordings.file("C2_20230105_123000.wav"),
                                                recordings.file("C3_20230105_123000.wav")};
        for (const std::string& file : files)
            writeTone(file, 4); // long enough for a progress step
        messages->messages.clear();

        bool closeRefused = false;
        bool visibleDuringTheStep = false;
        // closes keeps the close to a single attempt, however often the watcher fires.
        int closes = 0;
        QTimer watcher;
        // With interval 0 the watcher fires whenever the event loop runs, including the message
        // processing inside the step. The close therefore arrives while the second file is being
        // computed.
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, this, [&] {
            const bool second = test::control<QLabel>(frame->processing(), "lbCurrentFile")->text() ==
                                QString("C2_20230105_123000.wav:");
            const bool computing = test::control<QLabel>(frame->processing(), "lbProcessing")->text().contains('%');
            if (second && computing && closes == 0) {
                ++closes;
                QCloseEvent event;
                QApplication::sendEvent(main, &event);
                // An ignored event means the close was put off.
                closeRefused = !event.isAccepted();
                visibleDuringTheStep = main->isVisible();
            }
        });
        watcher.start();
        dialogs->openFileAnswers.push_back(files);
        QTest::mouseClick(test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV"), Qt::LeftButton);
        // The click returns only after the whole batch has ended.
        watcher.stop();

        QCOMPARE(closes, 1);
        QVERIFY(closeRefused);
        QVERIFY(visibleDuringTheStep);
        QVERIFY(messages->messages.empty());
        QVERIFY(fs::exists(recordings.file("C1_20230105_123000.lvx")));
        QVERIFY(!fs::exists(recordings.file("C2_20230105_123000.lvx"))); // cancelled
        QVERIFY(!fs::exists(recordings.file("C3_20230105_123000.lvx"))); // not started
        QVERIFY(!frame->longStepRunning());
        // QTRY polls for up to 2000 ms, because the close put off earlier happens after the batch.
        QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 2000); // closed once the batch ended
    }

private:
    // A 1 kHz tone at half full scale, 48 kHz mono.
    static void writeTone(const std::string& fileName, double seconds)
    {
        // This local fs hides the namespace alias fs inside this function.
        constexpr std::uint32_t fs = 48000;
        // For example, 4 s gives 4 × 48000 = 192000 frames.
        const auto frames = static_cast<std::size_t>(seconds * fs);
        std::vector<std::int16_t> samples(frames);
        for (std::size_t i = 0; i < frames; ++i)
            samples[i] = static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * M_PI * 1000.0 * double(i) / fs)));
        test::WavFormat format;
        format.fs = fs;
        test::writeBytes(fileName, test::wavFile(format, test::samples16(samples)));
    }

    // Three minutes at 24 kHz of sea noise with a vessel passing: the level
    // rises to a peak at share `at` of the recording.
    static void writePassage(const std::string& fileName, double at, double strength, unsigned seed)
    {
        constexpr std::uint32_t fs = 24000;
        constexpr double seconds = 180;
        // 180 × 24000 = 4 320 000 frames.
        const auto frames = static_cast<std::size_t>(seconds * fs);
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<std::int16_t> samples(frames);
        double smoothed = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            // t runs from 0 to just under 1 as the share of the recording elapsed.
            const double t = double(i) / fs / seconds;
            // distance counts steps of 0.08 of the recording away from the peak.
            const double distance = (t - at) / 0.08;
            // At strength 1 the gain is -42 + 30 = -12 dB at the peak and -42 + 15 = -27 dB one
            // step (14.4 s) away, with a ripple of up to ±2 dB on top.
            const double gainDb = -42 + 30 * strength / (1 + distance * distance) + 2 * std::sin(40 * t);
            // This is a one-pole low-pass of unit Gaussian noise. Its output has a standard
            // deviation of 0.1 / sqrt(1 - 0.81), about 0.23.
            smoothed = 0.9 * smoothed + 0.1 * noise(random);
            const double v = std::pow(10.0, gainDb / 20) * 3.0 * smoothed * 32768.0;
            // Clamping before the cast keeps peaks beyond 16 bits from overflowing.
            samples[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
        test::WavFormat format;
        format.fs = fs;
        test::writeBytes(fileName, test::wavFile(format, test::samples16(samples)));
    }

    std::unique_ptr<test::AppTestServices> services;
    // Points into services and does not own it.
    test::RecordingMessageBox* messages = nullptr; // the services' message boxes
    test::FakeUserDialogs* dialogs = nullptr; // the services' dialogs
    std::unique_ptr<TProgram> program;
};

int main(int argc, char* argv[])
{
    // The folder lives for the whole run, so home stays valid in every slot.
    test::TempDir temporaryHome;
    home = &temporaryHome;
    // A desktop folder is made in the home so that the program finds one there.
    fs::create_directories(temporaryHome.path() / "Desktop");
    // The environment is set before QApplication is made and before any test runs, so the
    // program's folders land under the temporary home.
    setenv("HOME", temporaryHome.path().c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temporaryHome.path() / "config").c_str(), 1);
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
