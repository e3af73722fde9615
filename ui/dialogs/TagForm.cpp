#include "ui/dialogs/TagForm.h"

#include "core/DateTime.h"
#include "core/FormatSettings.h"
#include "core/MessageBox.h"
#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/DialogButtons.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace snv {

TTagForm::TTagForm(QWidget* owner, IMessageBox& messages)
    : QDialog(owner), messages_(messages)
{
    setWindowTitle(QStringLiteral("Tag data"));
    lbTime = new QLabel(this);
    edName = new QLineEdit(this);
    cbExcludeFromCalcs = new QCheckBox(QStringLiteral("Ignore in calculations"), this);
    mmComment = new QPlainTextEdit(this);
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), edName);
    fields->addRow(QString(), cbExcludeFromCalcs);
    fields->addRow(QStringLiteral("Comment"), mmComment);
    auto* buttons = okCancelRow(btOk, btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTime);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    resize(380, 260);

    connect(btOk, &QPushButton::clicked, this, [this] { guarded([this] { btOkClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    nameControls({{lbTime, "lbTime"}, {edName, "edName"}, {cbExcludeFromCalcs, "cbExcludeFromCalcs"},
                  {mmComment, "mmComment"}, {btOk, "btOk"}, {btCancel, "btCancel"}});
}

void TTagForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TTagForm::FormShow()
{
    if (!tag_)
        return;
    lbTime->setText(qstr(tagTimeText(*tag_, format_)));
    edName->setText(qstr(tag_->name));
    mmComment->setPlainText(qstr(tag_->comment));
    cbExcludeFromCalcs->setChecked(tag_->exclude);
    edName->setFocus();
}

void TTagForm::btOkClick()
{
    const std::string name = str(edName->text());
    if (const auto problem = tagNameProblem(name)) {
        messages_.showError(*problem);
        return;
    }
    if (tag_) {
        tag_->name = name;
        tag_->comment = str(mmComment->toPlainText());
        tag_->exclude = cbExcludeFromCalcs->isChecked();
    }
    accept();
}

std::string tagTimeText(const TTag& tag, const TFormatSettings& format)
{
    const std::string pattern = "yyyy/mm/dd hh:nn:ss";
    return "Time: " + formatDateTime(pattern, tag.startTime, format) + " to " +
           formatDateTime(pattern, tag.endTime, format);
}

std::optional<std::string> tagNameProblem(const std::string& name)
{
    if (name.empty())
        return "You must provide a name for the tag";
    return std::nullopt;
}

} // namespace snv
