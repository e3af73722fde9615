#include "ui/main/GridCellDelegate.h"

#include <QPainter>

namespace snv {

TGridCellDelegate::TGridCellDelegate(TLookFunc look, QObject* parent)
    : QStyledItemDelegate(parent), look_(std::move(look))
{
}

void TGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TGridCellLook look = look_ ? look_(index.row(), index.column()) : TGridCellLook{};
    const QRect cell = option.rect;
    const QRect filled(cell.left(), cell.top(), cell.width() - 2, cell.height() - 1);
    painter->save();
    painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), cell.height()), Qt::white);
    painter->fillRect(filled, look.fill);
    painter->restore();

    if (look.dark) {
        painter->save();
        painter->setPen(Qt::white);
        painter->setFont(option.font);
        const QRect textRect = cell.adjusted(2, 2, 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    QStyleOptionViewItem plain(option);
    plain.backgroundBrush = Qt::NoBrush;
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);
}

double colourBrightness(const QColor& colour)
{
    return (0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue()) / 255.0;
}

} // namespace snv
