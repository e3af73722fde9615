#include "ui/main/LongStep.h"

#include "ui/main/MainFrame.h"
#include "ui/main/QtDateTime.h"

#include "core/Progress.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace snv {

namespace {

// The control of the frame's content that has the keyboard focus, if any.
QWidget* focusInContent(const TMainFrame& frame)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && frame.lyContent->isAncestorOf(focus) ? focus : nullptr;
}

// Gives the focus back to the control that had it before the content was
// disabled, unless another control (a dialog's, say) has it now.  The
// processing panel's Cancel does not count: it is no place to leave it.
void restoreFocus(const TMainFrame& frame, QWidget* focus)
{
    if (!focus || !frame.lyContent->isEnabled() || !focus->isEnabled() || !focus->isVisible())
        return;
    QWidget* now = QApplication::focusWidget();
    if (!now || now == focus || frame.pnProcessing->isAncestorOf(now))
        focus->setFocus(Qt::OtherFocusReason);
}

} // namespace

TLongStep::TLongStep(TMainFrame& frame, const std::string& stepName, bool cancellable)
    : frame_(frame),
      contentWasEnabled_(frame.lyContent->isEnabled()),
      panelWasVisible_(frame.pnProcessing->isVisible()),
      cancelWasVisible_(!frame.btCancel->isHidden()),
      cancelWasEnabled_(frame.btCancel->isEnabled()),
      focus_(focusInContent(frame))
{
    // Disabled first: the panel's showing lets pending clicks run.
    frame_.lyContent->setEnabled(false);
    ++frame_.longStepDepth_;
    frame_.btCancel->setVisible(cancellable);
    frame_.btCancel->setEnabled(true);
    frame_.cancel->set(false);
    frame_.progress().setPosition(0);
    frame_.showProcessingPanel(true);
    setStepName(stepName);
}

TLongStep::~TLongStep()
{
    --frame_.longStepDepth_;
    frame_.btCancel->setVisible(cancelWasVisible_);
    frame_.btCancel->setEnabled(cancelWasEnabled_);
    if (!panelWasVisible_)
        frame_.showProcessingPanel(false);
    frame_.lyContent->setEnabled(contentWasEnabled_);
    restoreFocus(frame_, focus_);
}

void TLongStep::setStepName(const std::string& stepName)
{
    frame_.lbProcessing->setText(qstr(stepName));
    frame_.lbProcessing->show();
}

IProgress& TLongStep::progress()
{
    return frame_.progress();
}

TWrappedBool& TLongStep::cancel()
{
    return *frame_.cancel;
}

bool TLongStep::cancelled() const
{
    return frame_.cancel->isSet();
}

TFrameBusy::TFrameBusy(TMainFrame& frame)
    : frame_(frame), contentWasEnabled_(frame.lyContent->isEnabled()), focus_(focusInContent(frame))
{
    frame_.lyContent->setEnabled(false);
    ++frame_.longStepDepth_;
}

TFrameBusy::~TFrameBusy()
{
    --frame_.longStepDepth_;
    frame_.lyContent->setEnabled(contentWasEnabled_);
    restoreFocus(frame_, focus_);
}

} // namespace snv
