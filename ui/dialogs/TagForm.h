#pragma once

#include "core/FormatSettings.h"
#include "core/Tag.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>
#include <string>

namespace snv {

class IMessageBox;

// Names a tag and edits its comment and exclusion.  The caller sets tag
// before showing; OK writes the controls into it, Cancel leaves it alone.
class TTagForm : public QDialog {
    Q_OBJECT
public:
    // Messages and questions go to messages, which outlives the window.
    TTagForm(QWidget* owner, IMessageBox& messages);

    // The tag the controls show and OK writes; none leaves the controls alone.
    void setTag(TTag* edited) { tag_ = edited; }
    TTag* tag() const { return tag_; }
    // The user's locale for the tag's times; set before showing.
    void setFormat(const TFormatSettings& format) { format_ = format; }

    void FormShow();
    void btOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls; each one's objectName is its field's name.
    QLabel* lbTime;
    QLineEdit* edName;
    QCheckBox* cbExcludeFromCalcs;
    QPlainTextEdit* mmComment;
    QPushButton* btOk;
    QPushButton* btCancel;

    TTag* tag_ = nullptr;
    TFormatSettings format_;
    IMessageBox& messages_;
};

// "Time: " + start + " to " + end, as "yyyy/mm/dd hh:nn:ss" in the user's separators.
std::string tagTimeText(const TTag& tag, const TFormatSettings& format);
// The message for a tag name the dialog refuses; nullopt when it is accepted.
std::optional<std::string> tagNameProblem(const std::string& name);

} // namespace snv
