#pragma once

#include "ui/project/ProjectState.h"

#include <QWidget>

class QHBoxLayout;
class QProgressBar;
class QPushButton;

namespace snv {

class TAnalysisLaunches;

// The button row under the charts: zoom in, zoom out, reset and zoom to the
// selection (shown with recorders), the Time Trace and Spectrogram toggles,
// the analysis buttons FFT, Bands and Exposure (enabled only while a time
// selection exists), and the playback level bar.  Room is left in `lyAudio`
// for the playback buttons.  The zoom buttons and the toggles write the
// project state; the row follows the state by itself.
class TChartButtons : public QWidget {
    Q_OBJECT
public:
    TChartButtons(TProjectState& state, TAnalysisLaunches& launches, QWidget* parent);

    // Left and right margins that line the row up with the plot area.
    void setSideMargins(int left, int right);
    // The playback controls go right of the analysis buttons.
    void addAudioControls(QWidget& controls);

    // Each does nothing unless a recorder is calibrated.
    void btZoomInClick();
    void btZoomOutClick();
    void btResetZoomClick();
    void btSelectionZoomClick();
    // Clears the selection ("Clear", kept hidden).
    void btClearTimeSelectionClick();

private:
    QWidget* lyChartZoom;
    QPushButton* btZoomIn;        // "+"
    QPushButton* btZoomOut;       // "-"
    QPushButton* btResetZoom;     // "↻"
    QPushButton* btSelectionZoom; // "↔"
    QPushButton* btShowLevels;      // "Time Trace", stays pressed
    QPushButton* btShowSpectrogram; // "Spectrogram", stays pressed
    QHBoxLayout* lyAnalysisButtons;
    QPushButton* btFFT;           // "FFT"
    QPushButton* btBandsTimeView; // "Bands"
    QPushButton* btEnergyVsTime;  // "Exposure"
    QPushButton* btClearTimeSelection; // "Clear", hidden
    QHBoxLayout* lyAudio;
    QProgressBar* pbLevel;

    void onStateChanged(TStateChanges what);

    TProjectState& state_;
};

} // namespace snv
