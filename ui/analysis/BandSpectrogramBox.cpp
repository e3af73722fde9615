/*
 * A plain widget that paints the picture handed to it and forwards resize, mouse-move and
 * mouse-leave events to optional callbacks.
 */
#include "ui/analysis/BandSpectrogramBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace snv {

TBandSpectrogramBox::TBandSpectrogramBox(QWidget* parent) : QWidget(parent)
{
    // Moves are reported even with no button held.
    setMouseTracking(true);
    setMinimumSize(300, 150);
}

void TBandSpectrogramBox::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

void TBandSpectrogramBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Drawn unscaled at the corner; the white fill shows wherever the picture is smaller than the
    // box.
    if (!picture_.isNull())
        painter.drawImage(0, 0, picture_);
}

void TBandSpectrogramBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (onResize)
        onResize();
}

void TBandSpectrogramBox::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove)
        onMouseMove(event->position().x(), event->position().y());
}

void TBandSpectrogramBox::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (onMouseLeave)
        onMouseLeave();
}

} // namespace snv
