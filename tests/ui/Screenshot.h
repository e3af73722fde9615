#pragma once

// Pictures of windows for a person to look at: saved into the folder named by
// SONIVEL_SCREENSHOT_DIR, and not at all without it.

#include <QDir>
#include <QString>
#include <QWidget>
#include <QtTest>

namespace snv::test {

// The screenshot folder, made when missing; empty when none is set.
inline QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("SONIVEL_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

inline void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = screenshotFolder();
    if (!folder.isEmpty())
        QVERIFY(widget.grab().save(folder + "/" + name));
}

} // namespace snv::test
