#include "ui/analysis/CalculatingOverlay.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace snv {

TCalculatingOverlay::TCalculatingOverlay(QWidget* host) : QFrame(host)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedSize(220, 80);
    auto* column = new QVBoxLayout(this);
    lbCalculating = new QLabel("Calculating...", this);
    lbCalculating->setAlignment(Qt::AlignCenter);
    pbCalculating = new QProgressBar(this);
    pbCalculating->setTextVisible(false);
    pbCalculating->setRange(0, 0); // busy: the computation does not count its steps
    column->addWidget(lbCalculating);
    column->addWidget(pbCalculating);
    host->installEventFilter(this);
    hide();
}

void TCalculatingOverlay::showBusy(const QString& text)
{
    lbCalculating->setText(text);
    centre();
    show();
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
    move((host->width() - width()) / 2, (host->height() - height()) / 2);
}

} // namespace snv
