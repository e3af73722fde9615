/*
 * Builds the playback panel's widgets and wires them to a TPlaybackController that holds the
 * playing logic. Both constructors go through setUp, which makes the controller with a post that
 * queues to this panel, routes onProgress to showProgress and onStopped to showPlaying(false),
 * then builds the controls. A click asks the controller, and its outcome decides whether the play
 * glyph turns to stop, the play button goes off for good, or a popup of recorders opens whose
 * items call playPhone. Progress fills the level bar and emits playHeadMoved with the head time;
 * the end of a stream emits it with NaN.
 */
#include "ui/main/PlaybackPanel.h"

#include "recordings/Hydrophones.h"
#include "recordings/MyAudioPlayer.h"
#include "ui/dialogs/MenuItem.h"
#include "ui/project/ProjectState.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace snv {

namespace {

// The level bar runs from 0 to levelBarSteps, so a fraction of 0.5 shows as 50.
constexpr int levelBarSteps = 100;
const QString playGlyph = QString::fromUtf8("\u25B6");
const QString stopGlyph = QString::fromUtf8("\u25A0");
const QString playOnceGlyph = QString::fromUtf8("\u21E5");
const QString loopGlyph = QString::fromUtf8("\u21BB");

// A 32×28 button parented to parent, its font 1.3 times the default so the one-glyph text reads at
// that size.
QPushButton* glyphButton(QWidget* parent, const QString& hint)
{
    auto* button = new QPushButton(parent);
    button->setToolTip(hint);
    button->setFixedSize(32, 28);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    button->setFont(font);
    return button;
}

} // namespace

// The panel owns this player; ownPlayer_ is made in the initialiser list, so it exists before
// setUp hands it to the controller, together with an empty clock.
TPlaybackPanel::TPlaybackPanel(QWidget* parent, TMyAudio& audio, IMessageBox& messages,
                               std::size_t sampleWindowBudgetBytes)
    : QWidget(parent), ownPlayer_(std::make_unique<TMyAudioPlayer>(audio))
{
    setUp(*ownPlayer_, messages, sampleWindowBudgetBytes, {});
}

// The player is borrowed: ownPlayer_ stays empty and a null player throws before any widget or
// controller is made.
TPlaybackPanel::TPlaybackPanel(QWidget* parent, IAudioPlayer* player, IMessageBox& messages,
                               std::size_t sampleWindowBudgetBytes, TMillisClock clock)
    : QWidget(parent)
{
    if (player == nullptr)
        throw std::invalid_argument("The playback panel needs a player");
    setUp(*player, messages, sampleWindowBudgetBytes, std::move(clock));
}

// createControls must come before showLooping and updateEnabled, which set the text and state of
// btLoop and btPlay.
void TPlaybackPanel::setUp(IAudioPlayer& player, IMessageBox& messages, std::size_t sampleWindowBudgetBytes,
                           TMillisClock clock)
{
    // Queued to this panel: what is still queued when it goes is dropped.
    auto post = [this](std::function<void()> update) {
        QMetaObject::invokeMethod(this, std::move(update), Qt::QueuedConnection);
    };
    controller_ = std::make_unique<TPlaybackController>(player, messages, sampleWindowBudgetBytes, std::move(clock),
                                                       std::move(post));
    controller_->onProgress = [this](double fraction, TDateTime headTime) { showProgress(fraction, headTime); };
    controller_->onStopped = [this] { showPlaying(false); };
    createControls();
    showLooping(controller_->looping());
    updateEnabled();
}

TPlaybackPanel::~TPlaybackPanel()
{
    // Stops the stream and silences the player before anything goes.
    controller_.reset();
}

void TPlaybackPanel::createControls()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    btPlay = glyphButton(this, "Play/stop sound");
    btPlay->setObjectName("btPlay");
    btLoop = glyphButton(this, "Play-once/Loop");
    btLoop->setObjectName("btLoop");

    pbLevel = new QProgressBar(this);
    pbLevel->setObjectName("pbLevel");
    pbLevel->setToolTip("Playing sound level");
    pbLevel->setOrientation(Qt::Vertical);
    pbLevel->setTextVisible(false);
    pbLevel->setRange(0, levelBarSteps);
    pbLevel->setValue(0);
    pbLevel->setFixedSize(10, 28);
    // The buttons stay where they are when the bar comes and goes.
    QSizePolicy policy = pbLevel->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    pbLevel->setSizePolicy(policy);
    // Hidden until showPlaying(true); it keeps its place in the layout meanwhile.
    pbLevel->hide();

    layout->addWidget(btPlay);
    layout->addWidget(btLoop);
    layout->addWidget(pbLevel);
    layout->addStretch(1);

    // Refilled on each kChoose outcome; it is never shown otherwise.
    puPhoneSelect = new QMenu(this);
    puPhoneSelect->setObjectName("puPhoneSelect");

    btPlay->setText(playGlyph);
    connect(btPlay, &QPushButton::clicked, this, [this] { btPlayClick(); });
    connect(btLoop, &QPushButton::clicked, this, [this] { btLoopClick(); });
}

