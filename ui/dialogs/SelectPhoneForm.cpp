#include "ui/dialogs/SelectPhoneForm.h"

#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/DialogButtons.h"

#include "ui/kit/QtDateTime.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace snv {

namespace {

QIcon colourSwatch(TAlphaColor colour)
{
    QPixmap swatch(12, 12);
    swatch.fill(QColor::fromRgba(colour));
    return QIcon(swatch);
}

} // namespace

TSelectPhoneForm::TSelectPhoneForm(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Export as Wav File"));
    cbHydrophones = new QComboBox(this);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setDefault(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Select hydrophone"), cbHydrophones);
    auto* buttons = okCancelRow(btOK, btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(300, 100);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    nameControls({{cbHydrophones, "cbHydrophones"}, {btCancel, "btCancel"}, {btOK, "btOK"}});
}

void TSelectPhoneForm::setRecorders(const std::vector<TRecorderChoice>& recorders)
{
    cbHydrophones->clear();
    for (const TRecorderChoice& recorder : recorders)
        cbHydrophones->addItem(colourSwatch(recorder.colour), qstr(recorder.id));
    cbHydrophones->setCurrentIndex(recorders.empty() ? -1 : 0);
    btOK->setEnabled(!recorders.empty());
}

std::optional<std::string> TSelectPhoneForm::chosenId() const
{
    if (cbHydrophones->currentIndex() < 0)
        return std::nullopt;
    return str(cbHydrophones->currentText());
}

} // namespace snv
