#pragma once

#include "ui/project/LevelTables.h"

#include <QTableWidget>

namespace snv {

// Copies a table's headers, widths and texts into a grid (columns and rows
// made anew), with repainting held back until it is done.
void fillGrid(QTableWidget& grid, const TTextTable& table);

// The table as a grid holding it gives it as text: the headers, then the
// rows, TAB between cells and CRLF between lines.
QString tableText(const TTextTable& table);

// A read-only grid without row headers or selection, with the given headers.
QTableWidget* recorderGrid(QWidget* parent, const QStringList& headers);

} // namespace snv
