#pragma once

#include "analysis/BandStatistics.h"
#include "core/ColourMap.h"
#include "ui/analysis/AnalysisInput.h"
#include "ui/analysis/AnalysisWindow.h"

#include <QImage>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QCPAbstractLegendItem;
class QCPLegend;
class QCPLayoutGrid;
class QLabel;
class QPushButton;

namespace snv {

class IMessageBox;
class TSpectrogram2Form;

// Percentile levels of every third-octave band of one recorder over the
// periods of a selection, with the density of the band levels behind them.
// The statistics of a recorder are computed on a worker while the window
// shows "Calculating..."; choosing another recorder or closing the window
// cancels the running computation.
//
// The "Bands" command hands it the levels of the selection, which lists
// their recorders, and shows it, drawing the first:
//   form.setInput(periodLevelsInput(project, {selection, medium, format}, weighting));
//   form.execute();
class TBandsTimeForm : public TAnalysisWindow<TPeriodLevelsInput> {
    Q_OBJECT
public:
    // Messages and Yes/No questions go to messages, the modal showing and
    // file choices to dialogs; both outlive the window.
    TBandsTimeForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);
    ~TBandsTimeForm() override;

    // The recorder shown; nullptr when none has band levels to show.
    const TAnalysisRecorder* selectedRecorder() const { return selectedRecorder_; }
    // The window "Spectrogram" opens; a window of its own when none is
    // given.  Not owned.
    void setSpectrogramForm(TSpectrogram2Form* form) { spectrogramForm_ = form; }

    // Clears the chart and starts computing the statistics of the selected
    // recorder; they are drawn when they arrive.
    void requestStatistics();
    // Draws the statistics computed last, series rebuilt or kept.
    void drawStatistics(bool rebuildSeries);
    // Switches a series of the chart on or off, as its legend entry does.
    void setSeriesActive(int index, bool active);
    bool seriesActive(int index) const;
    const TBandStatistics& statistics() const { return stats_; }
    // The density image painted behind the plot; null when none.
    const QImage& densityImage() const { return densityImage_; }

protected:
    void inputChanged() override;
    void windowShown() override;

private:
    void buildControls();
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

    QComboBox* cbHydrophones;
    QComboBox* cbColorMap;
    QWidget* lyGraphs;
    QCustomPlot* chStats;
    QLabel* imColourBar;
    QCheckBox* cbShowLegend;
    QPushButton* btSaveImage;
    QPushButton* btSpectrogram;

    const TAnalysisRecorder* selectedRecorder_ = nullptr; // one of input_'s
    TColourMaps colourMaps_;
    std::string title_; // of the recorder requested last
    TBandStatistics stats_;
    QImage densityImage_;
    bool updateFromCode_ = false;
    QCPLayoutGrid* legendColumn_ = nullptr; // the legend's column of the chart
    TSpectrogram2Form* spectrogramForm_ = nullptr;
    std::unique_ptr<TSpectrogram2Form> ownSpectrogram_; // when none is given
};

} // namespace snv
