#pragma once

#include "ui/main/GridCellDelegate.h"

#include <QWidget>

class QTableWidget;

namespace snv {

class TProjectState;
class TSelectionStatistics;

// The tab "Table": per recorder, the ten statistics and the SEL of every
// third-octave band over the selection, refilled whenever the selection
// statistics change.
class TBandTablePanel : public QWidget {
    Q_OBJECT
public:
    TBandTablePanel(TProjectState& state, TSelectionStatistics& statistics, QWidget* parent);

    void updateBandTable();
    // The table without rows.
    void clearGrid();
    // Column 0 in the colour of the row's recorder (11 rows per recorder).
    TGridCellLook cellLook(int row, int column) const;

private:
    QTableWidget* sgBands;

    TProjectState& state_;
    TSelectionStatistics& statistics_;
};

} // namespace snv
