/*
 * Builds the main window: a row of project tab buttons above an area that holds the project
 * frames, plus the project and menu-button popups. Construction creates the per-user folders and
 * the log, loads the settings the frames share, then makes one frame with its button. Each button
 * and menu command reaches its member through formCommand. The active frame is the one whose
 * button is checked and the only frame shown, and updateProjectButtons restores that pairing after
 * each add, switch, rename or close. A close asked for while a frame runs a long step is put off:
 * the steps are asked to stop, and a timer closes the window once every frame is idle.
 */
#include "ui/main/MainForm.h"

#include "core/AppVersion.h"
#include "core/EventLog.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/kit/FailureReports.h"
#include "ui/kit/Forms.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/kit/UserDialogs.h"
#include "ui/main/ButtonFrame.h"
#include "ui/main/MainFrame.h"
#include "ui/main/MessagesForm.h"
#include "ui/main/NotesText.h"
#include "ui/main/ObjectNames.h"
#include "ui/main/SplashForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QHBoxLayout>
#include <QMenu>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace snv {

namespace {

// Turns a member command into a slot for connect. The lambda copies the form pointer and the
// member pointer, and runs the call inside guarded, so every connected signal goes through the
// same wrapper.
template <typename Method>
auto formCommand(TMainForm* form, Method method)
{
    return [form, method] { guarded([form, method] { (form->*method)(); }); };
}

// Creates a missing folder, logging the attempt; a failure is shown and
// logged and start-up goes on.
void createUserFolder(TEventLog& log, IMessageBox& messages, const std::string& path,
                      const std::string& createLine,
                      const std::function<std::string(const std::string& error)>& failureText, bool withParents,
                      const TLogScope& scope)
{
    namespace fs = std::filesystem;
    // An error from the check leaves is_directory false, so the path then counts as missing and a
    // creation is tried.
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return;
    log.log(createLine + path, &scope);
    // Cleared so that the error reported below comes only from the creation call, not from the
    // check above.
    ec.clear();
    // withParents also builds every missing ancestor; create_directory needs the parent to exist
    // already.
    const bool made = withParents ? fs::create_directories(path, ec) : fs::create_directory(path, ec);
    // made is false also when the folder was already there, so success is judged by a second check
    // with its own error code, which keeps ec as the creation's error.
    std::error_code check;
    if (!made && !fs::is_directory(path, check)) {
        // A creation that failed without setting an error code is given io_error, so the failure
        // text always carries an error message.
        if (!ec)
            ec = std::make_error_code(std::errc::io_error);
        // The same text goes to the user and to the log under the caller's scope, and start-up
        // goes on.
        const std::string text = failureText(ec.message());
        messages.showError(text);
        log.log(text, &scope);
    }
}

} // namespace

std::string mainFormCaption(const std::string& version)
{
    std::string shortVersion;
    int parts = 0;
    for (char c : version) {
        // ++parts runs only on a dot, so parts counts the dots seen; the third dot is neither
        // copied nor passed.
        if (c == '.' && ++parts == 3)
            break;
        shortVersion += c;
    }
    return "Sonivel [Ver " + shortVersion + "] ";
}

// Each folder nests in the one before it. A '/' is added when the data path lacks one, so "x" and
// "x/" give the same vendor path.
TUserFolders userFolders(const std::string& localAppDataPath)
{
    TUserFolders folders;
    folders.vendor = localAppDataPath;
    if (!folders.vendor.ends_with('/'))
        folders.vendor += '/';
    folders.vendor += "Tarnwick Varezured/";
    folders.sonivel = folders.vendor + "Sonivel/";
    folders.logs = folders.sonivel + "Logs/";
    return folders;
}

