#include "ui/main/QtServices.h"

#include "ui/kit/Forms.h"
#include "ui/kit/QtDateTime.h"
#include "ui/main/SplashForm.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace snv {

namespace {

template <typename F>
auto onUiThread(F&& f)
{
    using Result = decltype(f());
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return f();
    Result result{};
    QMetaObject::invokeMethod(app, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

QWidget* TQtMessageBox::dialogParent() const
{
    // A message during start-up: the splash stays on top of every other
    // window and would hide the box.
    if (TSplashForm* splash = forms_.SplashForm; splash && splash->isVisible())
        splash->hide();
    return QApplication::activeWindow();
}

QString messageBoxTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Sonivel") : name;
}

void TQtMessageBox::showMessage(const std::string& text)
{
    onUiThread([&] {
        QMessageBox::information(dialogParent(), messageBoxTitle(), qstr(text));
        return 0;
    });
}

void TQtMessageBox::showError(const std::string& text)
{
    onUiThread([&] {
        QMessageBox::critical(dialogParent(), messageBoxTitle(), qstr(text));
        return 0;
    });
}

bool TQtMessageBox::askYesNo(const std::string& text)
{
    return onUiThread([&] {
        return QMessageBox::question(dialogParent(), messageBoxTitle(), qstr(text),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
}

void TQtClipboard::setText(const std::string& text)
{
    onUiThread([&] {
        if (QClipboard* board = QGuiApplication::clipboard())
            board->setText(qstr(text));
        return 0;
    });
}

} // namespace snv
