#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

namespace snv {

class IProgress;
class TMainFrame;
struct TWrappedBool;

// A long step of a project frame, for the guard's lifetime: the cancel flag
// is cleared, Cancel is shown (or hidden for a step that cannot be
// cancelled), every other control of the frame is disabled (so no command can
// start while the step lets window messages run) and the processing panel
// shows the step's name.  The guard's end puts the panel and the controls
// back as they were, also when the step throws.  Guards nest.
//
// Disabling the controls takes the keyboard focus from them; the guard's
// end gives it back to the control that had it (a chart clicked for a
// selection keeps Ctrl+A), unless focus went elsewhere meanwhile.
class TLongStep {
public:
    TLongStep(TMainFrame& frame, const std::string& stepName, bool cancellable = true);
    ~TLongStep();
    TLongStep(const TLongStep&) = delete;
    TLongStep& operator=(const TLongStep&) = delete;

    void setStepName(const std::string& stepName);
    IProgress& progress();
    TWrappedBool& cancel();
    bool cancelled() const;

private:
    TMainFrame& frame_;
    bool contentWasEnabled_;
    bool panelWasVisible_;
    bool cancelWasVisible_;
    bool cancelWasEnabled_;
    QPointer<QWidget> focus_;
};

// A command of the frame that runs several long steps with questions between
// them (a batch of recordings): the frame's controls stay disabled, and the
// frame counts as busy, from the guard's start to its end, so nothing can
// start between two steps either.  The processing panel is left to the steps.
class TFrameBusy {
public:
    explicit TFrameBusy(TMainFrame& frame);
    ~TFrameBusy();
    TFrameBusy(const TFrameBusy&) = delete;
    TFrameBusy& operator=(const TFrameBusy&) = delete;

private:
    TMainFrame& frame_;
    bool contentWasEnabled_;
    QPointer<QWidget> focus_;
};

} // namespace snv
