// The program's services for the engine: locale, file filters, progress,
// date conversions, texts, and the path of an error no command handled.

#include "Screenshot.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "core/DateTime.h"
#include "core/EventLog.h"
#include "ui/main/MainForm.h"
#include "ui/main/NotesText.h"
#include "ui/kit/ProgressBarProgress.h"
#include "ui/main/QtServices.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace snv;

namespace {

// Declared noreturn so the noexcept lambda in the child process can call it; the exception it
// throws then cannot leave that lambda and ends in std::terminate.
[[noreturn]] void throwFatal() { throw std::runtime_error("fatal boom"); }

// Throws from inside event dispatch so that an exception escapes a Qt event handler, as a failing
// command would; every other event type goes on to QObject's own handling.
class ThrowingObject final : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("the disk is full");
        return QObject::event(e);
    }
};

} // namespace

class TestServices : public QObject {
    Q_OBJECT

private slots:
    void formatSettingsFromLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QChar>("dateSeparator");
        QTest::addColumn<QString>("datePattern");
        QTest::addColumn<QChar>("timeSeparator");
        QTest::addColumn<QString>("timePattern");
        // Qt's formats: C "d MMM yyyy" / "HH:mm:ss t"; en_US "M/d/yy" / "h:mm:ss AP t";
        // de_DE "dd.MM.yy"; fi_FI "d.M.yyyy" / "H.mm.ss t"; ja_JP "yyyy/MM/dd" / "H時mm分ss秒 t".
        QTest::newRow("C: month names give the invariant date")
            << "C" << QChar('.') << QChar('/') << "yyyy/mm/dd" << QChar(':') << "hh:nn:ss";
        QTest::newRow("en_US") << "en_US" << QChar('.') << QChar('/') << "mm/dd/yyyy" << QChar(':') << "hh:nn:ss";
        QTest::newRow("de_DE") << "de_DE" << QChar(',') << QChar('.') << "dd/mm/yyyy" << QChar(':') << "hh:nn:ss";
        QTest::newRow("en_GB") << "en_GB" << QChar('.') << QChar('/') << "dd/mm/yyyy" << QChar(':') << "hh:nn:ss";
        QTest::newRow("fi_FI") << "fi_FI" << QChar(',') << QChar('.') << "dd/mm/yyyy" << QChar('.') << "hh:nn:ss";
        QTest::newRow("ja_JP") << "ja_JP" << QChar('.') << QChar('/') << "yyyy/mm/dd" << QChar(':') << "hh:nn:ss";
    }
    // The decimal and both separators come back as single chars, so they are wrapped in QChar
    // before comparing with the table.
    void formatSettingsFromLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QChar, decimal);
        QFETCH(QChar, dateSeparator);
        QFETCH(QString, datePattern);
        QFETCH(QChar, timeSeparator);
        QFETCH(QString, timePattern);
        const TFormatSettings s = formatSettingsFromLocale(QLocale(locale));
        QCOMPARE(QChar(s.decimalSeparator), decimal);
        QCOMPARE(QChar(s.dateSeparator), dateSeparator);
        QCOMPARE(QString::fromStdString(s.shortDatePattern), datePattern);
        QCOMPARE(QChar(s.timeSeparator), timeSeparator);
        QCOMPARE(QString::fromStdString(s.longTimePattern), timePattern);
    }

    void qtDisplayFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QChar>("dateSeparator");
        QTest::addColumn<QChar>("timeSeparator");
        QTest::addColumn<QString>("qtFormat");
        // The '/' in the pattern becomes the chosen date separator '.', and the month "mm" becomes
        // Qt's "MM", so the result is "dd.MM.yyyy".
        QTest::newRow("date") << "dd/mm/yyyy" << QChar('.') << QChar(':') << "dd.MM.yyyy";
        // "hh" becomes Qt's 24-hour "HH" and "nn" becomes "mm". The ':' becomes the time separator
        // '.', while the unused date separator '/' does not appear.
        QTest::newRow("time") << "hh:nn:ss" << QChar('/') << QChar('.') << "HH.mm.ss";
        // A letter with no meaning in the pattern is quoted for Qt, so QDateTime prints it as it
        // stands.
        QTest::newRow("a letter as literal") << "hh:nn T" << QChar('/') << QChar(':') << "HH:mm 'T'";
    }
    void qtDisplayFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QChar, dateSeparator);
        QFETCH(QChar, timeSeparator);
        QFETCH(QString, qtFormat);
        TFormatSettings format;
        format.dateSeparator = static_cast<char>(dateSeparator.unicode());
        format.timeSeparator = static_cast<char>(timeSeparator.unicode());
        QCOMPARE(toQtDateTimeFormat(pattern.toStdString(), format), qtFormat);
        // The format reads back what the program's own formatting writes.
        const TDateTime t = encodeDateTime({2019, 3, 12, 22, 15, 30, 0});
        QCOMPARE(QDateTime(toQDate(t), toQTime(t)).toString(qtFormat),
                 QString::fromStdString(formatDateTime(pattern.toStdString(), t, format)));
    }

    void dateConversions_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("days");
        // The day count starts at 1899-12-30. 1900-01-01 is two days later, and noon adds half a
        // day, giving 2.5. In the next row, 06:00 adds 0.25.
        QTest::newRow("day zero") << QDate(1899, 12, 30) << QTime(0, 0) << 0.0;
        QTest::newRow("noon of 1900-01-01") << QDate(1900, 1, 1) << QTime(12, 0) << 2.5;
        QTest::newRow("2019-03-12 06:00") << QDate(2019, 3, 12) << QTime(6, 0) << 43536.25;
    }
    void dateConversions()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(double, days);
        QCOMPARE(toDateTime(date, time), days);
        QCOMPARE(toQDate(days), date);
        QCOMPARE(toQTime(days), time);
        // An invalid QDate has no day count, so the conversion gives NaN instead of a number.
        QVERIFY(std::isnan(toDateTime(QDate(), time)));
    }

    void fileFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qtFilter");
        // The filter alternates description and patterns, separated by '|'. Semicolons between
        // patterns become spaces, each pair becomes "description (patterns)" joined by ";;", and
        // "*.*" becomes "*".
        QTest::newRow("process") << "Wav files|*.wav|Mpeg 3 files|*.mp3;*.mpeg3|All files|*.*"
                                 << "Wav files (*.wav);;Mpeg 3 files (*.mp3 *.mpeg3);;All files (*)";
        QTest::newRow("one kind") << "lvx files|*.lvx" << "lvx files (*.lvx)";
        // The trailing "odd" has no patterns after it, so it yields no entry at all rather than an
        // empty one.
        QTest::newRow("a description without patterns is dropped") << "cal files|*.cal|odd" << "cal files (*.cal)";
        QTest::newRow("empty") << "" << "";
    }
    void fileFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qtFilter);
        QCOMPARE(qtFileFilter(filter.toStdString()), qtFilter);
    }

    void progressOnABar()
    {
        QProgressBar bar;
        QLabel label;
        TProgressBarProgress progress(&bar, &label);
        // Position 1 of a maximum of 3 shows as 3333 on the bar, a third of its scale with the
        // fraction dropped.
        progress.setMaximum(3);
        progress.setPosition(1);
        QCOMPARE(bar.value(), 3333);
        progress.setPosition(3);
        QCOMPARE(bar.value(), bar.maximum());
        // The value is capped at the bar's maximum rather than running past it.
        progress.setPosition(7); // beyond the maximum: full
        QCOMPARE(bar.value(), bar.maximum());
        // A maximum of zero empties the bar instead of dividing by zero.
        progress.setMaximum(0);
        QCOMPARE(bar.value(), 0);
        progress.setStepText("12.5% in 3 s");
        QCOMPARE(label.text(), QString("12.5% in 3 s"));

        // processMessages lets queued work run.
        bool ran = false;
        // A queued call runs only when the event loop gets a turn, so `ran` turning true shows
        // that processMessages delivered pending events.
        QMetaObject::invokeMethod(&bar, [&ran] { ran = true; }, Qt::QueuedConnection);
        progress.processMessages();
        QVERIFY(ran);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("caption");
        // The caption keeps at most three parts of the version, so the trailing ".0" goes. Shorter
        // or unreadable versions pass unchanged, and every caption ends with a space.
        QTest::newRow("four parts") << "1.4.2.0" << "Sonivel [Ver 1.4.2] ";
        QTest::newRow("two parts") << "2.0" << "Sonivel [Ver 2.0] ";
        QTest::newRow("unknown") << "?" << "Sonivel [Ver ?] ";
    }
    void texts()
    {
        QFETCH(QString, version);
        QFETCH(QString, caption);
        QCOMPARE(QString::fromStdString(mainFormCaption(version.toStdString())), caption);
    }

    void notesSections()
    {
        // Section 2 opens with its own heading and stops before the next section, which the
        // absence of "Weightings:" confirms.
        const std::string two = notesText(2);
        QVERIFY(two.starts_with("Percentile levels:\r\n"));
        QVERIFY(two.ends_with("class 2 or better for sampling frequencies 48kHz, 72kHz, and 96kHz."));
        QVERIFY(two.find("Weightings:") == std::string::npos);
        QVERIFY(notesText(1).ends_with("within each band."));
        QCOMPARE(notesLines().size(), std::size_t(16));
    }

    void userFolderPaths()
    {
        // Each folder is the one above it plus a name and a trailing slash, so file names can be
        // appended directly.
        const TUserFolders folders = userFolders("/home/u/.local/share");
        QCOMPARE(folders.vendor, std::string("/home/u/.local/share/Tarnwick Varezured/"));
        QCOMPARE(folders.sonivel, std::string("/home/u/.local/share/Tarnwick Varezured/Sonivel/"));
        QCOMPARE(folders.logs, std::string("/home/u/.local/share/Tarnwick Varezured/Sonivel/Logs/"));
    }

    // The program's message boxes: a notice with the information icon, an
    // error with the error icon, a question with Yes and No; each titled
    // with the program's name.
    void messageBoxIcons()
    {
        // A default TForms has no splash screen for the message box to hide before showing.
        const TForms forms; // no splash to hide
        TQtMessageBox box(forms);
        QList<QMessageBox::Icon> icons;
        QStringList texts;
        QStringList titles;
        // Each show call blocks in its own modal loop, so a timer polls every 10 ms for the active
        // message box. It records the box, saves a screenshot and presses Escape to close it,
        // letting the next call run.
        QTimer watcher;
        watcher.setInterval(10);
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            icons << shown->icon();
            texts << shown->text();
            titles << shown->windowTitle();
            // Indexed by the QMessageBox::Icon value: NoIcon 0, Information 1, Warning 2, Critical
            // 3, Question 4.
            const char* names[] = {"message_box_none.png", "message_box_notice.png", "message_box_warning.png",
                                   "message_box_error.png", "message_box_question.png"};
            test::saveScreenshot(*shown, names[shown->icon()]);
            // On the Yes/No question, Escape answers No, which is why askYesNo returns false
            // below.
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        watcher.start();
        box.showMessage("Calibration file written");
        box.showError("Unable to read LVX file /data/H1.lvx");
        QVERIFY(!box.askYesNo("Close tab?"));
        watcher.stop();
        QCOMPARE(icons, (QList<QMessageBox::Icon>{QMessageBox::Information, QMessageBox::Critical,
                                                   QMessageBox::Question}));
        QCOMPARE(texts, (QStringList{"Calibration file written", "Unable to read LVX file /data/H1.lvx",
                                     "Close tab?"}));
        // All three boxes carry the same title, so the expected list is three copies of
        // messageBoxTitle().
        QCOMPARE(titles, QStringList(3, messageBoxTitle()));
    }

    // An error that escapes an event handler is logged and shown; the program
    // goes on.  (Sent as a plain event: unwinding through Qt's own handlers
    // of input events skips their clean-up.)
    void unhandledErrorIsReported()
    {
        // Records what would be shown instead of opening a dialog, so the test needs no modal
        // loop.
        test::RecordingMessageBox box;
        TEventLog log;
        // The error log takes effect while this object lives and routes escaped exceptions to both
        // the event log and the box.
        TUnhandledErrorLog unhandled(log, box);
        ThrowingObject target;
        QEvent event(QEvent::User);
        // The exception does not propagate out of sendEvent; the event is reported as unhandled.
        QVERIFY(!QCoreApplication::sendEvent(&target, &event));
        QCOMPARE(box.messages, std::vector<std::string>{"the disk is full"});
        // The escaped error was shown as an error, not as a plain notice.
        QCOMPARE(box.errors, box.messages);
        const std::vector<std::string> lines = log.lines();
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.ends_with("ERROR: the disk is full"); }));

        // guarded runs a callable and sends anything it throws down the same path as an error
        // escaping an event.
        guarded([] { throw std::logic_error("from a slot"); });
        QCOMPARE(box.messages.back(), std::string("from a slot"));
        // A second throw from the same target is reported again, giving three messages, so the
        // handler stays in place after its first use.
        QCoreApplication::sendEvent(&target, &event);
        QCOMPARE(box.messages.size(), std::size_t(3));
    }

    // Without a log for them, such errors go to standard error alone: nothing
    // is shown and the program goes on.
    void unhandledErrorWithoutALogGoesOn()
    {
        test::RecordingMessageBox box;
        // No TUnhandledErrorLog exists here, so nothing reaches the box and the throw does not end
        // the test.
        guarded([] { throw std::logic_error("nowhere to log"); });
        QVERIFY(box.messages.empty());
    }

    // An exception that ends the program through std::terminate goes to the
    // log, its file and standard error ("ERROR: ", "STACK TRACE: ") before
    // the abort.  Run in a child process, which the abort ends.
    void terminateLogsErrorAndStackBeforeAborting()
    {
        // Holds the log files written by the child, and is read by the parent after the child
        // dies.
        test::TempDir logs;
        // The pipe carries the child's standard error to the parent so the test can check what was
        // written before the abort.
        int pipeEnds[2];
        QVERIFY(::pipe(pipeEnds) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // Child: standard error now goes into the pipe, and the read end it never uses is closed.
        if (child == 0) {
            ::dup2(pipeEnds[1], STDERR_FILENO);
            ::close(pipeEnds[0]);
            TEventLog log;
            log.setupLogFiles(logs.path());
            TStderrMessageBox messages;
            TUnhandledErrorLog unhandled(log, messages);
            // An exception leaving a noexcept function calls std::terminate, which is the path
            // under test.
            auto escape = []() noexcept { throwFatal(); };
            escape();
            // Reached only if terminate returns, and exiting with 0 then fails the SIGABRT check
            // below.
            std::_Exit(0);
        }
        ::close(pipeEnds[1]);
        std::string written;
        char buffer[4096];
        // Reads until end of file or an error; a read of zero or less ends the loop.
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            written.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeEnds[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The child must have died from SIGABRT, not exited normally.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
        // [\s\S]* spans line breaks, so the stack trace only has to follow the error line
        // somewhere later in the output.
        QVERIFY2(std::regex_search(written, std::regex("ERROR: fatal boom[\\s\\S]*STACK TRACE: ")), written.c_str());

        std::string logged;
        // The log file's name is not fixed by the test, so every file in the folder is read and
        // searched together.
        for (const auto& entry : std::filesystem::directory_iterator(logs.path()))
            logged += test::readBytes(entry.path().string());
        QVERIFY2(logged.find("ERROR: fatal boom") != std::string::npos, logged.c_str());
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before any widget or message box in the tests is created.
    TSonivelApplication app(argc, argv);
    TestServices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_services.moc"
