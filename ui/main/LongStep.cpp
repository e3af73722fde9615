#include "ui/main/LongStep.h"

#include "ui/main/MainFrame.h"
#include "ui/main/QtDateTime.h"

#include "core/Progress.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace snv {

TLongStep::TLongStep(TMainFrame& frame, const std::string& stepName, bool cancellable)
    : frame_(frame),
      contentWasEnabled_(frame.lyContent->isEnabled()),
      panelWasVisible_(frame.pnProcessing->isVisible()),
      cancelWasVisible_(!frame.btCancel->isHidden()),
      cancelWasEnabled_(frame.btCancel->isEnabled())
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
    : frame_(frame), contentWasEnabled_(frame.lyContent->isEnabled())
{
    frame_.lyContent->setEnabled(false);
    ++frame_.longStepDepth_;
}

TFrameBusy::~TFrameBusy()
{
    --frame_.longStepDepth_;
    frame_.lyContent->setEnabled(contentWasEnabled_);
}

} // namespace snv
