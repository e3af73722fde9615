/*
 * Builds the frame's processing panel and implements ILongSteps over it. beginStep and beginBusy
 * push a TSaved record of the content's enabled state, the panel's visibility, Cancel's state and
 * the focused content control, then disable the content. endStep and endBusy pop the last record
 * and restore from it, so nested steps unwind in reverse order. An event filter on the frame
 * re-centres the panel when the frame resizes while it shows. Cancel and requestStop only set the
 * flag the running step reads through cancelFlag.
 */
#include "ui/main/ProcessingPanel.h"

#include "ui/kit/ProgressBarProgress.h"
#include "ui/kit/QtDateTime.h"
#include "ui/main/ObjectNames.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace snv {

TProcessingPanel::TProcessingPanel(QWidget* frame, QWidget* content) : QFrame(frame), content_(content)
{
    setObjectName(QStringLiteral("pnProcessing"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The resting size is also restored each time the panel hides.
    resize(restingWidth, restingHeight);
    auto* panel = new QVBoxLayout(this);
    pnProgress = new QWidget(this);
    panel->addWidget(pnProgress);

    auto* column = new QVBoxLayout(pnProgress);
    auto* labels = new QHBoxLayout;
    lbCurrentFile = new QLabel(pnProgress);
    lbProcessing = new QLabel(pnProgress);
    labels->addWidget(lbCurrentFile);
    labels->addWidget(lbProcessing, 1);
    column->addLayout(labels);
    pb = new QProgressBar(pnProgress);
    pb->setTextVisible(false);
    column->addWidget(pb);
    auto* buttons = new QHBoxLayout;
    btCancel = new QPushButton(QStringLiteral("Cancel"), pnProgress);
    nameObjects({{pnProgress, "pnProgress"},
                 {lbCurrentFile, "lbCurrentFile"},
                 {lbProcessing, "lbProcessing"},
                 {pb, "pb"},
                 {btCancel, "btCancel"}});
    buttons->addStretch(1);
    buttons->addWidget(btCancel);
    column->addLayout(buttons);

    progress_ = std::make_unique<TProgressBarProgress>(pb, lbProcessing);
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    if (frame)
        frame->installEventFilter(this);
    hide();
}

TProcessingPanel::~TProcessingPanel() = default;

void TProcessingPanel::place()
{
    const QWidget* frame = parentWidget();
    if (!frame)
        return;
    // Half the frame's width at the panel's own height, centred: a 1000×800 frame with height 120
    // gives x 250, y 340, width 500.
    const int w = frame->width() / 2;
    const int h = height();
    setGeometry((frame->width() - w) / 2, (frame->height() - h) / 2, w, h);
}

void TProcessingPanel::showPanel(bool show)
{
    if (show) {
        place();
        QFrame::show();
        raise();
    } else {
        hide();
        resize(restingWidth, restingHeight);
        lbCurrentFile->hide();
        lbProcessing->hide();
    }
    QCoreApplication::processEvents();
}

bool TProcessingPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only while shown; the event always continues to QFrame's handling.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void TProcessingPanel::btCancelClick()
{
    cancel_.set(true);
}

void TProcessingPanel::lockContent()
{
    // Only the outermost lock clears a stop request, so a stop asked during nested steps holds
    // until all have ended.
    if (saved_.empty())
        stopRequested_ = false;
    TSaved saved;
    saved.contentEnabled = content_->isEnabled();
    saved.panelVisible = isVisible();
    saved.cancelVisible = !btCancel->isHidden();
    saved.cancelEnabled = btCancel->isEnabled();
    // Only a focused control inside the content is saved; focus elsewhere is left alone.
    if (QWidget* focus = QApplication::focusWidget(); focus && content_->isAncestorOf(focus))
        saved.focus = focus;
    saved_.push_back(saved);
    // Locked first: showing the panel lets pending clicks run.
    content_->setEnabled(false);
}

void TProcessingPanel::beginStep(const std::string& stepName, bool cancellable)
{
    lockContent();
    btCancel->setVisible(cancellable);
    btCancel->setEnabled(true);
    // Each step starts uncancelled with Cancel enabled, even when cancellable hides it.
    cancel_.set(false);
    progress_->setPosition(0);
    showPanel(true);
    setStepName(stepName);
}

void TProcessingPanel::endStep()
{
    // Must pair with a beginStep or beginBusy; it takes the record the matching begin pushed.
    const TSaved saved = saved_.back();
    saved_.pop_back();
    btCancel->setVisible(saved.cancelVisible);
    btCancel->setEnabled(saved.cancelEnabled);
    // Hides the panel only if it was hidden when this step began, so an inner step's end keeps an
    // outer step's panel up.
    if (!saved.panelVisible)
        showPanel(false);
    unlockContent(saved);
}

void TProcessingPanel::unlockContent(const TSaved& saved)
{
    content_->setEnabled(saved.contentEnabled);
    QWidget* focus = saved.focus;
    // No focus return while an outer lock keeps the content disabled, or when the saved control
    // was deleted (the QPointer is then null), disabled or hidden.
    if (!focus || !content_->isEnabled() || !focus->isEnabled() || !focus->isVisible())
        return;
    // Cancel is no place to leave the focus.
    QWidget* now = QApplication::focusWidget();
    // Takes the focus back only when nothing has it, the control already has it, or it sits on
    // this panel; focus moved elsewhere meanwhile stays there.
    if (!now || now == focus || isAncestorOf(now))
        focus->setFocus(Qt::OtherFocusReason);
}

void TProcessingPanel::setStepName(const std::string& stepName)
{
    lbProcessing->setText(qstr(stepName));
    lbProcessing->show();
}

IProgress& TProcessingPanel::progress()
{
    return *progress_;
}

void TProcessingPanel::setCancelEnabled(bool enabled)
{
    btCancel->setEnabled(enabled);
}

void TProcessingPanel::setCurrentFile(const std::string& fileName)
{
    if (fileName.empty()) {
        lbCurrentFile->clear();
        // An empty name also collapses the label's width, so the step name takes the row.
        lbCurrentFile->setFixedWidth(0);
        return;
    }
    // Shows only the file's name with a colon, and fixes the label 10 pixels wider than that text.
    lbCurrentFile->setText(qstr(std::filesystem::path(fileName).filename().string()) + QStringLiteral(":"));
    lbCurrentFile->setFixedWidth(lbCurrentFile->fontMetrics().horizontalAdvance(lbCurrentFile->text()) + 10);
    lbCurrentFile->show();
}

void TProcessingPanel::beginBusy()
{
    // Locks the content without showing the panel or touching Cancel; endBusy pops the same
    // record.
    lockContent();
}

void TProcessingPanel::endBusy()
{
    const TSaved saved = saved_.back();
    saved_.pop_back();
    unlockContent(saved);
}

void TProcessingPanel::requestStop()
{
    // Sets the cancel flag as well, so a running step sees the stop through it.
    stopRequested_ = true;
    cancel_.set(true);
}

} // namespace snv
