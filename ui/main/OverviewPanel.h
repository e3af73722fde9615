#pragma once

#include "dsp/LevelsStatistics.h"
#include "ui/main/GridCellDelegate.h"
#include "ui/main/LevelTables.h"

#include <QWidget>

#include <vector>

class QTableWidget;

namespace snv {

class TProjectState;

// The tab "Selection Overview": the legend (one row per recorder, whose
// cells switch its series and spectrogram, pick its colour and calibration,
// show its summary and export it) beside the overall levels of the selection.
class TOverviewPanel : public QWidget {
    Q_OBJECT
public:
    TOverviewPanel(TProjectState& state, QWidget* parent);

    void updateLegend(bool linearWeighting);
    void updateOverview(const std::vector<TLevelsStatistics>& stats, const TOverviewInputs& inputs);
    // The overview and the legend's export column show only with a selection.
    void setSelectionShown(bool shown);
    // The legend's look of a cell (recorder colour, flag colour, white).
    TGridCellLook legendCellLook(int row, int column) const;

    QTableWidget* sgLegend;
    QTableWidget* sgLevelsOverall;

signals:
    void legendPressed(int row, int column);

private:
    void fitLegendWidth();

    TProjectState& state_;
};

} // namespace snv
