// The batch converter of measurement folders: its folders, its output
// through a stand-in ffmpeg, and its buttons while it runs.

#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "core/Settings.h"
#include "recordings/MeterConversion.h"
#include "ui/dialogs/ToolsForm.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <set>
#include <sys/stat.h>

using namespace snv;
using snv::test::ui;
namespace fs = std::filesystem;

namespace {

// Builds one measurement folder on disk: settings/infos.xml names the site SITE and the active
// configuration C1, configuration/C1.xml holds that configuration, LZeq.bid sits at the top, and
// Audio gets one three-byte file per name given. The test expects each output name to be the site,
// the folder's date and the audio file's start time joined. For example, folder 20190312_120000
// with audio 120500_121000.mp3 gives SITE_20190312120500.
void makeMeasurement(const fs::path& folder, const std::vector<std::string>& audio)
{
    fs::create_directories(folder / "settings" / "configuration");
    fs::create_directories(folder / "Audio");
    test::writeBytes((folder / "settings" / "infos.xml").string(),
                     "<Infos><SiteName>SITE</SiteName><ActiveConfiguration>C1</ActiveConfiguration></Infos>");
    test::writeBytes((folder / "settings" / "configuration" / "C1.xml").string(),
                     "<Configuration><Param><RecordingInterval>1</RecordingInterval></Param></Configuration>");
    // The levels file is 2 * 3600 = 7200 bytes of one repeated value. This test never reads its
    // content back; it only checks that an .lvx appears.
    test::writeBytes((folder / "LZeq.bid").string(), std::string(2 * 3600, '\x10'));
    for (const std::string& name : audio)
        test::writeBytes((folder / "Audio" / name).string(), "mp3");
}

// Lists only the folder's direct entries, without descending into subfolders. A set makes the
// comparison with the expected names independent of the order in which the directory is read.
std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

class TestTools : public QObject {
    Q_OBJECT

private slots:
    // Each test starts with a fresh temporary folder, fresh fakes, a meter root holding one
    // measurement of two audio files, and an existing, empty destination folder.
    void init()
    {
        folder = std::make_unique<test::TempDir>();
        dialogs = std::make_unique<test::FakeUserDialogs>();
        box = std::make_unique<test::RecordingMessageBox>();
        root = folder->path() / "meter";
        destination = folder->path() / "converted";
        fs::create_directories(destination);
        makeMeasurement(root / "20190312_120000", {"120500_121000.mp3", "121000_121500.mp3"});
        // A stand-in ffmpeg that takes a moment and copies its input.
        const std::string script = folder->file("ffmpeg");
        test::writeBytes(script, "#!/bin/sh\nsleep 0.2\ncat \"${3#file:}\" > \"${4#file:}\"\n");
        ::chmod(script.c_str(), 0755);
        locations.FFmpegPath = script;
        locations.SonivelDataPath = folder->path().string();
    }

    // Locations go back to defaults so one test's paths do not carry into the next. The fakes are
    // dropped before the temporary folder is removed.
    void cleanup()
    {
        locations = TFileLocations{};
        box.reset();
        dialogs.reset();
        folder.reset();
    }

    void controls()
    {
        TToolsForm form(nullptr, *box, *dialogs);
        form.setFileLocations(locations);
        QCOMPARE(form.windowTitle(), QString("Tools"));
        QCOMPARE(ui(form).btExtract01dBAudio->text(), QString("Extract and Convert 01dB mpeg3 Audio"));
        QCOMPARE(ui(form).btExtract01dBLevelsAudio->text(), QString("Extract and Convert 01dB Levels and Audio"));
        QCOMPARE(ui(form).btCancel->text(), QString("Cancel"));
        QCOMPARE(ui(form).btOK->text(), QString("OK"));
    }

    // The click returns only once the conversion has finished. The timer is therefore serviced by
    // the event processing the form does while it runs, and each tick that finds the form running
    // records whether any of the four buttons is enabled.
    void levelsAndAudioWithButtonsDisabledWhileRunning()
    {
        TToolsForm form(nullptr, *box, *dialogs);
        form.setFileLocations(locations);
        form.show();
        // The fake answers the directory dialogs in order: the first answer is the meter root, the
        // second the destination.
        dialogs->directoryAnswers = {root.string(), destination.string()};
        bool sawRunning = false;
        bool anyEnabled = false;
        QTimer probe;
        probe.setInterval(20);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (!form.running())
                return;
            sawRunning = true;
            for (QPushButton* b : {ui(form).btExtract01dBAudio, ui(form).btExtract01dBLevelsAudio, ui(form).btOK, ui(form).btCancel})
                anyEnabled = anyEnabled || b->isEnabled();
            form.reject(); // stays open until the run ends
        });
        probe.start();
        ui(form).btExtract01dBLevelsAudio->click();
        probe.stop();

