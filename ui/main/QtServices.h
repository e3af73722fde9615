#pragma once

#include "core/Clipboard.h"
#include "core/MessageBox.h"

#include <QString>

#include <string>

namespace snv {

// Message boxes through QMessageBox: messages with the information icon,
// errors with the error icon, questions with Yes and No.  Called from
// another thread, the box is shown on the UI thread and the caller waits
// for it.
class TQtMessageBox final : public IMessageBox {
public:
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
};

class TQtClipboard final : public IClipboard {
public:
    void setText(const std::string& text) override;
};

// The program's Qt services: message boxes and the clipboard.  Made before
// the application object, but used only while it exists.
class TQtServices {
public:
    TQtServices() = default;
    TQtServices(const TQtServices&) = delete;
    TQtServices& operator=(const TQtServices&) = delete;

    IMessageBox& messages() { return messageBox_; }
    IClipboard& clipboard() { return clipboard_; }

private:
    TQtMessageBox messageBox_;
    TQtClipboard clipboard_;
};

// The title of the program's message boxes.
QString messageBoxTitle();

} // namespace snv
