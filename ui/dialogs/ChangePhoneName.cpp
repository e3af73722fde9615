/*
 * Lets the user pick one recorder id from a list and type a new name for it. The caller fills the
 * list with setRecorderIds and, after accept, reads chosenId and newName.
 */
#include "ui/dialogs/ChangePhoneName.h"

#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/DialogButtons.h"
#include "ui/kit/QtDateTime.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace snv {

TChangePhoneName::TChangePhoneName(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Set new phone name"));
    cbHydrophones = new QComboBox(this);
    edNewName = new QLineEdit(QStringLiteral("NewName"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Select hydrophone"), cbHydrophones);
    fields->addRow(QStringLiteral("Enter new phone name"), edNewName);
    auto* buttons = okCancelRow(btOK, btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Fixed at 320 by 120 pixels.
    setFixedSize(320, 120);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    nameControls({{cbHydrophones, "cbHydrophones"}, {edNewName, "edNewName"}, {btOK, "btOK"},
                  {btCancel, "btCancel"}});
}

void TChangePhoneName::setRecorderIds(const std::vector<std::string>& ids)
{
    cbHydrophones->clear();
    for (const std::string& id : ids)
        cbHydrophones->addItem(qstr(id));
    // With an empty list nothing is selected and OK is disabled, so the dialog can only be
    // cancelled.
    cbHydrophones->setCurrentIndex(ids.empty() ? -1 : 0);
    btOK->setEnabled(!ids.empty());
}

std::optional<std::string> TChangePhoneName::chosenId() const
{
    // No item is selected, as after an empty list.
    if (cbHydrophones->currentIndex() < 0)
        return std::nullopt;
    return str(cbHydrophones->currentText());
}

std::string TChangePhoneName::newName() const
{
    return str(edNewName->text());
}

} // namespace snv