void TPlaybackPanel::setProject(const THydrophones* project) { controller_->setProject(project); }

// The project is taken once; later state changes only reach the panel on SelectionMade, which
// re-sends the selection and shows or hides the whole panel.
void TPlaybackPanel::connectTo(TProjectState& state)
{
    setProject(&state.hydrophones());
    setSelection(state.selection());
    setVisible(state.selection().exists());
    connect(&state, &TProjectState::changed, this, [this, &state](TStateChanges what) {
        if (what & TStateChange::SelectionMade) {
            setSelection(state.selection());
            setVisible(state.selection().exists());
        }
    });
    // Forwards every head time, the NaN of a stopped stream included, to the state's play
    // position.
    connect(this, &TPlaybackPanel::playHeadMoved, &state, [&state](double t) { state.setPlayPosition(t); });
}

void TPlaybackPanel::setSelection(const TTimeRange& selection)
{
    controller_->setSelection(selection);
    hasSelection_ = selection.exists();
    updateEnabled();
}

void TPlaybackPanel::updateEnabled()
{
    // Once a click has found the player invalid, playerFailed_ stays true, so play stays off while
    // loop still follows the selection.
    btPlay->setEnabled(hasSelection_ && !playerFailed_);
    btLoop->setEnabled(hasSelection_);
}

void TPlaybackPanel::FrameShow() { showLooping(controller_->looping()); }

void TPlaybackPanel::btPlayClick()
{
    std::vector<const THydrophone*> choices;
    switch (controller_->playClick(choices)) {
    case TPlaybackController::TPlayOutcome::kDisabled:
        playerFailed_ = true;
        updateEnabled();
        break;
    // The controller has already tried to start the one recorder; stop shows only if the player
    // reports playing, so a failed start leaves the play glyph.
    case TPlaybackController::TPlayOutcome::kPlayed:
        if (controller_->isPlaying())
            showPlaying(true);
        break;
    case TPlaybackController::TPlayOutcome::kChoose:
        // Drops the previous popup's items before adding one item per recorder, each carrying its
        // recorder for puPhoneSelectMenuItemOnClick.
        puPhoneSelect->clear();
        for (std::size_t i = 0; i < choices.size(); ++i) {
            auto* item = new TMenuItem(QString::fromStdString(choices[i]->id()), puPhoneSelect);
            item->setPhone(const_cast<THydrophone*>(choices[i]));
            connect(item, &QAction::triggered, this, [this, item] { puPhoneSelectMenuItemOnClick(item); });
            puPhoneSelect->addAction(item);
        }
        // Does not block: the choice arrives later through the item's triggered signal.
        puPhoneSelect->popup(QCursor::pos());
        break;
    // Nothing to change here: after a stop the idle look comes when the controller's queued
    // onStopped runs showPlaying(false).
    case TPlaybackController::TPlayOutcome::kStopped:
    case TPlaybackController::TPlayOutcome::kNoRecorder:
        break;
    }
}

void TPlaybackPanel::puPhoneSelectMenuItemOnClick(TMenuItem* item)
{
    // An item without a recorder does nothing.
    if (item != nullptr && item->phone() != nullptr)
        playPhone(item->phone());
}

void TPlaybackPanel::playPhone(const THydrophone* phone)
{
    if (controller_->playPhone(phone))
        showPlaying(true);
}

void TPlaybackPanel::btLoopClick()
{
    controller_->toggleLooping();
    showLooping(controller_->looping());
}

void TPlaybackPanel::showLooping(bool looping) { btLoop->setText(looping ? loopGlyph : playOnceGlyph); }

void TPlaybackPanel::showPlaying(bool playing)
{
    btPlay->setText(playing ? stopGlyph : playGlyph);
    // The bar starts empty on both edges, so a new stream never shows the last level of the
    // previous one.
    pbLevel->setValue(0);
    pbLevel->setVisible(playing);
    if (playing) {
        // Runs pending window messages so the stop glyph and the bar are drawn before playing goes
        // on.
        QCoreApplication::processEvents();
    } else {
        // NaN tells the listeners that there is no play head any more.
        emit playHeadMoved(std::numeric_limits<double>::quiet_NaN());
    }
}

void TPlaybackPanel::showProgress(double levelFraction, TDateTime playbackHeadTime)
{
    // Scales the fraction to the bar's steps and rounds: 0.456 × 100 = 45.6 shows as 46.
    pbLevel->setValue(static_cast<int>(std::lround(levelFraction * levelBarSteps)));
    // The head time goes out as the signal's double.
    emit playHeadMoved(playbackHeadTime);
}

} // namespace snv
