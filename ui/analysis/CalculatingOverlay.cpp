/*
 * A fixed-size panel that floats centred over its host widget while a computation runs, with a
 * label and a progress bar that is either indeterminate or filled to a share. It watches its
 * host's resize events to stay centred and raises itself above its siblings when shown.
 */
#include "ui/analysis/CalculatingOverlay.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace snv {

TCalculatingOverlay::TCalculatingOverlay(QWidget* host) : QFrame(host)
{
    setObjectName("lyCalculating");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedSize(220, 80);
    auto* column = new QVBoxLayout(this);
    lbCalculating_ = new QLabel("Calculating...", this);
    lbCalculating_->setAlignment(Qt::AlignCenter);
    pbCalculating_ = new QProgressBar(this);
    pbCalculating_->setTextVisible(false);
    pbCalculating_->setRange(0, 0); // busy: the computation does not count its steps
    column->addWidget(lbCalculating_);
    column->addWidget(pbCalculating_);
    // Watching the host keeps the panel centred whenever the host is resized.
    host->installEventFilter(this);
    hide();
}

void TCalculatingOverlay::addCancelButton(std::function<void()> onCancel)
{
    auto* button = new QPushButton("Cancel", this);
    button->setObjectName("btCancel");
    layout()->addWidget(button);
    layout()->setAlignment(button, Qt::AlignHCenter);
    // Made taller to make room for the button.
    setFixedSize(220, 90);
    connect(button, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
}

void TCalculatingOverlay::showBusy(const QString& text)
{
    pbCalculating_->setRange(0, 0);
    showOnTop(text);
}

void TCalculatingOverlay::showCounting(const QString& text)
{
    // A determinate bar that shows empty until the first setProgress.
    pbCalculating_->setRange(0, 1);
    pbCalculating_->setValue(0);
    showOnTop(text);
}

void TCalculatingOverlay::setProgress(std::int64_t done, std::int64_t total)
{
    // Scaled to the bar's int range.
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0;
    // Example: done 250 of a total of 1000 gives a value of 250 out of 1000; a total of zero shows
    // an empty bar.
    pbCalculating_->setRange(0, 1000);
    pbCalculating_->setValue(static_cast<int>(share * 1000));
}

QString TCalculatingOverlay::text() const
{
    return lbCalculating_->text();
}

void TCalculatingOverlay::showOnTop(const QString& text)
{
    lbCalculating_->setText(text);
    centre();
    show();
    // Raised so that widgets added to the host later do not cover it.
    raise();
}

bool TCalculatingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        centre();
    return QFrame::eventFilter(watched, event);
}

void TCalculatingOverlay::centre()
{
    const QWidget* host = parentWidget();
    // A host of 800 by 600 puts the 220 by 80 panel at (290, 260); a host smaller than the panel
    // gives negative offsets.
    move((host->width() - width()) / 2, (host->height() - height()) / 2);
}

} // namespace snv
