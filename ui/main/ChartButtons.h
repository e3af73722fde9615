#pragma once

#include <QWidget>

class QHBoxLayout;
class QProgressBar;
class QPushButton;

namespace snv {

// The button row under the charts: zoom in, zoom out, reset and zoom to the
// selection, the Time Trace and Spectrogram toggles, and the playback level
// bar, and the analysis buttons FFT, Bands and Exposure (enabled only while
// a time selection exists).  Room is left in `lyAudio` for the playback
// buttons.
class TChartButtons : public QWidget {
    Q_OBJECT
public:
    explicit TChartButtons(QWidget* parent);

    // Left and right margins that line the row up with the plot area.
    void setSideMargins(int left, int right);
    // Enables the buttons that work on the time selection.
    void setSelectionExists(bool exists);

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
};

} // namespace snv
