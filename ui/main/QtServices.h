#pragma once

#include "core/Clipboard.h"
#include "core/MessageBox.h"
#include "ui/kit/UserDialogs.h"

#include <QString>

#include <string>

namespace snv {

struct TForms;

// Message boxes through QMessageBox: messages with the information icon,
// errors with the error icon, questions with Yes and No.  Called from
// another thread, the box is shown on the UI thread and the caller waits
// for it.  A box shown while the splash window of forms is visible hides it
// first: the splash stays on top of every other window.
class TQtMessageBox final : public IMessageBox {
public:
    explicit TQtMessageBox(const TForms& forms) : forms_(forms) {}
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& text) override;

private:
    QWidget* dialogParent() const;

    const TForms& forms_;
};

class TQtClipboard final : public IClipboard {
public:
    void setText(const std::string& text) override;
};

// The program's Qt services: message boxes, the clipboard and the modal
// questions.  Made before the application object, but used only while it
// exists; forms must outlive them.
class TQtServices {
public:
    explicit TQtServices(const TForms& forms) : messageBox_(forms) {}
    TQtServices(const TQtServices&) = delete;
    TQtServices& operator=(const TQtServices&) = delete;

    IMessageBox& messages() { return messageBox_; }
    IClipboard& clipboard() { return clipboard_; }
    IUserDialogs& dialogs() { return dialogs_; }

private:
    TQtMessageBox messageBox_;
    TQtClipboard clipboard_;
    TQtUserDialogs dialogs_;
};

// The title of the program's message boxes.
QString messageBoxTitle();

} // namespace snv
