#pragma once

#include "core/Clipboard.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

namespace snv {

// The event log, line by line, with a button that copies it to clipboard.
class TMessagesForm : public QDialog {
    Q_OBJECT
public:
    TMessagesForm(QWidget* owner, IClipboard& clipboard);

    // The memo shows exactly these lines, in order.
    void setStrings(const std::vector<std::string>& strings);
    // The memo's lines joined by CRLF onto the clipboard.
    void btCopyToClipboardClick();
    // The memo's text as copied.
    std::string memoText() const;

private:
    QPlainTextEdit* mmMessages;
    QPushButton* btOK;
    QPushButton* btCopyToClipboard;

    IClipboard& clipboard_;
};

// Lines joined by CRLF, nothing after the last.
std::string joinLinesCRLF(const std::vector<std::string>& lines);

} // namespace snv
