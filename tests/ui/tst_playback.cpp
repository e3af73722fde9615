// Playback of a time selection through the playback panel, with a player
// and a clock of the test's own (no sound card needed).

#include "Controls.h"
#include "FakeAudioPlayer.h"
#include "recordings/RecorderFixtures.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include "recordings/Hydrophones.h"
#include "recordings/MyAudio.h"
#include "recordings/MyAudioPlayer.h"
#include "recordings/SampleWindowBudget.h"
#include "ui/dialogs/MenuItem.h"
#include "ui/main/PlaybackPanel.h"

#include <QDir>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace snv;

namespace {

// Tests the playback panel against a fake audio player and a millisecond clock that the test sets
// itself, so no sound device is needed. Before each test slot, init builds a fresh temporary
// folder, message box, project and player, then a panel over them whose selection runs from T0(2)
// to T0(5). Recordings are added as level files, each with a 16-bit tone WAV at 8000 Hz beside it.
// Work from the audio library's thread is imitated by calling the player's progress or finish on a
// separate std::thread; processing events afterwards delivers the queued updates to the panel.
constexpr std::uint32_t playbackFs = 8000;
// The play button's text while idle.
const QString playGlyph = QString::fromUtf8("\u25B6");
// The play button's text while a stream is playing.
const QString stopGlyph = QString::fromUtf8("\u25A0");
// Marker for a data row; failuresAreTold swaps it for the text sampleWindowBudgetMessage builds
// from that row's budget before comparing.
const QString budgetMessage = "<the sample budget's message>";

// A recorder's level file of whole seconds from T0(startSecond), with its
// recording beside it (a 16-bit tone) unless the recording is to be missing.
void addRecording(THydrophones& project, const test::TempDir& dir, const std::string& id, int startSecond,
                  int seconds, bool withWav = true)
{
    TStderrMessageBox messages;
    // Level file for id, covering `seconds` whole seconds from T0(startSecond); H1 at 10 for 5
    // covers 10 to 15 s.
    auto lev = test::constantFile(id, test::T0(startSecond), 1, seconds, -20);
    const std::string name = id + "_" + std::to_string(startSecond);
    lev->WAVFilename = dir.file(name + ".wav");
    lev->LVXFilename = dir.file(name + ".lvx");
    if (withWav) {
        std::vector<std::int16_t> values;
        // The count is taken in 64 bits; 10 s gives 80000 samples, and an amplitude of 8000 keeps
        // every value inside int16.
        for (std::int64_t i = 0; i < std::int64_t(seconds) * playbackFs; ++i)
            values.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.3)));
        test::writeBytes(lev->WAVFilename, test::wavFile({.fs = playbackFs}, test::samples16(values)));
    }
    // Messages from adding the file go to a stderr box, not to the box the tests inspect.
    project.addLevFile(lev, messages);
}

// Turns the recorded messages into a QStringList so a whole list can be compared with QCOMPARE.
QStringList playbackShown(const test::RecordingMessageBox& box)
{
    QStringList texts;
    for (const std::string& m : box.messages)
        texts << QString::fromStdString(m);
    return texts;
}

// Runs f on a thread of its own, as the audio library's thread would, and
// delivers what it queued.
template <typename F>
void onAudioThread(F f)
{
    // Joining before processEvents ensures every update f queued exists when the event loop runs,
    // so the panel receives it on the main thread.
    std::thread thread(f);
    thread.join();
    QCoreApplication::processEvents();
}

} // namespace

class TestPlayback : public QObject {
    Q_OBJECT
private slots:
    // The player is created before makePanel because the panel keeps a pointer to it.
    void init()
    {
        folder = std::make_unique<test::TempDir>();
        box = std::make_unique<test::RecordingMessageBox>();
        project = std::make_unique<THydrophones>();
        player = std::make_unique<test::FakeAudioPlayer>();
        now.store(0);
        makePanel(defaultSampleWindowBudgetBytes);
    }
    void makePanel(std::size_t sampleWindowBudgetBytes)
    {
        // Drops any earlier panel first, so failuresAreTold can rebuild the panel with its row's
        // budget over the same player.
        panel.reset();
        // The clock reads the atomic now, so values stored by the audio-thread lambdas are what
        // the panel's throttling sees.
        panel = std::make_unique<TPlaybackPanel>(nullptr, player.get(), *box, sampleWindowBudgetBytes,
                                                 [this] { return now.load(); });
        panel->setProject(project.get());
        // A 3 s selection: at 8000 Hz a full window is 24000 samples.
        panel->setSelection(TTimeRange(test::T0(2), test::T0(5)));
    }
    void cleanup()
    {
        // The panel goes first because it holds pointers to the player, box and project.
        panel.reset();
        player.reset();
        project.reset();
        box.reset();
        folder.reset();
    }

