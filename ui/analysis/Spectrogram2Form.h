#pragma once

#include "analysis/BandImage.h"
#include "analysis/BandSpectrogram.h"
#include "core/ColourMap.h"
#include "core/ThirdOctaveBands.h"
#include "dsp/LeqLpkSEL.h"
#include "ui/analysis/AnalysisInput.h"
#include "ui/analysis/AnalysisWindow.h"

#include <QImage>
#include <QString>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace snv {

class IMessageBox;
class TBandSpectrogramBox;
class TMyCalloutPanel;

// The third-octave band levels of every period of a selection as a picture:
// time left to right, bands bottom to top, colour the weighted level between
// two limits the user can edit.  The picture is computed on a worker; a new
// recorder, colour map, limit or size supersedes the one being computed, and
// closing the window cancels it.
//
// The band statistics window hands it its own input, levels shared, which
// lists their recorders, and shows it: setInput(input); execute().
class TSpectrogram2Form : public TAnalysisWindow<TPeriodLevelsInput> {
    Q_OBJECT
public:
    // Messages and Yes/No questions go to messages, the modal showing and
    // file choices to dialogs; both outlive the window.
    TSpectrogram2Form(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);

    // Starts building the picture for the paint box's size; it is shown when
    // it arrives.  Shows an empty one at once when there is nothing to draw.
    void drawSpectrogram();
    // The hover text at (x, y) of the paint box; empty where there is no level.
    QString hoverText(double x, double y) const;

protected:
    void inputChanged() override;
    void windowShown() override;

private:
    void buildControls();
    const TPeriodLevels& selectedPeriods() const;
    const TThirdOctaveBands& selectedBands() const;
    const TColourMap& selectedColourMap() const;
    struct TComputed;
    void pictureArrived(TComputed& computed);
    QImage picture(const TBandImage& image, TBandLevelLimits limits, int W, int H) const;
    void mouseMoved(double x, double y);
    void saveLevels();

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

    TColourMaps colourMaps_;
    // The level range of each recorder's periods, once computed; belongs to
    // one showing.
    std::map<std::string, std::optional<TBandLevelLimits>> levelRanges_;
    bool firstOpen_ = true;
    bool updateFromCode_ = false;
};

} // namespace snv