TMainForm::TMainForm(QWidget* owner, TAppServices& services)
    : QMainWindow(owner), services_(services)
{
    setWindowTitle(qstr(mainFormCaption(appVersionString())));
    createControls();

    // Twice the core count, and at least 2 when idealThreadCount reports 0 or less; for example 8
    // cores give 16 threads.
    QThreadPool::globalInstance()->setMaxThreadCount(2 * std::max(1, QThread::idealThreadCount()));
    // The folders and log files come first, so the file locations and the settings loading below
    // can log.
    setupLog();
    TFailureReports failures(services_.messages);
    settings_.fileLocations.Init(services_.log, failures);
    settings_.localFormatSettings = formatSettingsFromLocale(QLocale::system());
    TLogScope scope(services_.log, "FormCreate");
    // Raised while the settings are applied and the first frame and its button are made, and
    // lowered at the end of the constructor.
    updateFromCode_ = true;
    assignSettingsStartValues(settings_);
    // The settings start from their defaults, and loadSettings then overrides them; each problem
    // it returns is logged and start-up goes on.
    for (const std::string& problem : loadSettings(settings_))
        services_.log.log(problem, &scope);

    buttons_.clear();
    frames_.clear();
    // The first frame is made active before its button exists; addProjectButton then checks that
    // button and shows the frame.
    TMainFrame* frame = createFrame();
    activeFrame_ = frame;
    addProjectButton(frame);
    updateFromCode_ = false;
    QApplication::setApplicationName(QStringLiteral("Sonivel"));
}

TMainForm::~TMainForm()
{
    // activeFrame_ is cleared before the frames go, so it never points at a deleted frame.
    // Clearing frames_ deletes every frame through its unique_ptr before the Qt base destructor
    // deletes the remaining children; a deleted widget leaves its parent's child list, so nothing
    // is deleted twice.
    activeFrame_ = nullptr;
    frames_.clear();
    // buttons_ holds plain pointers to widgets that Qt owns, so clearing it deletes nothing.
    buttons_.clear();
}

// A column with the tab row above the frame area. The row runs +, the project buttons (inserted
// later), a stretch, then the menu button at the right end.
void TMainForm::createControls()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    lyButtons = new QWidget(central);
    buttonRow_ = new QHBoxLayout(lyButtons);
    buttonRow_->setContentsMargins(2, 2, 2, 2);
    buttonRow_->setSpacing(2);
    btAdd = new QToolButton(lyButtons);
    btAdd->setText(QStringLiteral("+"));
    btBurger = new QToolButton(lyButtons);
    btBurger->setText(QStringLiteral("☰"));
    buttonRow_->addWidget(btAdd);
    buttonRow_->addStretch(1);
    buttonRow_->addWidget(btBurger);
    projectButtons = new QButtonGroup(this);
    projectButtons->setObjectName(QStringLiteral("projectButtons"));
    // With an exclusive group, checking one project button unchecks the others.
    projectButtons->setExclusive(true);

    lyFrames = new QWidget(central);
    frameLayout_ = new QVBoxLayout(lyFrames);
    frameLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lyButtons);
    column->addWidget(lyFrames, 1);
    setCentralWidget(central);

    puProject = new QMenu(this);
    miOpenProject = puProject->addAction(QStringLiteral("Open Project"));
    miOpenProject->setVisible(false);
    miSaveProject = puProject->addAction(QStringLiteral("Save Project"));
    miSaveProject->setVisible(false);
    miRenameProject = puProject->addAction(QStringLiteral("Rename Project"));
    miCloseProject = puProject->addAction(QStringLiteral("Close Project"));

    puBurger = new QMenu(this);
    miHelp = puBurger->addAction(QStringLiteral("Help"));
    miHelp->setVisible(false);
    miAbout = puBurger->addAction(QStringLiteral("About"));
    miPercentiles = puBurger->addAction(QStringLiteral("Notes"));
    miPreferences = puBurger->addAction(QStringLiteral("Preferences"));

    acShowProperties = new QAction(QStringLiteral("Messages"), this);
    acShowProperties->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The shortcut works whichever child of this window has the focus.
    acShowProperties->setShortcutContext(Qt::WindowShortcut);
    addAction(acShowProperties);
    nameObjects({{lyButtons, "lyButtons"},
                 {btAdd, "btAdd"},
                 {btBurger, "btBurger"},
                 {lyFrames, "lyFrames"},
                 {puProject, "puProject"},
                 {miOpenProject, "miOpenProject"},
                 {miSaveProject, "miSaveProject"},
                 {miRenameProject, "miRenameProject"},
                 {miCloseProject, "miCloseProject"},
                 {puBurger, "puBurger"},
                 {miHelp, "miHelp"},
                 {miAbout, "miAbout"},
                 {miPercentiles, "miPercentiles"},
                 {miPreferences, "miPreferences"},
                 {acShowProperties, "acShowProperties"}});

    connect(btAdd, &QToolButton::clicked, this, formCommand(this, &TMainForm::btAddClick));
    // The menu button acts on press, not on click, so the popup opens as soon as the mouse goes
    // down.
    connect(btBurger, &QToolButton::pressed, this, formCommand(this, &TMainForm::btBurgerMouseDown));
    connect(miRenameProject, &QAction::triggered, this, formCommand(this, &TMainForm::miRenameProjectClick));
    connect(miCloseProject, &QAction::triggered, this, formCommand(this, &TMainForm::miCloseProjectClick));
    connect(miSaveProject, &QAction::triggered, this, formCommand(this, &TMainForm::miSaveProjectClick));
    connect(miOpenProject, &QAction::triggered, this, formCommand(this, &TMainForm::miOpenProjectClick));
    connect(miAbout, &QAction::triggered, this, formCommand(this, &TMainForm::miAboutClick));
    connect(miPercentiles, &QAction::triggered, this, formCommand(this, &TMainForm::miPercentilesClick));
    connect(acShowProperties, &QAction::triggered, this, formCommand(this, &TMainForm::acShowPropertiesExecute));
}

