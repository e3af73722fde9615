// Start-up on an account without a desktop folder whose Logs folder cannot
// be made: the message about the Logs folder shows in a real message box,
// the program goes on to its main window, and the missing desktop folder
// is taken quietly.

#include "AppTestServices.h"
#include "support/TempDir.h"

#include "core/EventLog.h"
#include "core/Settings.h"
#include "ui/kit/Forms.h"
#include "ui/main/MainForm.h"
#include "ui/main/Program.h"
#include "ui/main/QtServices.h"
#include "ui/main/SplashForm.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace snv;
namespace fs = std::filesystem;

namespace {

test::TempDir* messageHome = nullptr;

fs::path messageDataHome()
{
    return messageHome->path() / "data";
}

} // namespace

class TestStartupMessage : public QObject {
    Q_OBJECT

private slots:
    void aStartUpMessageNeitherEndsTheProgramNorHidesBehindTheSplash()
    {
        test::AppTestServices services;
        TQtServices qtServices(services.forms); // real message boxes
        TAppServices appServices{services.log, services.clipboard, services.audio, qtServices.messages(),
                                 services.dialogs, services.forms};
        QStringList boxTexts;
        bool splashVisibleUnderABox = false;
        bool quitOnClosingTheBox = false;
        bool mainWindowShown = false;

        QTimer watcher;
        watcher.setInterval(20);
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxTexts << box->text();
                if (services.forms.SplashForm && services.forms.SplashForm->isVisible())
                    splashVisibleUnderABox = true;
                // Closing the box must not count as closing the last window.
                if (QApplication::quitOnLastWindowClosed())
                    quitOnClosingTheBox = true;
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            if (!mainWindowShown && services.forms.MainForm && services.forms.MainForm->isVisible()) {
                mainWindowShown = true;
                // Long enough for a quit posted by the box's closing to arrive first.
                QTimer::singleShot(200, [] { QCoreApplication::exit(42); });
            }
        });
        watcher.start();

        TProgram program(appServices);
        const int code = program.run();
        watcher.stop();

        QCOMPARE(code, 42); // ended by the test, not by answering the box
        QVERIFY(mainWindowShown);
        QCOMPARE(boxTexts.size(), 1);
        QVERIFY2(boxTexts[0].startsWith("Logs directory create at "), qPrintable(boxTexts[0]));
        QVERIFY(!splashVisibleUnderABox);
        QVERIFY(!quitOnClosingTheBox);
        QCOMPARE(services.forms.SplashForm, nullptr);
        // The main window is up: closing it ends the program again.
        QVERIFY(QApplication::quitOnLastWindowClosed());

        // No desktop folder: the home folder serves, without a message.
        QCOMPARE(services.forms.MainForm->settings().fileLocations.userDesktop, messageHome->path().string());
        bool logged = false;
        for (const std::string& line : services.log.lines())
            logged = logged || line.find("the home folder " + messageHome->path().string() + " serves instead") !=
                                   std::string::npos;
        QVERIFY(logged);
    }
};

int main(int argc, char* argv[])
{
    test::TempDir temporaryHome;
    messageHome = &temporaryHome;
    // The Logs folder cannot be made: a file holds its name.
    const fs::path sonivel = messageDataHome() / "Tarnwick Varezured" / "Sonivel";
    fs::create_directories(sonivel);
    std::ofstream(sonivel / "Logs") << "not a folder";
    setenv("HOME", temporaryHome.path().c_str(), 1);
    setenv("XDG_DATA_HOME", messageDataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temporaryHome.path() / "config").c_str(), 1);
    QApplication app(argc, argv);
    TestStartupMessage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupmessage.moc"
