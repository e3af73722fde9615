#pragma once

#include "core/WrappedBool.h"
#include "ui/project/LongStep.h"

#include <QFrame>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace snv {

class TProgressBarProgress;

// The processing panel of a project frame: centred over the frame while a
// long step runs, with the file and the step's name, the progress bar and
// Cancel.  While a step runs every control in `content` is locked; Cancel
// only sets the cancel flag.  Locking takes the keyboard focus from the
// controls; the end of the step gives it back to the control that had it
// (a chart clicked for a selection keeps Ctrl+A), unless the focus went
// elsewhere meanwhile.
class TProcessingPanel : public QFrame, public ILongSteps {
    Q_OBJECT
public:
    // Placed over frame (its parent); locks content during steps.
    TProcessingPanel(QWidget* frame, QWidget* content);
    ~TProcessingPanel() override;

    // Shows the panel centred at half the frame's width, or hides it at its
    // resting size with its labels; window messages run at once, so the
    // change is drawn.
    void showPanel(bool show);
    // Sets the cancel flag and nothing else.
    void btCancelClick();

    void beginStep(const std::string& stepName, bool cancellable) override;
    void endStep() override;
    void setStepName(const std::string& stepName) override;
    IProgress& progress() override;
    TWrappedBool& cancelFlag() override { return cancel_; }
    void setCancelEnabled(bool enabled) override;
    void setCurrentFile(const std::string& fileName) override;
    void beginBusy() override;
    void endBusy() override;
    bool busy() const override { return !saved_.empty(); }
    void requestStop() override;
    bool stopRequested() const override { return stopRequested_; }

    static constexpr int restingWidth = 600;
    static constexpr int restingHeight = 120;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* pnProgress;
    QLabel* lbCurrentFile;
    QLabel* lbProcessing;
    QProgressBar* pb;
    QPushButton* btCancel;

    // What a step or a busy command found when it started.
    struct TSaved {
        bool contentEnabled = true;
        bool panelVisible = false;
        bool cancelVisible = true;
        bool cancelEnabled = true;
        QPointer<QWidget> focus; // the control of the content that had the focus
    };
    void lockContent();
    void unlockContent(const TSaved& saved);
    void place();

    QWidget* content_;
    std::unique_ptr<TProgressBarProgress> progress_;
    TWrappedBool cancel_;
    std::vector<TSaved> saved_;
    bool stopRequested_ = false;
};

} // namespace snv
