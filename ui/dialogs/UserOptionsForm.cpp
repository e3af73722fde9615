#include "ui/dialogs/UserOptionsForm.h"

#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/DialogButtons.h"
#include "ui/dialogs/NumberBox.h"

#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/kit/UserDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace snv {

namespace {

QWidget* panel(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    return widget;
}

QHBoxLayout* rowLayout(QWidget* widget)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

TUserOptionsForm::TUserOptionsForm(QWidget* owner, IUserDialogs& dialogs)
    : QDialog(owner), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("User Options"));

    pnShowHints = panel(this);
    cbShowHints = new QCheckBox(QStringLiteral("Show Hints"), pnShowHints);
    rowLayout(pnShowHints)->addWidget(cbShowHints);

    pnSelectWeightingsPath = panel(this);
    btSelectWeightingsPath = new QPushButton(QStringLiteral("Change Weightings Folder"), pnSelectWeightingsPath);
    auto* pathRow = rowLayout(pnSelectWeightingsPath);
    pathRow->addWidget(btSelectWeightingsPath);
    pathRow->addStretch(1);

    pnMedium = panel(this);
    lbMedium = new QLabel(QStringLiteral("Medium"), pnMedium);
    cbMedium = new QComboBox(pnMedium);
    cbMedium->addItems({QStringLiteral("Water"), QStringLiteral("Air")});
    auto* mediumRow = rowLayout(pnMedium);
    mediumRow->addWidget(lbMedium);
    mediumRow->addWidget(cbMedium, 1);

    pnDayNightSettings = panel(this);
    auto* dayNight = new QFormLayout(pnDayNightSettings);
    dayNight->setContentsMargins(0, 0, 0, 0);
    cbShowDayNightLevel = new QCheckBox(QStringLiteral("Calculate Day Night Level"), pnDayNightSettings);
    nbNightPenalty = new TNumberBox(pnDayNightSettings);
    nbNightPenalty->setRange(0, 100);
    nbNightPenalty->setDecimals(1);
    teNightStartTime = new QTimeEdit(pnDayNightSettings);
    teNightStartTime->setDisplayFormat(QStringLiteral("HH:mm"));
    teNightEndTime = new QTimeEdit(pnDayNightSettings);
    teNightEndTime->setDisplayFormat(QStringLiteral("HH:mm"));
    dayNight->addRow(cbShowDayNightLevel);
    dayNight->addRow(QStringLiteral("Night Penalty Level (dB)"), nbNightPenalty);
    dayNight->addRow(QStringLiteral("Night Start Time"), teNightStartTime);
    dayNight->addRow(QStringLiteral("Night End Time"), teNightEndTime);

    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setDefault(true);
    auto* buttons = okCancelRow(btOK, btCancel);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* part : {pnShowHints, pnSelectWeightingsPath, pnMedium, pnDayNightSettings})
        layout->addWidget(part);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btSelectWeightingsPath, &QPushButton::clicked, this,
            [this] { guarded([this] { btSelectWeightingsPathClick(); }); });
    connect(teNightStartTime, &QTimeEdit::editingFinished, this, [this] { teNightStartTimeChange(); });
    connect(teNightEndTime, &QTimeEdit::editingFinished, this, [this] { teNightEndTimeChange(); });

    FormCreate();
    resize(320, 140);
    nameControls({{pnShowHints, "pnShowHints"}, {cbShowHints, "cbShowHints"},
                  {pnSelectWeightingsPath, "pnSelectWeightingsPath"},
                  {btSelectWeightingsPath, "btSelectWeightingsPath"}, {pnMedium, "pnMedium"}, {lbMedium, "lbMedium"},
                  {cbMedium, "cbMedium"}, {pnDayNightSettings, "pnDayNightSettings"},
                  {cbShowDayNightLevel, "cbShowDayNightLevel"}, {nbNightPenalty, "nbNightPenalty"},
                  {teNightStartTime, "teNightStartTime"}, {teNightEndTime, "teNightEndTime"}, {btCancel, "btCancel"},
                  {btOK, "btOK"}});
}

void TUserOptionsForm::FormCreate()
{
    pnDayNightSettings->hide();
    pnMedium->hide();
}

void TUserOptionsForm::setValues(const TUserOptions& options)
{
    cbShowHints->setChecked(options.showHints);
    weightingsPath_ = options.weightingsPath;
    cbMedium->setCurrentIndex(options.medium == TMedium::Air ? 1 : 0);
    cbShowDayNightLevel->setChecked(options.dayNight.showDayNightLevel);
    nbNightPenalty->setValue(options.dayNight.nightPenaltydB);
    teNightStartTime->setTime(toQTime(options.dayNight.nightStartTime));
    teNightEndTime->setTime(toQTime(options.dayNight.nightEndTime));
}

TUserOptions TUserOptionsForm::values() const
{
    TUserOptions options;
    options.showHints = cbShowHints->isChecked();
    options.weightingsPath = weightingsPath_;
    options.medium = cbMedium->currentIndex() == 1 ? TMedium::Air : TMedium::Water;
    options.dayNight.showDayNightLevel = cbShowDayNightLevel->isChecked();
    options.dayNight.nightPenaltydB = nbNightPenalty->value();
    options.dayNight.nightStartTime = toDateTime(teNightStartTime->time());
    options.dayNight.nightEndTime = toDateTime(teNightEndTime->time());
    return options;
}

void TUserOptionsForm::hideMediumChoice()
{
    lbMedium->hide();
    cbMedium->hide();
}

void TUserOptionsForm::btSelectWeightingsPathClick()
{
    if (const auto folder = dialogs_.existingDirectory("Select Directory", weightingsPath_))
        weightingsPath_ = *folder;
}

void TUserOptionsForm::teNightStartTimeChange()
{
    teNightStartTime->setTime(earliestNightStart(teNightStartTime->time()));
}

void TUserOptionsForm::teNightEndTimeChange()
{
    teNightEndTime->setTime(latestNightEnd(teNightEndTime->time()));
}

QTime earliestNightStart(const QTime& start)
{
    const QTime earliest(18, 0);
    return start < earliest ? earliest : start;
}

QTime latestNightEnd(const QTime& end)
{
    const QTime latest(12, 0);
    return end > latest ? latest : end;
}

} // namespace snv
