#include "ui/main/CommandBar.h"

#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/dialogs/CalibrationForm.h"
#include "ui/dialogs/ToolsForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/kit/UserDialogs.h"
#include "ui/main/MyForm.h"
#include "ui/main/NotesText.h"
#include "ui/main/ObjectNames.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/SettingsCommands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace snv {

namespace {

// Runs a command from a control, so that an error is reported and no
// exception reaches Qt.
template <typename F>
auto command(F f)
{
    return [f] { guarded(f); };
}

} // namespace

TCommandBar::TCommandBar(TProjectState& state, TProjectCommands& project, TSettingsCommands& settings,
                         IMyForm& delegate, IMessageBox& messages, IUserDialogs& dialogs, TForms& forms,
                         QWidget* parent)
    : QWidget(parent), state_(state), project_(project), delegate_(delegate), messages_(messages), dialogs_(dialogs),
      forms_(forms)
{
    setObjectName(QStringLiteral("lyTopButtons"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    btAnalysisOptions = new QPushButton(QStringLiteral("Set up"), this);
    btOpenMultipleWAV = new QPushButton(QStringLiteral("Process"), this);
    btOpenMultipleWAV->setCheckable(true);
    btCalibrate = new QPushButton(QStringLiteral("Calibrate"), this);
    btOpenMultipleLEV = new QPushButton(QStringLiteral("Open"), this);
    btClear = new QPushButton(QStringLiteral("Clear"), this);
    lbMedium = new QLabel(this);
    btBurger = new QPushButton(QStringLiteral("☰"), this);
    for (QPushButton* button : {btAnalysisOptions, btOpenMultipleWAV, btCalibrate, btOpenMultipleLEV, btClear})
        row->addWidget(button);
    row->addWidget(lbMedium);
    row->addStretch(1);
    row->addWidget(btBurger);
    // Never shown in this program.
    lbMedium->hide();

    puBurger = new QMenu(this);
    miHelp = puBurger->addAction(QStringLiteral("Help"));
    miHelp->setVisible(false);
    miAbout = puBurger->addAction(QStringLiteral("About"));
    miPercentiles = puBurger->addAction(QStringLiteral("Notes"));
    miOptions = puBurger->addAction(QStringLiteral("Options"));
    miTools = puBurger->addAction(QStringLiteral("Tools"));
    miTools->setVisible(false);
    nameObjects({{btAnalysisOptions, "btAnalysisOptions"},
                 {btOpenMultipleWAV, "btOpenMultipleWAV"},
                 {btCalibrate, "btCalibrate"},
                 {btOpenMultipleLEV, "btOpenMultipleLEV"},
                 {btClear, "btClear"},
                 {lbMedium, "lbMedium"},
                 {btBurger, "btBurger"},
                 {puBurger, "puBurger"},
                 {miHelp, "miHelp"},
                 {miAbout, "miAbout"},
                 {miPercentiles, "miPercentiles"},
                 {miOptions, "miOptions"},
                 {miTools, "miTools"}});
    showMedium();

    connect(btAnalysisOptions, &QPushButton::clicked, this, command([&settings] { settings.analysisSetUp(); }));
    connect(btOpenMultipleWAV, &QPushButton::clicked, this, command([this] { btOpenMultipleWAVClick(); }));
    connect(btCalibrate, &QPushButton::clicked, this, command([this] { btCalibrateClick(); }));
    connect(btOpenMultipleLEV, &QPushButton::clicked, this, command([&project] { project.openLevelFiles(); }));
    connect(btClear, &QPushButton::clicked, this, command([&project] { project.clearProject(); }));
    connect(btBurger, &QPushButton::clicked, this, command([this] { btBurgerClick(); }));
    connect(miAbout, &QAction::triggered, this, command([this] { miAboutClick(); }));
    connect(miPercentiles, &QAction::triggered, this, command([this] { miPercentilesClick(); }));
    connect(miOptions, &QAction::triggered, this, command([&settings] { settings.userOptions(); }));
    connect(miTools, &QAction::triggered, this, command([this] { miToolsClick(); }));
    // The options may change the medium; the weightings are read again then.
    connect(&state, &TProjectState::changed, this, [this](TStateChanges what) {
        if (what & TStateChange::WeightingList)
            showMedium();
    });
}

void TCommandBar::showMedium()
{
    lbMedium->setText(state_.medium() == TMedium::Air ? QStringLiteral("Air") : QStringLiteral("Water"));
}

void TCommandBar::btOpenMultipleWAVClick()
{
    btOpenMultipleWAV->setChecked(false);
    project_.processRecordings();
}

void TCommandBar::btCalibrateClick()
{
    // One calibration dialog for the window's life, so the last reference
    // signal is kept between showings.
    QWidget* owner = window();
    auto* form = owner->findChild<TCalibrationForm*>(QString(), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TCalibrationForm(owner, messages_, dialogs_);
    form->setFormat(state_.localFormat());
    dialogs_.execModal(*form);
}

void TCommandBar::btBurgerClick()
{
    // Left edge: the button's right edge minus the widest item minus 6; top:
    // the button's bottom minus 1.
    const QPoint inWindow = btBurger->mapTo(window(), QPoint(btBurger->width(), btBurger->height()));
    const QPointF at(inWindow.x() - puBurger->sizeHint().width() - 6, inWindow.y() - 1);
    puBurger->popup(delegate_.ClientToScreen(at).toPoint());
}

void TCommandBar::miAboutClick()
{
    messages_.showMessage(aboutText());
}

void TCommandBar::miPercentilesClick()
{
    messages_.showMessage(notesText());
}

void TCommandBar::miToolsClick()
{
    // The converter keeps nothing between runs; its result means nothing here.
    if (TToolsForm* form = forms_.ToolsForm) {
        form->setFileLocations(state_.programSettings().fileLocations);
        dialogs_.execModal(*form);
    }
}

} // namespace snv
