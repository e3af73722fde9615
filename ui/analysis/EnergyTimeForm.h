#pragma once

#include "analysis/SoundExposure.h"
#include "ui/analysis/AnalysisInput.h"
#include "ui/analysis/AnalysisWindow.h"

#include <array>

class QComboBox;
class QCustomPlot;
class QCPGraph;
class QCPGraphData;
template <class T>
class QCPDataContainer;
class QCPItemLine;
class QCPItemRect;
class QPushButton;
class QTableWidget;

namespace snv {

class IMessageBox;

// The broadband level of every period of a selection for one recorder, the
// cumulative sound exposure in percent of the total, where 5 % and 95 % of it
// are reached, and the SEL and times at 0, 5, 95 and 100 %.  The exposure
// of a recorder is computed on a worker while the window shows
// "Calculating..."; choosing another recorder or closing the window cancels
// the running computation.
//
// The "Exposure" command hands it the levels of the selection, which lists
// their recorders, and shows it, drawing the first:
//   form.setInput(periodLevelsInput(project, {selection, medium, format}, weighting));
//   form.execute();
class TEnergyTimeForm : public TAnalysisWindow<TPeriodLevelsInput> {
    Q_OBJECT
public:
    // Messages and Yes/No questions go to messages, the modal showing and
    // file choices to dialogs; both outlive the window.
    TEnergyTimeForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);

    // The recorder shown; nullptr when none has levels to show.
    const TAnalysisRecorder* selectedRecorder() const { return selectedRecorder_; }

    // Clears the chart and tables and starts computing the exposure of the
    // selected recorder; it is drawn when it arrives.
    void updateExposure();
    const TSoundExposure& exposure() const { return exposure_; }

protected:
    void inputChanged() override;
    void windowShown() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildOverlay();
    struct TComputed;
    void clearDisplays();
    void drawExposure();
    void exposureArrived(TComputed& computed);
    void fillTables();
    void drawExposureOverlay();
    void fitTableAndTicks();

    QComboBox* cbHydrophones;
    QWidget* lyScreenshot;
    QCustomPlot* chEnergy;
    QCPGraph* srLevels;
    QCPGraph* srCumulative;
    QTableWidget* sgPercentages;
    QTableWidget* sgTimeBetween;
    QPushButton* btSaveImage;

    const TAnalysisRecorder* selectedRecorder_ = nullptr; // one of input_'s
    TSoundExposure exposure_;
    std::array<QCPItemLine*, 4> overlayLines_{};
    std::array<QCPItemRect*, 2> overlayShades_{};
};

} // namespace snv
