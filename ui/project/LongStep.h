#pragma once

#include <string>

namespace snv {

class IProgress;
struct TWrappedBool;

// Where a frame's long steps show themselves: the processing panel with its
// step name, progress bar and Cancel, which locks every other control of the
// frame while a step runs (the step lets window messages run, so nothing
// else may start meanwhile).  Commands and views run their steps through it
// with TLongStep and TBusyGuard.
class ILongSteps {
public:
    virtual ~ILongSteps() = default;

    // A step starts: the cancel flag cleared, Cancel shown (or hidden for a
    // step that cannot be cancelled), the progress at 0, the controls
    // locked, the panel showing the step's name.  Steps nest; the end of one
    // puts back what its start found.
    virtual void beginStep(const std::string& stepName, bool cancellable) = 0;
    virtual void endStep() = 0;
    virtual void setStepName(const std::string& stepName) = 0;
    virtual IProgress& progress() = 0;
    virtual TWrappedBool& cancelFlag() = 0;
    // Cancel shown but taking no clicks, for a write that must finish.
    virtual void setCancelEnabled(bool enabled) = 0;
    // The name of the file a step works on, before the step's name; an
    // empty name hides it.
    virtual void setCurrentFile(const std::string& fileName) = 0;

    // The controls stay locked between the steps of one command too.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
    // True while a step or a busy command runs.
    virtual bool busy() const = 0;

    // The window is to close: the running step is cancelled and a command of
    // several steps stops after it.  Cleared when the next command starts.
    virtual void requestStop() = 0;
    virtual bool stopRequested() const = 0;
};

// One long step for the guard's lifetime; its end puts the panel and the
// controls back also when the step throws.
class TLongStep {
public:
    TLongStep(ILongSteps& steps, const std::string& stepName, bool cancellable = true);
    ~TLongStep();
    TLongStep(const TLongStep&) = delete;
    TLongStep& operator=(const TLongStep&) = delete;

    void setStepName(const std::string& stepName);
    IProgress& progress();
    TWrappedBool& cancel();
    bool cancelled() const;

private:
    ILongSteps& steps_;
};

// A command that runs several long steps with questions between them (a
// batch of recordings): the controls stay locked, and the frame counts as
// busy, from the guard's start to its end.  The panel is left to the steps.
class TBusyGuard {
public:
    explicit TBusyGuard(ILongSteps& steps);
    ~TBusyGuard();
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    ILongSteps& steps_;
};

} // namespace snv