// Frames are appended and erased together with their buttons, so this order matches buttons_. The
// window keeps ownership.
std::vector<TMainFrame*> TMainForm::projectFrames() const
{
    std::vector<TMainFrame*> result;
    for (const auto& frame : frames_)
        result.push_back(frame.get());
    return result;
}

QPointF TMainForm::ClientToScreen(const QPointF& point) const
{
    return mapToGlobal(point);
}

void TMainForm::setupLog()
{
    TLogScope scope(services_.log, "setupLog");
    // The vendor, program and log folders are made in that order, each inside the one before. Only
    // the first is made with its parents, because the later ones exist only once the earlier ones
    // do.
    const TUserFolders folders = userFolders(THelper::GetLocalAppDataPath());
    // The user's data folder itself may be missing on a new account.
    createUserFolder(services_.log, services_.messages, folders.vendor, "Create Tarnwick Varezured directory ",
                     [](const std::string& error) { return "Tarnwick Varezured directory add failed with error: " + error; },
                     true, scope);
    createUserFolder(services_.log, services_.messages, folders.sonivel, "Create Sonivel directory ",
                     [](const std::string& error) { return "Sonivel directory add failed with error: " + error; },
                     false, scope);
    createUserFolder(services_.log, services_.messages, folders.logs, "Create logs directory ",
                     [&folders](const std::string& error) {
                         return "Logs directory create at " + folders.logs +
                                " failed. Error logging will not function and may cause further unhandled errors. "
                                "Error: " +
                                error;
                     },
                     false, scope);
    // Log files are set up only when the log folder exists; init runs either way.
    std::error_code ec;
    if (std::filesystem::is_directory(folders.logs, ec))
        services_.log.setupLogFiles(folders.logs);
    services_.log.init();
}

