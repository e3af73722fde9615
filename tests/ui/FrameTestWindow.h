#pragma once

#include "AppTestServices.h"
#include "Controls.h"
#include "FakeUserDialogs.h"
#include "WindowDelegate.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "core/Settings.h"
#include "ui/main/MainFrame.h"
#include "ui/main/ProcessingPanel.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>

namespace snv::test {

// A project frame in a window of its own, over fresh settings, an empty data
// folder, and the fakes that take its messages (through the services it is
// handed) and dialogs.  A Qt Test class
// derives from it beside QObject: prepareFolders() then createFrame() and
// showFrame() in init(), dropFrame() in cleanup().
class FrameTestWindow {
protected:
    // Start-up settings, and a data folder whose weightings folder is not
    // made yet.
    void prepareFolders()
    {
        programSettings = TProgramSettings{};
        folder = std::make_unique<TempDir>();
        programSettings.fileLocations.SonivelDataPath = folder->path().string();
        programSettings.fileLocations.WeightingsPath = (folder->path() / "Weightings").string();
    }

    void createFrame(int width = 1200, int height = 800)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        delegate = std::make_unique<WindowDelegate>(*window);
        if (!services)
            services = std::make_unique<AppTestServices>();
        services->clearMessages();
        dialogs = &services->freshDialogs();
        messages = &services->messages;
        frame = new TMainFrame(window.get(), delegate.get(), services->services, programSettings);
        frame->setGeometry(0, 0, width, height);
    }

    // Shows the window and lets the frame lay itself out; false when the
    // window never came up.
    [[nodiscard]] bool showFrame()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        frame->FrameShow();
        return true;
    }

    // The texts the processing panel shows while command runs, seen each
    // time the window's messages are let through.
    std::set<QString> stepTextsWhile(const std::function<void()>& command)
    {
        std::set<QString> seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (frame->processing().isVisible())
                seen.insert(test::control<QLabel>(frame->processing(), "lbProcessing")->text());
        });
        watch.start(0);
        command();
        watch.stop();
        return seen;
    }

    void dropFrame()
    {
        window.reset();
        frame = nullptr;
        delegate.reset();
        dialogs = nullptr;
        messages = nullptr;
        folder.reset();
        programSettings = TProgramSettings{};
    }

    std::unique_ptr<AppTestServices> services; // kept from test to test, as the program's
    // The program's settings as the main window owns them; they outlive the frame.
    TProgramSettings programSettings;
    std::unique_ptr<TempDir> folder;
    RecordingMessageBox* messages = nullptr; // the services' message boxes
    FakeUserDialogs* dialogs = nullptr;       // the services' dialogs
    std::unique_ptr<QWidget> window;
    std::unique_ptr<WindowDelegate> delegate;
    TMainFrame* frame = nullptr; // owned by window
};

} // namespace snv::test
