/*
 * Implements the shared analysis window. It owns one background job whose progress moves the
 * overlay, and whose failure hides the overlay and shows the message. When the program shows the
 * window, windowShown runs. When the program hides it, the job is cancelled and waited for, the
 * overlay is hidden and calculationDropped runs. Show and hide events from the window system skip
 * these steps.
 */
#include "ui/analysis/AnalysisWindow.h"

#include "core/MessageBox.h"
#include "ui/analysis/BackgroundJob.h"
#include "ui/analysis/CalculatingOverlay.h"
#include "ui/kit/UserDialogs.h"

#include <QHideEvent>
#include <QShowEvent>

namespace snv {

TAnalysisWindowBase::TAnalysisWindowBase(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs)
    : QDialog(owner), job_(new TBackgroundJob(this)), messages_(messages), dialogs_(dialogs)
{
    job_->onProgress = [this](std::int64_t done, std::int64_t total) {
        // The overlay stays null until coverWithOverlay runs, so progress reported before then is
        // ignored.
        if (overlay_)
            overlay_->setProgress(done, total);
    };
    job_->onFailed = [this](const std::string& message) {
        if (overlay_)
            overlay_->hide();
        messages_.showError(message);
    };
}

TAnalysisWindowBase::~TAnalysisWindowBase() = default;

int TAnalysisWindowBase::execute()
{
    return dialogs_.execModal(*this);
}

bool TAnalysisWindowBase::calculating() const
{
    return job_->running();
}

TCalculatingOverlay& TAnalysisWindowBase::coverWithOverlay(QWidget& chart)
{
    overlay_ = new TCalculatingOverlay(&chart);
    return *overlay_;
}

void TAnalysisWindowBase::dropCalculation()
{
    job_->cancelAndWait();
}

void TAnalysisWindowBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        windowShown();
}

void TAnalysisWindowBase::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        // Waiting for the worker to end before calculationDropped means no computation is still
        // running when the window reacts.
        job_->cancelAndWait();
        if (overlay_)
            overlay_->hide();
        calculationDropped();
    }
    QDialog::hideEvent(event);
}

} // namespace snv
