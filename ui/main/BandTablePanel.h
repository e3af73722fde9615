#pragma once

#include "core/Medium.h"
#include "dsp/LevelsStatistics.h"
#include "ui/main/GridCellDelegate.h"

#include <QWidget>

#include <vector>

class QTableWidget;

namespace snv {

class TProjectState;

// The tab "Table": per recorder, the ten statistics and the SEL of every
// third-octave band over the selection.
class TBandTablePanel : public QWidget {
    Q_OBJECT
public:
    TBandTablePanel(TProjectState& state, QWidget* parent);

    void updateBandTable(const std::vector<TLevelsStatistics>& stats, TMedium medium);
    // Column 0 in the colour of the row's recorder (11 rows per recorder).
    TGridCellLook cellLook(int row, int column) const;

    QTableWidget* sgBands;

private:
    TProjectState& state_;
};

} // namespace snv
