#pragma once

#include "core/Medium.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>

#include <string>

namespace snv {

class IUserDialogs;

// What the user options dialog shows and gives back.
struct TUserOptions {
    bool showHints = true;
    std::string weightingsPath;
    TMedium medium = TMedium::Water;
    TDayNightDefinition dayNight;
};

// The hints switch and the weightings folder; the medium and the day-night
// settings are held but their panels stay hidden.
class TUserOptionsForm : public QDialog {
    Q_OBJECT
public:
    // dialogs asks for the weightings folder; it must outlive the window.
    TUserOptionsForm(QWidget* owner, IUserDialogs& dialogs);

    void setValues(const TUserOptions& options);
    TUserOptions values() const;

    void btSelectWeightingsPathClick();
    void teNightStartTimeChange();
    void teNightEndTimeChange();
    // Hides the medium's label and box (the medium is chosen elsewhere).
    void hideMediumChoice();

private:
    // The controls; each one's objectName is its field's name.
    QWidget* pnShowHints;
    QCheckBox* cbShowHints;
    QWidget* pnSelectWeightingsPath;
    QPushButton* btSelectWeightingsPath;
    QWidget* pnMedium;
    QLabel* lbMedium;
    QComboBox* cbMedium;
    QWidget* pnDayNightSettings;
    QCheckBox* cbShowDayNightLevel;
    QDoubleSpinBox* nbNightPenalty;
    QTimeEdit* teNightStartTime;
    QTimeEdit* teNightEndTime;
    QPushButton* btCancel;
    QPushButton* btOK;

    std::string weightingsPath_;
    IUserDialogs& dialogs_;

    void FormCreate();
};

// A night starts at 18:00 at the earliest and ends at 12:00 at the latest.
QTime earliestNightStart(const QTime& start);
QTime latestNightEnd(const QTime& end);

} // namespace snv
