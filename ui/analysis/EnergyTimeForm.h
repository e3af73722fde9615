#pragma once

#include "analysis/SoundExposure.h"
#include "ui/analysis/AnalysisInput.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

#include <array>

class QCustomPlot;
class QCPGraph;
class QCPGraphData;
template <class T>
class QCPDataContainer;
class QCPItemLine;
class QCPItemRect;

namespace snv {

class IMessageBox;
class TBackgroundJob;
class TCalculatingOverlay;

// The broadband level of every period of a selection for one recorder, the
// cumulative sound exposure in percent of the total, where 5 % and 95 % of it
// are reached, and the SEL and times at 0, 5, 95 and 100 %.  The exposure
// of a recorder is computed on a worker while the window shows
// "Calculating..."; choosing another recorder or closing the window cancels
// the running computation.
//
// The "Exposure" command hands it the levels of the selection and shows it:
//   form.setInput(periodLevelsInput(project, {selection, medium, format}, weighting));
//   form.execute();
class TEnergyTimeForm : public QDialog {
    Q_OBJECT
public:
    // Messages and questions go to messages, which outlives the window.
    TEnergyTimeForm(QWidget* owner, IMessageBox& messages);
    ~TEnergyTimeForm() override;

    // What the next showings describe; kept until the next call.
    void setInput(TPeriodLevelsInput input);
    const TPeriodLevelsInput& input() const { return input_; }
    // Lists the input's recorders, draws the first and shows the window
    // modally; QDialog::Accepted or Rejected.
    int execute();
    // The recorder shown; nullptr when none has levels to show.
    const TAnalysisRecorder* selectedRecorder() const { return selectedRecorder_; }

    // Clears the chart and tables and starts computing the exposure of the
    // selected recorder; it is drawn when it arrives.
    void updateExposure();
    const TSoundExposure& exposure() const { return exposure_; }
    bool calculating() const;
    // Runs the computation; a test may pace it.
    TBackgroundJob& backgroundJob() { return *job_; }

    QComboBox* cbHydrophones;
    QWidget* lyScreenshot;
    QCustomPlot* chEnergy;
    QCPGraph* srLevels;
    QCPGraph* srCumulative;
    QTableWidget* sgPercentages;
    QTableWidget* sgTimeBetween;
    QPushButton* btSaveImage;
    TCalculatingOverlay* lyCalculating;

signals:
    // A new exposure is drawn.
    void calculationCompleted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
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

    TPeriodLevelsInput input_;
    const TAnalysisRecorder* selectedRecorder_ = nullptr; // one of input_'s
    TBackgroundJob* job_;
    TSoundExposure exposure_;
    std::array<QCPItemLine*, 4> overlayLines_{};
    std::array<QCPItemRect*, 2> overlayShades_{};
    IMessageBox& messages_;
};

} // namespace snv
