#pragma once

#include "core/ColourMap.h"
#include "core/ThirdOctaveBands.h"
#include "core/TimeRange.h"
#include "dsp/LeqLpkSEL.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <span>
#include <string>
#include <vector>

namespace snv {

class TBandSpectrogramBox;
class TMyCalloutPanel;

// The third-octave band levels of every period of a selection as a picture:
// time left to right, bands bottom to top, colour the weighted level between
// two limits the user can edit.
//
// The band statistics window fills the public inputs and calls execute():
// setRecorderIds(ids); levs = &its levels; phones, weighting, bands,
// aTimeRange; execute().
class TSpectrogram2Form : public QDialog {
    Q_OBJECT
public:
    explicit TSpectrogram2Form(QWidget* owner = nullptr);

    TLevelMaps* levs = nullptr;           // per recorder the periods; not owned
    const THydrophones* phones = nullptr; // gives each recorder its own bands; not owned
    double fs = 0;
    TTimeRange aTimeRange;
    TWeighting weighting;
    TThirdOctaveBands bands; // used for a recorder the project does not list

    void setRecorderIds(const std::vector<std::string>& ids);
    // Shows the window modally; QDialog::Accepted or Rejected.
    int execute();

    // Builds the picture for the paint box's size; an empty one when there
    // is nothing to draw.
    void drawSpectrogram();
    // The hover text at (x, y) of the paint box; empty where there is no level.
    QString hoverText(double x, double y) const;

    QComboBox* cbHydrophones;
    QLabel* lbWeighting;
    QComboBox* cbColorMap;
    QLineEdit* edMinLev;
    QLineEdit* edMaxLev;
    QWidget* lyScreenshot;
    TBandSpectrogramBox* pb;
    TMyCalloutPanel* hint;
    QPushButton* btLevelsToFile;
    QPushButton* btSaveImage;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    std::span<const TLeqLpkSEL> selectedPeriods() const;
    const TThirdOctaveBands& selectedBands() const;
    const TColourMap& selectedColourMap() const;
    QImage picture(int W, int H) const;
    void mouseMoved(double x, double y);
    void saveLevels();

    TColourMaps colourMaps_;
    bool firstOpen_ = true;
    bool updateFromCode_ = false;
};

} // namespace snv
