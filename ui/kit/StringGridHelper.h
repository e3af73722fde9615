#pragma once

#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <optional>
#include <vector>

namespace snv {

// Row and column operations and the text export of the program's grids.
struct TStringGridHelper {
    // Every row below moves up by one, then the row count drops by one.
    static void deleteRow(QTableWidget& grid, int row);
    static void deleteColumn(QTableWidget& grid, int index);
    static void deleteAllColumns(QTableWidget& grid);
    // Every cell becomes empty text.
    static void clearCells(QTableWidget& grid);
    // Width: the widest non-empty cell text of the column + 20, at least minWidth.
    static void autoSizeColumn(QTableWidget& grid, int col, int minWidth);
    // Width: the header text's width + 10, at least minWidth.
    static void sizeColumnToHeader(QTableWidget& grid, int col, int minWidth);
    // Headers joined by TAB, CRLF, then the rows (cells joined by TAB)
    // separated by CRLF.
    static QString asText(const QTableWidget& grid);
};

// The arithmetic of the helpers above.  A width not measured (no means of
// measuring text) is nullopt.
int autoSizedColumnWidth(const std::vector<double>& nonEmptyCellWidths, int minWidth);
int headerSizedColumnWidth(std::optional<double> measuredHeaderWidth, qsizetype headerLength, int minWidth);
QString gridText(const QStringList& headers, const std::vector<QStringList>& rows);

// The text of a cell; empty for a cell without an item.
QString cellText(const QTableWidget& grid, int row, int col);
void setCellText(QTableWidget& grid, int row, int col, const QString& text);

} // namespace snv
