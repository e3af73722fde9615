/*
 * Moves text tables into Qt grids and grids into text. fillGrid rebuilds a QTableWidget's columns,
 * headers, widths and cells from a table. tableText pads or trims each row to the header count
 * before handing the rows to gridText. recorderGrid makes an empty, read-only, unselectable grid
 * with the given headers.
 */
#include "ui/project/TextTableGrid.h"

#include "ui/kit/QtDateTime.h"
#include "ui/kit/StringGridHelper.h"

#include <QHeaderView>

namespace snv {

void fillGrid(QTableWidget& grid, const TTextTable& table)
{
    // Repainting is held back while items are created and is turned back on at the end.
    grid.setUpdatesEnabled(false);
    // Old cell items are removed before the new row and column counts are set.
    grid.clearContents();
    const int columns = static_cast<int>(table.columns.size());
    grid.setColumnCount(columns);
    grid.setRowCount(static_cast<int>(table.rows.size()));
    for (int c = 0; c < columns; ++c) {
        const TTableColumn& column = table.columns[static_cast<std::size_t>(c)];
        grid.setHorizontalHeaderItem(c, new QTableWidgetItem(qstr(column.header)));
        grid.setColumnWidth(c, column.width);
    }
    for (int r = 0; r < static_cast<int>(table.rows.size()); ++r) {
        const std::vector<std::string>& row = table.rows[static_cast<std::size_t>(r)];
        // A short row leaves its last cells empty; cells beyond the column count are dropped.
        for (int c = 0; c < columns && c < static_cast<int>(row.size()); ++c)
            grid.setItem(r, c, new QTableWidgetItem(qstr(row[static_cast<std::size_t>(c)])));
    }
    grid.setUpdatesEnabled(true);
}

QString tableText(const TTextTable& table)
{
    QStringList headers;
    for (const TTableColumn& column : table.columns)
        headers << qstr(column.header);
    std::vector<QStringList> rows;
    rows.reserve(table.rows.size());
    for (const std::vector<std::string>& row : table.rows) {
        QStringList cells;
        // Each line gets exactly one cell per header: missing cells become empty strings, and
        // extra ones are dropped.
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            cells << (c < row.size() ? qstr(row[c]) : QString());
        rows.push_back(cells);
    }
    return gridText(headers, rows);
}

QTableWidget* recorderGrid(QWidget* parent, const QStringList& headers)
{
    // Starts with no rows; the column count follows the headers.
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    // Fixed row height of 20 pixels for every row.
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    return table;
}

} // namespace snv
