#pragma once

#include "ui/main/GridCellDelegate.h"
#include "ui/project/ProjectState.h"

#include <QWidget>

class QTableWidget;

namespace snv {

class TSelectionStatistics;

// The tab "Selection Overview": the legend (one row per recorder, whose
// cells switch its series and spectrogram, pick its colour and calibration,
// show its summary and export it: legendPressed) beside the overall levels
// of the selection.  The legend follows the recorders and the weighting, the
// overall levels follow the selection statistics; the overview and the
// legend's export column show only while a selection exists.
class TOverviewPanel : public QWidget {
    Q_OBJECT
public:
    TOverviewPanel(TProjectState& state, TSelectionStatistics& statistics, QWidget* parent);

    void updateLegend();
    void updateOverview();
    // The legend and the overall levels without rows.
    void clearGrids();
    // The legend's look of a cell (recorder colour, flag colour, white).
    TGridCellLook legendCellLook(int row, int column) const;

signals:
    // A press on the legend's row and column (any button): the recorder
    // commands act on it.
    void legendPressed(int row, int column);

private:
    QTableWidget* sgLegend;
    QTableWidget* sgLevelsOverall;

    void onStateChanged(TStateChanges what);
    void setSelectionShown(bool shown);
    void fitLegendWidth();

    TProjectState& state_;
    TSelectionStatistics& statistics_;
};

} // namespace snv