TMainFrame* TMainForm::createFrame()
{
    // The frame's widget sits in the frame area's layout, while frames_ owns it;
    // updateProjectButtons shows only the active frame.
    auto frame = std::make_unique<TMainFrame>(lyFrames, this, services_, settings_);
    TMainFrame* result = frame.get();
    frameLayout_->addWidget(result);
    frames_.push_back(std::move(frame));
    return result;
}

void TMainForm::setButtonText(TButtonFrame& button, const std::string& text)
{
    button.setText(qstr(text));
    // The width is the text's advance plus 20 px of padding, reset at each rename.
    button.setFixedWidth(button.fontMetrics().horizontalAdvance(button.text()) + 20);
}

void TMainForm::addProjectButton(TMainFrame* frame)
{
    auto* button = new TButtonFrame(lyButtons);
    // New buttons go after + and after the existing buttons. With two buttons the row is +, b1,
    // b2, stretch, menu, so index 1 + 2 = 3 puts the third button just before the stretch.
    buttonRow_->insertWidget(1 + static_cast<int>(buttons_.size()), button);
    button->frame = frame;
    setButtonText(*button, frame->projectName());
    button->onMouseDown = [this](TButtonFrame& b, Qt::MouseButton mouseButton, const QPoint& globalPos) {
        // The handler runs synchronously inside the press, so capturing the button and the
        // position by reference is enough; the button passes itself so the handler knows which tab
        // was pressed.
        guarded([&] { btAddMouseDown(b, mouseButton, globalPos); });
    };
    projectButtons->addButton(button);
    button->setChecked(true);
    buttons_.push_back(button);
    // The new button's frame becomes active; FrameShow resets its view before updateProjectButtons
    // shows it and hides the others.
    activeFrame_ = frame;
    frame->FrameShow();
    updateProjectButtons();
    projectsChanged();
}

void TMainForm::updateProjectButtons()
{
    // The flag is saved and restored rather than cleared, so a call made under the flag (from the
    // constructor, say) leaves it raised.
    const bool wasFromCode = updateFromCode_;
    updateFromCode_ = true;
    for (TButtonFrame* button : buttons_)
        button->setChecked(button->frame == activeFrame_);
    for (const auto& frame : frames_)
        frame->setVisible(frame.get() == activeFrame_);
    updateFromCode_ = wasFromCode;
}

void TMainForm::projectsChanged() {}

void TMainForm::closeProject(TButtonFrame* button)
{
    if (!button)
        return;
    TMainFrame* frame = button->frame;
    // When the active tab closes, the frame of the first other button in order takes its place; if
    // no other button exists, no frame is active.
    if (frame == activeFrame_) {
        activeFrame_ = nullptr;
        for (TButtonFrame* other : buttons_)
            if (other != button) {
                activeFrame_ = other->frame;
                break;
            }
    }
    // Erasing the frame's unique_ptr deletes the frame.
    std::erase_if(frames_, [frame](const std::unique_ptr<TMainFrame>& f) { return f.get() == frame; });
    std::erase(buttons_, button);
    projectButtons->removeButton(button);
    // Cleared so that the project menu's commands do nothing once their tab is gone.
    if (buttonToEdit_ == button)
        buttonToEdit_ = nullptr;
    delete button;
    updateProjectButtons();
    projectsChanged();
}

