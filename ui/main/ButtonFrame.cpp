#include "ui/main/ButtonFrame.h"

#include <QMouseEvent>

namespace snv {

TButtonFrame::TButtonFrame(QWidget* parent)
    : QToolButton(parent)
{
    setCheckable(true);
}

void TButtonFrame::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown) {
        onMouseDown(*this, event->button(), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

} // namespace snv