        // The root dialog comes first. The destination dialog then opens where the chosen root is.
        QCOMPARE(dialogs->directoryTitles,
                 (std::vector<std::string>{"Select 01dB Files Root Directory", "Select Destination Directory"}));
        QCOMPARE(dialogs->directoryStarts[1], root.string());
        QVERIFY(sawRunning);
        QVERIFY(!anyEnabled);
        // The reject() calls made during the run did not close the form.
        QVERIFY(form.isVisible());
        // Once the run ends, the buttons are usable again.
        QVERIFY(ui(form).btExtract01dBLevelsAudio->isEnabled());
        // On failure, the first recorded message becomes the failure text.
        QVERIFY2(box->messages.empty(), box->messages.empty() ? "" : box->messages.front().c_str());
        // Levels and audio give one .lvx and one .wav for each of the two audio files.
        QCOMPARE(filesIn(destination), (std::set<std::string>{"SITE_20190312120500.lvx", "SITE_20190312120500.wav",
                                                              "SITE_20190312121000.lvx", "SITE_20190312121000.wav"}));
        saveScreenshot(form);
    }

    void audioOnly()
    {
        TToolsForm form(nullptr, *box, *dialogs);
        form.setFileLocations(locations);
        dialogs->directoryAnswers = {root.string(), destination.string()};
        ui(form).btExtract01dBAudio->click();
        // The audio-only button gives two files for the two audio files.
        QCOMPARE(filesIn(destination).size(), std::size_t(2));
    }

    // A root without measurement folders is reported with exactly one message and nothing is
    // converted. A second run with a folder lacking settings must stop with one message prefixed
    // "The conversion stopped: ".
    void emptyRootAndFailuresAreReported()
    {
        TToolsForm form(nullptr, *box, *dialogs);
        form.setFileLocations(locations);
        const fs::path empty = folder->path() / "empty";
        fs::create_directories(empty);
        dialogs->directoryAnswers = {empty.string(), destination.string()};
        ui(form).btExtract01dBLevelsAudio->click();
        QCOMPARE(box->messages, std::vector<std::string>{noMeterFoldersMessage});

        box->messages.clear();
        fs::create_directories(root / "20190313_120000"); // no settings: the run stops there
        dialogs->directoryAnswers = {root.string(), destination.string()};
        ui(form).btExtract01dBLevelsAudio->click();
        QCOMPARE(box->messages.size(), std::size_t(1));
        QVERIFY(box->messages[0].starts_with("The conversion stopped: "));
        // A failed run leaves the buttons enabled, like a successful one.
        QVERIFY(ui(form).btExtract01dBLevelsAudio->isEnabled());
    }

    // With no answer queued, the fake cancels the dialog. The first click cancels at the root, so
    // no destination dialog opens (one title). The second click answers the root and cancels the
    // destination (two more titles), giving three in all, with no files and no messages.
    void cancelledFolderDialogsConvertNothing()
    {
        TToolsForm form(nullptr, *box, *dialogs);
        form.setFileLocations(locations);
        ui(form).btExtract01dBLevelsAudio->click(); // root dialog cancelled
        dialogs->directoryAnswers = {root.string()};
        ui(form).btExtract01dBAudio->click();       // destination dialog cancelled
        QCOMPARE(dialogs->directoryTitles.size(), std::size_t(3));
        QVERIFY(filesIn(destination).empty());
        QVERIFY(box->messages.empty());
    }

private:
    // Screenshots are written only when SONIVEL_SCREENSHOT_DIR is set; mkpath creates that folder
    // if needed.
    void saveScreenshot(QWidget& widget)
    {
        const QString screenshots = qEnvironmentVariable("SONIVEL_SCREENSHOT_DIR");
        if (screenshots.isEmpty())
            return;
        QDir().mkpath(screenshots);
        QVERIFY(widget.grab().save(screenshots + "/tools.png"));
    }

    TFileLocations locations; // what the program would hand the dialog
    std::unique_ptr<test::TempDir> folder;
    std::unique_ptr<test::FakeUserDialogs> dialogs;
    std::unique_ptr<test::RecordingMessageBox> box;
    fs::path root;
    fs::path destination;
};

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
