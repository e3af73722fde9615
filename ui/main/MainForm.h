#pragma once

#include "core/Settings.h"
#include "ui/main/AppServices.h"
#include "ui/main/MyForm.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace snv {

class TButtonFrame;
class TMainFrame;

// The program's main window: one project frame, the hidden project tab bar,
// and Ctrl+P for the messages window.  Its construction sets up the per-user
// folders, the log and the settings.  It owns the program-wide settings, which
// its frames (and through their state, their panels and commands) refer to.
class TMainForm : public QMainWindow, public IMyForm {
    Q_OBJECT
public:
    // The services must outlive the window.
    TMainForm(QWidget* owner, TAppServices& services);
    ~TMainForm() override;

    QPointF ClientToScreen(const QPointF& point) const override;

    const TProgramSettings& settings() const { return settings_; }

    void setupLog();
    void addProjectButton(TMainFrame* frame);
    void updateProjectButtons();
    void projectsChanged();
    void closeProject(TButtonFrame* button);
    void acShowPropertiesExecute();
    void FormShow();

    // The tab bar's commands.
    void btAddClick();
    void btAddMouseDown(TButtonFrame& button, Qt::MouseButton mouseButton, const QPoint& globalPos);
    void miRenameProjectClick();
    void miCloseProjectClick();
    void miSaveProjectClick();
    void miOpenProjectClick();
    void btBurgerMouseDown();
    void miAboutClick();
    void miPercentilesClick();

    // The project frames, in the order of their tab buttons.
    std::vector<TMainFrame*> projectFrames() const;
    // The frame shown; none while the window closes.
    TMainFrame* activeFrame() const { return activeFrame_; }
    // The tab buttons, one per frame.
    const std::vector<TButtonFrame*>& projectTabButtons() const { return buttons_; }
    // True while the window itself sets its controls (their handlers then do nothing).
    bool updatingFromCode() const { return updateFromCode_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<std::unique_ptr<TMainFrame>> frames_;
    bool updateFromCode_ = false;
    std::vector<TButtonFrame*> buttons_;
    TButtonFrame* buttonToEdit_ = nullptr;
    TMainFrame* activeFrame_ = nullptr;
    QWidget* lyButtons;
    QToolButton* btAdd;
    QToolButton* btBurger;
    QWidget* lyFrames;
    QButtonGroup* projectButtons;
    QMenu* puProject;
    QAction* miOpenProject;
    QAction* miSaveProject;
    QAction* miRenameProject;
    QAction* miCloseProject;
    QMenu* puBurger;
    QAction* miHelp;
    QAction* miAbout;
    QAction* miPercentiles;
    QAction* miPreferences;
    QAction* acShowProperties;

    void createControls();
    TMainFrame* createFrame();

    TAppServices& services_;
    bool anyFrameBusy() const;
    // Closes the window once no frame runs a step (a close asked for meanwhile).
    void closeWhenIdle();
    static constexpr int closePollMillis = 50;
    bool closePending_ = false;
    void setButtonText(TButtonFrame& button, const std::string& text);

    TProgramSettings settings_;
    QHBoxLayout* buttonRow_ = nullptr;
    QVBoxLayout* frameLayout_ = nullptr;
    bool shownOnce_ = false;
};

// "Sonivel [Ver 1.4.2] " from a version "1.4.2.0": its first three parts.
std::string mainFormCaption(const std::string& version);

// The three per-user folders, each ending with '/', below the user's data folder.
struct TUserFolders {
    std::string vendor;
    std::string sonivel;
    std::string logs;
};
TUserFolders userFolders(const std::string& localAppDataPath);

} // namespace snv
