#pragma once

#include "core/Medium.h"
#include "dsp/LevelsStatistics.h"
#include "ui/main/BandChartValues.h"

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

class THydrophones;
class TWeighting;

// The tab "Chart": the third-octave band chart of the selection, one bar
// series per recorder, with the statistic list beside it and the "Auto Y
// Axis" box under it.
class TBandChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit TBandChartPanel(QWidget* parent);

    // The ten statistics of the medium, each carrying its ordinal, then "SEL";
    // the first chosen.
    void fillParameterList(TMedium medium);
    TBandStatistic chosenStatistic() const;
    QString chosenParameterText() const;

    // Redraws the chart from one statistics element per recorder.
    void updateBandChart(const std::vector<TLevelsStatistics>& stats, const THydrophones& phones,
                         const TWeighting& weighting, const std::string& parameterName);
    // The left axis's maximum when "Auto Y Axis" is not ticked.
    double fixedAxisMaximum() const { return fixedAxisMaximum_; }

    QCustomPlot* chSpectrumBands;
    QCPTextElement* title; // hidden; shown for a saved image
    QCheckBox* chYMax;     // "Auto Y Axis"
    QLabel* lbNoBandData;
    QListWidget* ltParameters;

signals:
    void parameterChosen();
    void autoAxisToggled();

private:
    double fixedAxisMaximum_ = 50;
    QCPBarsGroup* barsGroup_; // the recorders' bars side by side
};

} // namespace snv
