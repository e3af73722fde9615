#pragma once

#include "analysis/BandStatistics.h"
#include "core/ColourMap.h"
#include "core/Medium.h"
#include "core/TimeRange.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>

class QCustomPlot;
class QCPAbstractLegendItem;
class QCPLegend;
class QCPLayoutGrid;

namespace snv {

class TBackgroundJob;
class TCalculatingOverlay;
class TSpectrogram2Form;

// Percentile levels of every third-octave band of one recorder over the
// periods of a selection, with the density of the band levels behind them.
// The statistics of a recorder are computed on a worker while the window
// shows "Calculating..."; choosing another recorder or closing the window
// cancels the running computation.
//
// The frame fills the public inputs and calls execute():
//   form.levs.clear();
//   project.levelsMapsWithTimeRange(selection, weighting, form.levs, ...);
//   form.phones = &project; form.aTimeRange = selection;
//   form.weighting = weighting; form.medium = currentMedium;
//   form.execute();
class TBandsTimeForm : public QDialog {
    Q_OBJECT
public:
    explicit TBandsTimeForm(QWidget* owner = nullptr);
    ~TBandsTimeForm() override;

    TLevelMaps levs;                    // per recorder, one record per period
    TTimeRange aTimeRange;
    TWeighting weighting;
    TMedium medium = TMedium::Water;
    const THydrophones* phones = nullptr; // the project's recorders, not owned
    const THydrophone* selectedPhone = nullptr; // the recorder shown; nullptr when none

    // Lists the recorders of phones, draws the first and shows the window
    // modally; QDialog::Accepted or Rejected.
    int execute();

    // Clears the chart and starts computing the statistics of the selected
    // recorder; they are drawn when they arrive.
    void requestStatistics();
    // Draws the statistics computed last, series rebuilt or kept.
    void drawStatistics(bool rebuildSeries);
    bool calculating() const;
    // Runs the computation; a test may pace it.
    TBackgroundJob& backgroundJob() { return *job_; }
    // Switches a series of the chart on or off, as its legend entry does.
    void setSeriesActive(int index, bool active);
    bool seriesActive(int index) const;
    const TBandStatistics& statistics() const { return stats_; }
    // The density image painted behind the plot; null when none.
    const QImage& densityImage() const { return densityImage_; }

    QComboBox* cbHydrophones;
    QComboBox* cbColorMap;
    QWidget* lyGraphs;
    QCustomPlot* chStats;
    QLabel* imColourBar;
    QCheckBox* cbShowLegend;
    QPushButton* btSaveImage;
    QPushButton* btSpectrogram;
    TCalculatingOverlay* lyCalculating;

signals:
    // New statistics are drawn.
    void calculationCompleted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void loadRecorderIds();
    void loadColourMaps();
    const TColourMap& selectedColourMap() const;
    void clearChart(const std::string& title);
    void showScales(bool show);
    void statisticsArrived(TBandStatistics& statistics);
    void rebuildSeries();
    void drawDensity();
    void placeColourBar();
    void legendClicked(QCPLegend* legend, QCPAbstractLegendItem* item);
    void showLegendChanged();
    void saveImage();
    void openSpectrogram();

    TColourMaps colourMaps_;
    TBackgroundJob* job_;
    std::string title_; // of the recorder requested last
    TBandStatistics stats_;
    QImage densityImage_;
    bool updateFromCode_ = false;
    QCPLayoutGrid* legendColumn_ = nullptr; // the legend's column of the chart
    std::unique_ptr<TSpectrogram2Form> ownSpectrogram_; // when the program lists none
};

} // namespace snv
