#pragma once

#include "core/Medium.h"
#include "core/Percentile.h"
#include "ui/project/BandChartImage.h"
#include "ui/project/BandChartValues.h"
#include "ui/project/ProjectState.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QCustomPlot;
class QCPBarsGroup;
class QCPTextElement;
class QLabel;
class QListWidget;

namespace snv {

class TSelectionStatistics;

// The tab "Chart": the third-octave band chart of the selection, one bar
// series per recorder, with the statistic list beside it and the "Auto Y
// Axis" box under it.  It draws from the selection statistics whenever they
// change, and again from the same statistics when another statistic is
// chosen, the axis box is switched or a recorder's colour changes.
class TBandChartPanel : public QWidget, public IBandChartImage {
    Q_OBJECT
public:
    TBandChartPanel(TProjectState& state, TSelectionStatistics& statistics, QWidget* parent);

    // The ten statistics of the medium, each carrying its ordinal, then "SEL";
    // the first chosen.
    void fillParameterList(TMedium medium);
    TBandStatistic chosenStatistic() const;
    QString chosenParameterText() const;

    // Redraws the chart from the statistics.
    void updateBandChart();
    // The left axis's maximum when "Auto Y Axis" is not ticked.
    double fixedAxisMaximum() const { return fixedAxisMaximum_; }
    // How many times the chart was drawn.
    int draws() const { return draws_; }

    std::string chosenParameterName() const override;
    void saveImage(const std::string& fileName, const std::string& title) override;

    // The percentiles of the band chart's menu, which is never shown.
    const TPercentiles& percentiles() const { return percentiles_; }

private:
    TPercentiles percentiles_{TPercentile::L10, TPercentile::L90};
    QCustomPlot* chSpectrumBands;
    QCPTextElement* title; // hidden; shown for a saved image
    QCheckBox* chYMax;     // "Auto Y Axis"
    QLabel* lbNoBandData;
    QListWidget* ltParameters;

    void layOutWhereItsTabShows();

    TProjectState& state_;
    TSelectionStatistics& statistics_;
    int draws_ = 0;
    double fixedAxisMaximum_ = 50;
    QCPBarsGroup* barsGroup_; // the recorders' bars side by side
};

} // namespace snv
