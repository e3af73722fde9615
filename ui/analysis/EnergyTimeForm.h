#pragma once

#include "analysis/SoundExposure.h"
#include "core/TimeRange.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"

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

class TBackgroundJob;
class TCalculatingOverlay;

// The broadband level of every period of a selection for one recorder, the
// cumulative sound exposure in percent of the total, where 5 % and 95 % of it
// are reached, and the SEL and times at 0, 5, 95 and 100 %.  The exposure
// of a recorder is computed on a worker while the window shows
// "Calculating..."; choosing another recorder or closing the window cancels
// the running computation.
//
// The frame fills the public inputs and calls execute():
//   form.levs.clear();
//   project.levelsMapsWithTimeRange(selection, weighting, form.levs, ...);
//   form.phones = &project; form.aTimeRange = selection;
//   form.weighting = weighting; form.execute();
class TEnergyTimeForm : public QDialog {
    Q_OBJECT
public:
    explicit TEnergyTimeForm(QWidget* owner = nullptr);
    ~TEnergyTimeForm() override;

    TLevelMaps levs; // per recorder, one record per period
    TTimeRange aTimeRange;
    TWeighting weighting;
    const THydrophones* phones = nullptr;       // not owned
    const THydrophone* selectedPhone = nullptr; // the recorder shown; nullptr when none

    // Lists the recorders of phones, draws the first and shows the window
    // modally; QDialog::Accepted or Rejected.
    int execute();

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

    TBackgroundJob* job_;
    TSoundExposure exposure_;
    std::array<QCPItemLine*, 4> overlayLines_{};
    std::array<QCPItemRect*, 2> overlayShades_{};
};

} // namespace snv
