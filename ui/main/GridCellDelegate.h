#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

namespace snv {

// How one cell of a recorder grid looks: its fill, and whether its text goes
// white (a dark recorder colour).
struct TGridCellLook {
    QColor fill = Qt::white;
    bool dark = false;
};

// Draws the cells of the frame's recorder grids: each cell is filled with the
// colour the grid gives it (from its left and top to its right - 2 and
// bottom - 1), and its text is written in white when the fill is a dark
// recorder colour, in the grid's own colour otherwise.
class TGridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TLookFunc = std::function<TGridCellLook(int row, int column)>;

    TGridCellDelegate(TLookFunc look, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TLookFunc look_;
};

// (0.299 R + 0.587 G + 0.114 B) / 255 of the colour's bytes.
double colourBrightness(const QColor& colour);

} // namespace snv