    void buttonsNeedASelection()
    {
        panel->setSelection(TTimeRange());
        QVERIFY(!test::control<QPushButton>(*panel, "btPlay")->isEnabled());
        QVERIFY(!test::control<QPushButton>(*panel, "btLoop")->isEnabled());
        panel->setSelection(TTimeRange(test::T0(2), test::T0(5)));
        QVERIFY(test::control<QPushButton>(*panel, "btPlay")->isEnabled());
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->toolTip(), QString("Play/stop sound"));
        QVERIFY(test::control<QProgressBar>(*panel, "pbLevel")->isHidden());
    }

    void noRecorderInTheSelectionPlaysNothing()
    {
        // H1 covers 10 to 15 s, outside the 2 to 5 s selection, so nothing starts, no message is
        // shown and no menu is built.
        addRecording(*project, *folder, "H1", 10, 5);
        test::control<QPushButton>(*panel, "btPlay")->click();
        QCOMPARE(player->starts, 0);
        QVERIFY(box->messages.empty());
        QVERIFY(test::control<QMenu>(*panel, "puPhoneSelect")->actions().isEmpty());
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->text(), playGlyph);
    }

    void oneRecorderPlaysAtOnce()
    {
        // Only H1 (0 to 10 s) overlaps the selection; H2 (20 to 25 s) does not, so play starts at
        // once without a menu.
        addRecording(*project, *folder, "H1", 0, 10);
        addRecording(*project, *folder, "H2", 20, 5);
        test::control<QPushButton>(*panel, "btPlay")->click();
        QCOMPARE(player->starts, 1);
        QVERIFY(box->messages.empty());
        QCOMPARE(player->hydrophoneId, std::string("H1"));
        QCOMPARE(player->samples.size(), std::size_t(3 * playbackFs));
        QCOMPARE(player->fs, double(playbackFs));
        QCOMPARE(player->startTime, test::T0(2));
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->text(), stopGlyph);
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->toolTip(), QString("Play/stop sound"));
        QVERIFY(!test::control<QProgressBar>(*panel, "pbLevel")->isHidden());
    }

    void twoRecordersOfferAChoice()
    {
        addRecording(*project, *folder, "H1", 0, 10);
        // Both recorders overlap the selection (0 to 10 s and 4 to 14 s), so the click builds a
        // menu instead of playing.
        addRecording(*project, *folder, "Hydrophone 2", 4, 10);
        test::control<QPushButton>(*panel, "btPlay")->click();
        QCOMPARE(player->starts, 0);
        const QList<QAction*> items = test::control<QMenu>(*panel, "puPhoneSelect")->actions();
        QCOMPARE(items.size(), qsizetype(2));
        QCOMPARE(items[0]->text(), QString("H1"));
        QCOMPARE(items[1]->text(), QString("Hydrophone 2"));
        // Each menu item carries a pointer to its hydrophone in the project, here the second one.
        QCOMPARE(qobject_cast<TMenuItem*>(items[1])->phone(), &(*project)[1]);

        items[1]->trigger();
        QCOMPARE(player->starts, 1);
        QCOMPARE(player->hydrophoneId, std::string("Hydrophone 2"));
        // The second recorder starts at 4 s: the window covers 4 ... 5 s.
        QCOMPARE(player->samples.size(), std::size_t(playbackFs));
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->text(), stopGlyph);

        // A second click lists the recorders afresh, not twice.
        test::control<QPushButton>(*panel, "btPlay")->click();
        // The first click stopped the stream; this one builds the menu again, which must still
        // hold two items.
        test::control<QPushButton>(*panel, "btPlay")->click();
        QCOMPARE(test::control<QMenu>(*panel, "puPhoneSelect")->actions().size(), qsizetype(2));
    }

    void progressIsThrottledTo300ms()
    {
        addRecording(*project, *folder, "H1", 0, 10);
        QSignalSpy heads(panel.get(), &TPlaybackPanel::playHeadMoved);
        test::control<QPushButton>(*panel, "btPlay")->click();
        // Buffers 100 ms apart: the UI hears of every third.
        onAudioThread([this] {
            for (int i = 1; i <= 10; ++i) {
                // Updates arrive at 100, 200 and so on up to 1000 ms. One passes only when at
                // least 300 ms have gone since the last one that passed, counting from 0: 300, 600
                // and 900 pass, and 1000 is only 100 ms after 900.
                now.store(i * 100);
                player->progress(test::T0(i), -20);
            }
        });
        QCOMPARE(heads.size(), qsizetype(3));
        QCOMPARE(heads[0][0].toDouble(), test::T0(3));
        QCOMPARE(heads[1][0].toDouble(), test::T0(6));
        QCOMPARE(heads[2][0].toDouble(), test::T0(9));
    }

    void levelBarShowsMinus40To0dB_data()
    {
        QTest::addColumn<double>("levelDb");
        QTest::addColumn<int>("percent");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The bar maps -40 to 0 dB linearly onto 0 to 100 percent, so -20 gives 50 and -10 gives
        // 75; NaN and values outside the range are clamped.
        QTest::newRow("silence") << nan << 0;
        QTest::newRow("-40 dB") << -40.0 << 0;
        QTest::newRow("-20 dB") << -20.0 << 50;
        QTest::newRow("-10 dB") << -10.0 << 75;
        QTest::newRow("0 dB") << 0.0 << 100;
        QTest::newRow("below the bar") << -55.0 << 0;
        QTest::newRow("above the bar") << 6.0 << 100;
    }
    void levelBarShowsMinus40To0dB()
    {
        QFETCH(double, levelDb);
        QFETCH(int, percent);
        addRecording(*project, *folder, "H1", 0, 10);
        test::control<QPushButton>(*panel, "btPlay")->click();
        // A value the bar ignores would leave the previous one standing.
        onAudioThread([&] {
            // 1000 and 2000 ms are more than 300 ms apart, so neither update is throttled away.
            now.store(1000);
            // Primes the bar with the opposite end (0 percent when 50 or more is expected,
            // otherwise 100), so the second value has to move it.
            player->progress(test::T0(3), percent >= 50 ? -40.0 : 0.0);
        });
        onAudioThread([&] {
            now.store(2000);
            player->progress(test::T0(4), levelDb);
        });
        // Comparing a fraction of the maximum keeps the check independent of the bar's range.
        QCOMPARE(double(test::control<QProgressBar>(*panel, "pbLevel")->value()) /
                     test::control<QProgressBar>(*panel, "pbLevel")->maximum(),
                 percent / 100.0);
    }

    void streamEndFromAnotherThreadReturnsToIdle()
    {
        addRecording(*project, *folder, "H1", 0, 10);
        QSignalSpy heads(panel.get(), &TPlaybackPanel::playHeadMoved);
        test::control<QPushButton>(*panel, "btPlay")->click();
        onAudioThread([this] {
            // At 400 ms the first update passes the throttle; the end of the stream then adds a
            // NaN play head, making two in all.
            now.store(400);
            player->progress(test::T0(3), -20);
            player->finish();
        });
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->text(), playGlyph);
        QVERIFY(test::control<QProgressBar>(*panel, "pbLevel")->isHidden());
        QCOMPARE(heads.size(), qsizetype(2));
        QVERIFY(std::isnan(heads.last()[0].toDouble()));
        // When the stream ends by itself, the panel does not call stop on the player.
        QCOMPARE(player->stops, 0);
    }

    void playButtonStopsWhilePlaying()
    {
        addRecording(*project, *folder, "H1", 0, 10);
        QSignalSpy heads(panel.get(), &TPlaybackPanel::playHeadMoved);
        test::control<QPushButton>(*panel, "btPlay")->click();
        test::control<QPushButton>(*panel, "btPlay")->click();
        QCOMPARE(player->stops, 1);
        QCOMPARE(player->starts, 1);
        QCoreApplication::processEvents();
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->text(), playGlyph);
        QVERIFY(test::control<QProgressBar>(*panel, "pbLevel")->isHidden());
        // Stopping yields a single play head, NaN, once queued events have been processed.
        QCOMPARE(heads.size(), qsizetype(1));
        QVERIFY(std::isnan(heads.last()[0].toDouble()));

        // Stop and play again before the stop's update is delivered: the
        // end queued for the first stream does not reset the second.
        test::control<QPushButton>(*panel, "btPlay")->click();
        test::control<QPushButton>(*panel, "btPlay")->click();
        test::control<QPushButton>(*panel, "btPlay")->click();
        // Play, stop and play again, without events processed in between: three starts in all.
        QCOMPARE(player->starts, 3);
        QCoreApplication::processEvents();
        // The end queued for the stopped stream arrives after the third start and must leave the
        // panel playing.
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->text(), stopGlyph);
        QVERIFY(!test::control<QProgressBar>(*panel, "pbLevel")->isHidden());
    }

    void failuresAreTold_data()
    {
        QTest::addColumn<bool>("withWav");
        QTest::addColumn<std::size_t>("budget");
        QTest::addColumn<QString>("startError");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("recording missing")
            << false << defaultSampleWindowBudgetBytes << QString() << QStringList{"Unable to play sound, no .wav files were located."};
        QTest::newRow("over the sample budget")
            << true << std::size_t(50000) << QString() << QStringList{budgetMessage};
        QTest::newRow("stream does not start")
            << true << defaultSampleWindowBudgetBytes << QString("Device unavailable (Code:-9985)")
            << QStringList{"Unable to play sound. Device unavailable (Code:-9985)"};
    }
    void failuresAreTold()
    {
        QFETCH(bool, withWav);
        QFETCH(std::size_t, budget);
        QFETCH(QString, startError);
        QFETCH(QStringList, messages);
        addRecording(*project, *folder, "H1", 0, 10, withWav);
        makePanel(budget);
        player->startError = startError.toStdString();
        // Only the budget's own message, which the samples' reader shows.
        if (messages == QStringList{budgetMessage})
            messages = QStringList{QString::fromStdString(sampleWindowBudgetMessage(3.0 * playbackFs, 2, budget))};
        // Ensures the expected message is not empty, so the comparison below means something.
        QVERIFY(!messages.first().isEmpty());
        test::control<QPushButton>(*panel, "btPlay")->click();
        QCOMPARE(playbackShown(*box), messages);
        QVERIFY(!player->isPlaying());
        QCOMPARE(test::control<QPushButton>(*panel, "btPlay")->text(), playGlyph);
        QVERIFY(test::control<QProgressBar>(*panel, "pbLevel")->isHidden());
    }

    void invalidPlayerDisablesThePlayButton()
    {
        addRecording(*project, *folder, "H1", 0, 10);
        // An invalid player disables play at the click, and the button stays disabled when a new
        // selection is set.
        player->valid = false;
        test::control<QPushButton>(*panel, "btPlay")->click();
        QVERIFY(!test::control<QPushButton>(*panel, "btPlay")->isEnabled());
        QCOMPARE(player->starts, 0);
        panel->setSelection(TTimeRange(test::T0(1), test::T0(2)));
        QVERIFY(!test::control<QPushButton>(*panel, "btPlay")->isEnabled());
    }

    void loopButtonTogglesThePlayersLooping()
    {
        QCOMPARE(test::control<QPushButton>(*panel, "btLoop")->text(), QString::fromUtf8("\u21E5"));
        // Each click flips the player's looping and the button's text along with it.
        test::control<QPushButton>(*panel, "btLoop")->click();
        QVERIFY(player->looping());
        QCOMPARE(test::control<QPushButton>(*panel, "btLoop")->text(), QString::fromUtf8("\u21BB"));
        QCOMPARE(test::control<QPushButton>(*panel, "btLoop")->toolTip(), QString("Play-once/Loop"));
        test::control<QPushButton>(*panel, "btLoop")->click();
        QVERIFY(!player->looping());
        QCOMPARE(test::control<QPushButton>(*panel, "btLoop")->text(), QString::fromUtf8("\u21E5"));
        // A new panel shows the player's looping as it is.
        player->setLooping(true);
        // Built without a clock argument; at construction it reads the looping already set on the
        // player.
        TPlaybackPanel other(nullptr, player.get(), *box, defaultSampleWindowBudgetBytes);
        QCOMPARE(test::control<QPushButton>(other, "btLoop")->text(), QString::fromUtf8("\u21BB"));
    }

    void destructionWhilePlayingStopsFirst()
    {
        addRecording(*project, *folder, "H1", 0, 10);
        test::control<QPushButton>(*panel, "btPlay")->click();
        QVERIFY(player->isPlaying());
        // An update queued from the audio thread is still pending.
        std::thread([this] {
            now.store(500);
            player->progress(test::T0(3), -20);
        }).join();
        panel.reset();
        // Destroying a playing panel stops the player once and leaves the player with no events
        // registered.
        QCOMPARE(player->stops, 1);
        QVERIFY(!player->hasEvents());
        QCoreApplication::processEvents();
        // Events after the panel has gone reach nobody.
        player->playing.store(true);
        onAudioThread([this] {
            player->progress(test::T0(4), -20);
            player->finish();
        });
    }

    void realPlayerPlaysOrSaysWhy()
    {
        addRecording(*project, *folder, "H1", 0, 10);
        TEventLog log;
        TMyAudio audio(log);
        {
            TMyAudioPlayer real(audio);
            TPlaybackPanel own(nullptr, &real, *box, defaultSampleWindowBudgetBytes);
            own.setProject(project.get());
            own.setSelection(TTimeRange(test::T0(2), test::T0(5)));
            test::control<QPushButton>(own, "btPlay")->click();
            // Whether a stream starts depends on the machine: either the full 3 s window goes to
            // the device, or one message gives the reason after the fixed prefix.
            if (audio.isPlaying()) {
                QCOMPARE(audio.samples.size(), std::size_t(3 * playbackFs));
                QCOMPARE(test::control<QPushButton>(own, "btPlay")->text(), stopGlyph);
            } else {
                QCOMPARE(box->messages.size(), std::size_t(1));
                QVERIFY(box->messages[0].starts_with("Unable to play sound. "));
                QVERIFY(box->messages[0].size() > std::string("Unable to play sound. ").size());
            }
        }
        // Once the panel and player are gone, playback has stopped and both callbacks on the audio
        // object are cleared.
        QVERIFY(!audio.isPlaying());
        QVERIFY(!audio.onStreamProgress);
        QVERIFY(!audio.onFinished);
    }

    void screenshot()
    {
        // Images are saved only when this variable names a folder; the level check still runs
        // without it.
        const QString dir = qEnvironmentVariable("SONIVEL_SCREENSHOT_DIR");
        addRecording(*project, *folder, "H1", 0, 10);
        panel->show();
        panel->resize(panel->sizeHint());
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(panel->grab().save(dir + "/playback_panel_idle.png"));
        }
        test::control<QPushButton>(*panel, "btLoop")->click();
        test::control<QPushButton>(*panel, "btPlay")->click();
        onAudioThread([this] {
            now.store(400);
            player->progress(test::T0(3), -12);
        });
        // -12 dB on the -40 to 0 dB bar gives (40 - 12) / 40, which is 70 percent.
        QCOMPARE(test::control<QProgressBar>(*panel, "pbLevel")->value(), 70);
        if (!dir.isEmpty())
            QVERIFY(panel->grab().save(dir + "/playback_panel_playing.png"));
    }

private:
    std::unique_ptr<test::TempDir> folder;
    std::unique_ptr<test::RecordingMessageBox> box;
    std::unique_ptr<THydrophones> project;
    std::unique_ptr<test::FakeAudioPlayer> player;
    // Written by the simulated audio thread and read through the panel's clock, so it must be
    // atomic.
    std::atomic<std::int64_t> now{0};
    // Declared last, so it is destroyed before the player, box and project it points to.
    std::unique_ptr<TPlaybackPanel> panel;
};

// Creates the application and runs each private slot, with init before it and cleanup after it.
QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
