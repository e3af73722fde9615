#pragma once

#include <QDialog>

#include <utility>

class QHideEvent;
class QShowEvent;

namespace snv {

class IMessageBox;
class IUserDialogs;
class TBackgroundJob;
class TCalculatingOverlay;

// What every analysis window is, whatever it is opened on: a modal window
// that computes on one background job while a "Calculating..." panel covers
// its chart.  Only the latest request's result reaches the window; hiding
// the window, or a new input, drops the running computation and waits for
// its worker, which may read the input in place.
class TAnalysisWindowBase : public QDialog {
    Q_OBJECT
public:
    ~TAnalysisWindowBase() override;

    // Shows the window modally through the user dialogs; QDialog::Accepted
    // or Rejected.
    int execute();
    // A computation was started and its result has not arrived yet.
    bool calculating() const;
    // Runs the computations; a test may pace it.
    TBackgroundJob& backgroundJob() { return *job_; }

signals:
    // A computation's result is shown.
    void calculationCompleted();

protected:
    // Messages and Yes/No questions go to messages, the modal showing and
    // file choices to dialogs; both outlive the window.
    TAnalysisWindowBase(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);

    // Puts the "Calculating..." panel over chart; called once, as the window
    // is built.  A failed computation hides it and shows its message.
    TCalculatingOverlay& coverWithOverlay(QWidget& chart);
    TCalculatingOverlay& overlay() const { return *overlay_; }
    TBackgroundJob& job() const { return *job_; }
    IMessageBox& messages() const { return messages_; }
    IUserDialogs& dialogs() const { return dialogs_; }
    // Stops the running computation and waits for its worker.
    void dropCalculation();

    // The program shows the window (a window restored by the window system
    // keeps what it showed).
    virtual void windowShown() = 0;
    // Hiding the window dropped the running computation.
    virtual void calculationDropped() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TBackgroundJob* job_;
    TCalculatingOverlay* overlay_ = nullptr;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
};

// An analysis window over what it was opened on, TInput, handed over in one
// call and kept until the next: it reads nothing of the project or the
// settings while open.
template <class TInput>
class TAnalysisWindow : public TAnalysisWindowBase {
public:
    // The worker may read the input: it ends before the input goes.
    ~TAnalysisWindow() override { dropCalculation(); }

    // What the next showings describe.
    void setInput(TInput input)
    {
        dropCalculation();
        input_ = std::move(input);
        inputChanged();
    }
    const TInput& input() const { return input_; }

protected:
    using TAnalysisWindowBase::TAnalysisWindowBase;

    // A new input is taken: the window lists its recorders.
    virtual void inputChanged() = 0;

    TInput input_;
};

} // namespace snv