void TMainForm::acShowPropertiesExecute()
{
    TMessagesForm* messages = services_.forms.MessagesForm;
    // Nothing happens while the messages form does not exist; otherwise it is filled with the
    // log's lines before being shown modally.
    if (!messages)
        return;
    messages->setStrings(services_.log.lines());
    services_.dialogs.execModal(*messages);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show; later show events reach only the base.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    if (TSplashForm* splash = services_.forms.SplashForm) {
        splash->hide();
        // The form's pointer is cleared before the splash is deleted, so it cannot be reached
        // through the forms afterwards.
        services_.forms.SplashForm = nullptr;
        delete splash;
    }
    lyButtons->hide();
    updateProjectButtons();
    if (activeFrame_)
        activeFrame_->FrameShow();
    miHelp->setEnabled(false);
    miAbout->setEnabled(false);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A long step lets window messages run; the window must outlive it.  So
    // the running step is cancelled, a batch stops after it, and the window
    // closes once nothing runs any more.
    if (anyFrameBusy()) {
        for (const auto& frame : frames_) {
            // Only frames that are busy are asked to stop; the close itself waits for all of them.
            if (frame->longStepRunning())
                frame->stopRunningSteps();
        }
        event->ignore();
        closeWhenIdle();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TMainForm::anyFrameBusy() const
{
    return std::any_of(frames_.begin(), frames_.end(), [](const auto& frame) { return frame->longStepRunning(); });
}

void TMainForm::closeWhenIdle()
{
    // A second close while one is pending does not start a second timer.
    if (closePending_)
        return;
    closePending_ = true;
    auto* poll = new QTimer(this);
    poll->setInterval(closePollMillis);
    // Every closePollMillis (50 ms) the timer checks the frames. Once none is busy it deletes
    // itself, clears the flag and calls close(), which runs closeEvent again and now finds nothing
    // running.
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (anyFrameBusy())
            return;
        poll->deleteLater();
        closePending_ = false;
        close();
    });
    poll->start();
}

void TMainForm::btAddClick()
{
    TMainFrame* frame = createFrame();
    activeFrame_ = frame;
    // Counts the frames made before this one: with one project already open, the new tab is "New
    // Project 1".
    const std::size_t others = frames_.size() - 1;
    frame->setProjectName("New Project " + std::to_string(others));
    addProjectButton(frame);
    updateProjectButtons();
}

void TMainForm::btAddMouseDown(TButtonFrame& button, Qt::MouseButton mouseButton, const QPoint& globalPos)
{
    // A left press switches to that tab. A right press remembers it for the project menu, whose
    // Close entry shows only with at least two tabs, so the last project cannot be closed from the
    // menu.
    if (mouseButton == Qt::LeftButton) {
        activeFrame_ = button.frame;
        button.setChecked(true);
        updateProjectButtons();
    } else if (mouseButton == Qt::RightButton) {
        buttonToEdit_ = &button;
        miCloseProject->setVisible(buttons_.size() >= 2);
        puProject->popup(globalPos);
    }
}

void TMainForm::miRenameProjectClick()
{
    if (!buttonToEdit_)
        return;
    // The dialog starts from the tab's current text. Cancelling changes nothing; a new name also
    // makes the renamed tab active and resizes its button.
    const std::optional<std::string> name =
        services_.dialogs.inputText("Rename Project", "New Project Name", str(buttonToEdit_->text()));
    if (!name)
        return;
    activeFrame_ = buttonToEdit_->frame;
    activeFrame_->setProjectName(*name);
    setButtonText(*buttonToEdit_, *name);
    updateProjectButtons();
}

void TMainForm::miCloseProjectClick()
{
    // Acts on the tab that was last right-clicked, and only after a yes.
    if (buttonToEdit_ && services_.messages.askYesNo("Close tab?"))
        closeProject(buttonToEdit_);
}

void TMainForm::miSaveProjectClick()
{
    services_.messages.showMessage("This feature is still in development");
}

void TMainForm::miOpenProjectClick()
{
    services_.messages.showMessage("This feature is still in development");
}

void TMainForm::btBurgerMouseDown()
{
    // The button's bottom-left corner in screen coordinates. Shifting left by the menu's width
    // puts the menu's right edge on the button's left edge, just below the button.
    const QPoint corner = btBurger->mapToGlobal(QPoint(0, btBurger->height()));
    puBurger->popup(QPoint(corner.x() - puBurger->sizeHint().width(), corner.y()));
}

void TMainForm::miAboutClick()
{
    services_.messages.showMessage(aboutText());
}

void TMainForm::miPercentilesClick()
{
    services_.messages.showMessage(notesText(2));
}

} // namespace snv
