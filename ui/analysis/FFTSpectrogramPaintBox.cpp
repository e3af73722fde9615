/*
 * Paints the held picture unscaled at the top left over a white fill, and emits resized after
 * every size change so that the owner can supply a picture of the new size.
 */
#include "ui/analysis/FFTSpectrogramPaintBox.h"

#include <QPainter>

namespace snv {

TFFTSpectrogramPaintBox::TFFTSpectrogramPaintBox(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills every pixel with white first, so Qt need not erase the background before
    // painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 120);
}

void TFFTSpectrogramPaintBox::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

void TFFTSpectrogramPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!picture_.isNull())
        painter.drawImage(0, 0, picture_);
}

void TFFTSpectrogramPaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

} // namespace snv
