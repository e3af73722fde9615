#include "ui/main/SideToggleButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace snv {

TSideToggleButton::TSideToggleButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCheckable(true);
}

void TSideToggleButton::setVertical(bool vertical)
{
    if (vertical_ == vertical)
        return;
    vertical_ = vertical;
    updateGeometry();
    update();
}

QSize TSideToggleButton::sizeHint() const
{
    const QSize size = QPushButton::sizeHint();
    return vertical_ ? size.transposed() : size;
}

QSize TSideToggleButton::minimumSizeHint() const
{
    const QSize size = QPushButton::minimumSizeHint();
    return vertical_ ? size.transposed() : size;
}

void TSideToggleButton::paintEvent(QPaintEvent* event)
{
    if (!vertical_) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    // The label turned a quarter to the left, centred on the strip.
    painter.translate(0, height());
    painter.rotate(-90);
    const QRect turned(0, 0, height(), width());
    painter.setPen(option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(turned, Qt::AlignCenter, text);
}

} // namespace snv
