#pragma once

#include "ui/project/ProjectState.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace snv {

class IMessageBox;
class IUserDialogs;
class IMyForm;
class TProjectCommands;
class TSettingsCommands;
struct TForms;

// The frame's command bar along its top: "Set up", "Process", "Calibrate",
// "Open", "Clear", the medium label (kept hidden) and the menu button "☰"
// with About, Notes and Options ("Help" and "Tools" kept hidden).
class TCommandBar : public QWidget {
    Q_OBJECT
public:
    // delegate: the window holding the frame, which places the menu.
    TCommandBar(TProjectState& state, TProjectCommands& project, TSettingsCommands& settings, IMyForm& delegate,
                IMessageBox& messages, IUserDialogs& dialogs, TForms& forms, QWidget* parent);

    // "Process" stays pressed when clicked; its command releases it.
    void btOpenMultipleWAVClick();
    // The calibration dialog, one for the window's life.
    void btCalibrateClick();
    // Opens the menu left of the button's right edge, below the button.
    void btBurgerClick();
    void miAboutClick();
    void miPercentilesClick();
    // "Tools" (kept hidden): the batch converter of measurement folders.
    void miToolsClick();

private:
    QPushButton* btAnalysisOptions; // "Set up"
    QPushButton* btOpenMultipleWAV; // "Process"
    QPushButton* btCalibrate;
    QPushButton* btOpenMultipleLEV; // "Open"
    QPushButton* btClear;
    QLabel* lbMedium;
    QPushButton* btBurger; // "☰"
    QMenu* puBurger;
    QAction* miHelp;
    QAction* miAbout;
    QAction* miPercentiles; // "Notes"
    QAction* miOptions;
    QAction* miTools;

    void showMedium();

    const TProjectState& state_;
    TProjectCommands& project_;
    IMyForm& delegate_;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
    TForms& forms_;
};

} // namespace snv
