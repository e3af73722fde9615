#pragma once

// Pictures of windows for a person to look at: saved into the folder named by
// SONIVEL_SCREENSHOT_DIR, and not at all without it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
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

// The screenshot folder, or a temporary one when none is set, so that a
// test can always write its images and check them.
inline QString screenshotFolderOrTemporary()
{
    static QTemporaryDir fallback;
    QString folder = qEnvironmentVariable("SONIVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = fallback.path();
    QDir().mkpath(folder);
    return folder;
}

// True when the picture of widget is written now, is not empty and reads
// back as an image.
inline bool screenshotWritten(QWidget& widget, const QString& name)
{
    const QString file = screenshotFolderOrTemporary() + "/" + name;
    QFile::remove(file);
    return widget.grab().save(file) && QFileInfo(file).size() > 0 && !QImage(file).isNull();
}

} // namespace snv::test
