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
class QCPItemLine;
class QCPItemRect;

namespace snv {

// The broadband level of every period of a selection for one recorder, the
// cumulative sound exposure in percent of the total, where 5 % and 95 % of it
// are reached, and the SEL and times at 0, 5, 95 and 100 %.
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

    TLevelMaps levs; // per recorder, one record per period
    TTimeRange aTimeRange;
    TWeighting weighting;
    const THydrophones* phones = nullptr;       // not owned
    const THydrophone* selectedPhone = nullptr; // the recorder shown; nullptr when none

    // Lists the recorders of phones, draws the first and shows the window
    // modally; QDialog::Accepted or Rejected.
    int execute();

    // Recomputes and redraws everything for the selected recorder.
    void updateExposure();
    const TSoundExposure& exposure() const { return exposure_; }

    QComboBox* cbHydrophones;
    QWidget* lyScreenshot;
    QCustomPlot* chEnergy;
    QCPGraph* srLevels;
    QCPGraph* srCumulative;
    QTableWidget* sgPercentages;
    QTableWidget* sgTimeBetween;
    QPushButton* btSaveImage;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildOverlay();
    void clearDisplays();
    void fillTables();
    void drawExposureOverlay();
    void fitTableAndTicks();

    TSoundExposure exposure_;
    std::array<QCPItemLine*, 4> overlayLines_{};
    std::array<QCPItemRect*, 2> overlayShades_{};
};

} // namespace snv
