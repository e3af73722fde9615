/*
 * Gives the program's table widgets text-based row deletion, column removal, clearing, width
 * fitting and tab-separated export. Cells are read and written through cellText and setCellText,
 * which treat a cell without an item as empty text and create an item on its first write. Width
 * fitting measures text in the grid's or the header's font, passes the numbers to the plain
 * functions autoSizedColumnWidth and headerSizedColumnWidth, and applies the result through the
 * local setColumnWidth. asText collects header and cell texts and leaves the joining to gridText.
 */
#include "ui/kit/StringGridHelper.h"

#include "core/Helper.h"

#include <QFontMetricsF>
#include <QHeaderView>

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

QString headerText(const QTableWidget& grid, int col)
{
    const QTableWidgetItem* item = grid.horizontalHeaderItem(col);
    return item ? item->text() : QString();
}

int roundedWidth(double w)
{
    return static_cast<int>(roundHalfEven(w));
}

// Sets the width exactly, also below the header's usual minimum.
void setColumnWidth(QTableWidget& grid, int col, int width)
{
    QHeaderView* header = grid.horizontalHeader();
    // The minimum is lowered and never restored, so it stays lowered for every later column of the
    // same header; std::max keeps a negative width from becoming a negative minimum.
    if (width < header->minimumSectionSize())
        header->setMinimumSectionSize(std::max(0, width));
    grid.setColumnWidth(col, width);
}

} // namespace

QString cellText(const QTableWidget& grid, int row, int col)
{
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget& grid, int row, int col, const QString& text)
{
    // An existing item is reused so only its text changes; a cell without one gets a new item,
    // which the grid takes over.
    if (QTableWidgetItem* item = grid.item(row, col))
        item->setText(text);
    else
        grid.setItem(row, col, new QTableWidgetItem(text));
}

void TStringGridHelper::deleteRow(QTableWidget& grid, int row)
{
    if (row < 0 || row >= grid.rowCount())
        return;
    // Only text moves up, cell by cell, then the last row is dropped. Example: 4 rows, delete row
    // 1: rows 1 and 2 take the text of rows 2 and 3, and the count becomes 3. Deleting the last
    // row skips the loop.
    for (int r = row; r <= grid.rowCount() - 2; ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            setCellText(grid, r, c, cellText(grid, r + 1, c));
    grid.setRowCount(grid.rowCount() - 1);
}

void TStringGridHelper::deleteColumn(QTableWidget& grid, int index)
{
    // An index outside the columns is ignored.
    if (index >= 0 && index < grid.columnCount())
        grid.removeColumn(index);
}

void TStringGridHelper::deleteAllColumns(QTableWidget& grid)
{
    // Rows stay; only the columns go.
    for (int c = grid.columnCount() - 1; c >= 0; --c)
        grid.removeColumn(c);
}

void TStringGridHelper::clearCells(QTableWidget& grid)
{
    // Cells without an item already read as empty, so no items are created here.
    for (int c = 0; c < grid.columnCount(); ++c)
        for (int r = 0; r < grid.rowCount(); ++r)
            if (QTableWidgetItem* item = grid.item(r, c))
                item->setText(QString());
}

void TStringGridHelper::autoSizeColumn(QTableWidget& grid, int col, int minWidth)
{
    if (col < 0 || col >= grid.columnCount())
        return;
    const QFontMetricsF metrics(grid.font());
    std::vector<double> widths;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QString text = cellText(grid, r, col);
        // Empty cells are left out of the measurement; if all are empty the width becomes
        // max(minWidth, 20).
        if (!text.isEmpty())
            widths.push_back(metrics.horizontalAdvance(text));
    }
    setColumnWidth(grid, col, autoSizedColumnWidth(widths, minWidth));
    grid.viewport()->update();
}

void TStringGridHelper::sizeColumnToHeader(QTableWidget& grid, int col, int minWidth)
{
    if (col < 0 || col >= grid.columnCount())
        return;
    const QString header = headerText(grid, col);
    const QFontMetricsF metrics(grid.horizontalHeader()->font());
    // A measured width is always passed here, so the per-character estimate is never used from
    // this path.
    setColumnWidth(grid, col, headerSizedColumnWidth(metrics.horizontalAdvance(header), header.size(), minWidth));
    grid.viewport()->update();
}

QString TStringGridHelper::asText(const QTableWidget& grid)
{
    QStringList headers;
    for (int c = 0; c < grid.columnCount(); ++c)
        headers << headerText(grid, c);
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(grid.rowCount()));
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << cellText(grid, r, c);
        rows.push_back(cells);
    }
    return gridText(headers, rows);
}

int autoSizedColumnWidth(const std::vector<double>& nonEmptyCellWidths, int minWidth)
{
    double widest = 0;
    for (double w : nonEmptyCellWidths)
        widest = std::max(widest, w);
    // Example: widths {40.0, 73.0} with minWidth 80 give 73 + 20 = 93, which is above 80, so 93.
    return std::max(minWidth, roundedWidth(widest) + 20);
}

int headerSizedColumnWidth(std::optional<double> measuredHeaderWidth, qsizetype headerLength, int minWidth)
{
    // Without a measurement each character counts 7: "200000 Hz" has 9 characters, 63 + 10 = 73,
    // above a minimum of 50; a negative width is clamped to 0 first.
    const double w = measuredHeaderWidth ? *measuredHeaderWidth : 7.0 * static_cast<double>(headerLength);
    return std::max(minWidth, roundedWidth(std::max(0.0, w)) + 10);
}

QString gridText(const QStringList& headers, const std::vector<QStringList>& rows)
{
    const QString tab = QStringLiteral("\t");
    const QString crlf = QStringLiteral("\r\n");
    // The header line always ends with CRLF, even with no rows, while the last row gets none.
    // Example: headers {A, B} and one row {1, 2} give "A\tB\r\n1\t2".
    QString text = headers.join(tab) + crlf;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            text += crlf;
        text += rows[r].join(tab);
    }
    return text;
}

} // namespace snv
