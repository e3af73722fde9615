#include "ui/dialogs/ColorPickerForm.h"

#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/DialogButtons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace snv {

TColorPickerForm::TColorPickerForm(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Choose colour"));
    cp = new QColorDialog(Qt::white, this);
    cp->setWindowFlags(Qt::Widget);
    cp->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setDefault(true);

    auto* buttons = okCancelRow(btOK, btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cp, 1);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    nameControls({{cp, "cp"}, {btCancel, "btCancel"}, {btOK, "btOK"}});
}

std::uint32_t TColorPickerForm::color() const
{
    return cp->currentColor().rgba();
}

void TColorPickerForm::setColor(std::uint32_t argb)
{
    cp->setCurrentColor(QColor::fromRgba(argb));
}

} // namespace snv
