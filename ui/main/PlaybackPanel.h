#pragma once

#include "core/DateTime.h"
#include "core/TimeRange.h"
#include "recordings/AudioPlayer.h"
#include "ui/main/PlaybackController.h"

#include <QWidget>

#include <memory>

class QMenu;
class QProgressBar;
class QPushButton;

namespace snv {

class THydrophone;
class THydrophones;
class TMenuItem;
class TMyAudio;
class TProjectState;

// The project frame's audio controls: play/stop, play-once/loop and the
// level bar, with the popup that chooses the recorder when several have
// data in the time selection.  Plays the selection of one recorder and
// reports the play head through playHeadMoved.
//
// In a project frame it follows the project state (connectTo): the state's
// recorders play, its selection enables the buttons and shows the panel,
// and the play head goes to the state's play position.  Destroying the
// panel stops playback first.
//
// The program plays on its sound card; tests pass a player and a clock of
// their own.
class TPlaybackPanel : public QWidget {
    Q_OBJECT
public:
    // Plays on audio, which must outlive the panel; failures to play are
    // told in messages.  A selection whose samples need more than
    // sampleWindowBudgetBytes is refused.
    TPlaybackPanel(QWidget* parent, TMyAudio& audio, IMessageBox& messages, std::size_t sampleWindowBudgetBytes);
    // Plays on player (not null, outliving the panel).  clock empty: a steady clock.
    TPlaybackPanel(QWidget* parent, IAudioPlayer* player, IMessageBox& messages, std::size_t sampleWindowBudgetBytes,
                   TMillisClock clock = {});
    ~TPlaybackPanel() override;

    // Follows the state: its recorders and selection; the play head goes to
    // its play position.  The state must outlive the panel.
    void connectTo(TProjectState& state);
    // The project whose recorders play; it must outlive the panel or be
    // replaced first.  nullptr: nothing to play.
    void setProject(const THydrophones* project);
    // The time selection that plays; the buttons work only while it exists.
    void setSelection(const TTimeRange& selection);

    // Shows the loop button as the player's looping is.
    void FrameShow();
    void btPlayClick();
    void btLoopClick();
    void puPhoneSelectMenuItemOnClick(TMenuItem* item);
    void playPhone(const THydrophone* phone);

    TPlaybackController& controller() { return *controller_; }

signals:
    // The time of the play head while playing (at most every 300 ms); NaN
    // when playback has ended.
    void playHeadMoved(double playbackHeadTime);

private:
    QPushButton* btPlay;
    QPushButton* btLoop;
    QProgressBar* pbLevel; // hidden except while playing
    QMenu* puPhoneSelect;

    void setUp(IAudioPlayer& player, IMessageBox& messages, std::size_t sampleWindowBudgetBytes, TMillisClock clock);
    void createControls();
    void updateEnabled();
    void showPlaying(bool playing);
    void showProgress(double levelFraction, TDateTime playbackHeadTime);
    void showLooping(bool looping);

    std::unique_ptr<IAudioPlayer> ownPlayer_;
    std::unique_ptr<TPlaybackController> controller_;
    bool hasSelection_ = false;
    bool playerFailed_ = false;
};

} // namespace snv
