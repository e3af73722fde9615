#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/SpectralDensity.h"
#include "core/ColourMap.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/analysis/FFTCalculation.h"
#include "ui/analysis/FFTWindowInput.h"

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QCPColorScale;
class QCPGraph;
class QLabel;
class QPushButton;

namespace snv {

class IMessageBox;
class TSpectrogramForm;

// The FFT spectra statistics window: for one recorder of the selection at a
// time, the percentile spectra (L1 ... L99) and the energy-mean spectrum of
// the frame levels, over the spectral probability density map of those
// levels.  The calculation runs on a worker; only a completed one replaces
// what is shown.
//
// The FFT command hands it its input with setInput (fftWindowInput builds
// it from the recordings found for a selection), which lists its recorders,
// asks canShowAndInit and then shows the window with execute.
class TFFTForm : public TAnalysisWindow<TFFTWindowInput> {
    Q_OBJECT
public:
    // Messages and Yes/No questions go to messages, the modal showing and
    // file choices to dialogs; both outlive the window.
    TFFTForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);

    // Whether a recorder has samples to analyse.
    bool canShowAndInit() const;

    // The window that shows the frame levels of the held results as a
    // spectrogram, opened by "Spectrogram"; none (the button does nothing)
    // until the program gives its own.  Not owned.
    void setSpectrogramForm(TSpectrogramForm* form) { spectrogramForm_ = form; }

    // What is held and shown, for tests and the spectrogram window.
    const TFFTResultSetPtr& heldResults() const { return held_; }
    const std::optional<TSpectralDensityMap>& shownDensity() const { return shown_; }
    bool canRecalculate() const { return canRecalculate_; }

protected:
    void inputChanged() override;
    void windowShown() override;
    void calculationDropped() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeTopPanel();
    QWidget* makeChartPanel();
    QWidget* makeBottomRow();
    void makeLegend();
    void makeOverlay();
    void connectControls();

    void recalculate();
    TFFTAnalysisSettings chosenSettings() const;
    void calculationFinished(const TFFTCalculationResult& result);
    void drawSpectra(const TFFTResultSetPtr& results);
    void clearDisplay();
    void drawDensity(const TSpectralDensityMap& map, bool painted);
    void updateRecalculateState();
    void settingChanged();
    void showLegendChanged();
    void seriesToggled();
    void showSeriesInfo(QCPGraph* graph, const QPoint& at);
    void disableOutputButtons();
    void enableOutputButtons();
    const TColourMap& chosenColourMap() const;
    TSpectrogramForm* spectrogram() const;
    bool densityActive() const;

    void levelsToFileClick();
    void saveImageClick();
    void spectrogramClick();

    QComboBox* cbHydrophones;
    QLabel* lbWeighting;
    QPushButton* btRecalculate;
    QComboBox* cbColorMap;
    QComboBox* cbLength;
    QComboBox* cbWinOverlap;
    QComboBox* cbWindow;
    QCustomPlot* chSpectrum;
    QCPColorScale* colourBar;
    QWidget* pnLegend;
    std::vector<QCheckBox*> legendBoxes; // L1 ... Leq, then "Sample Density"
    QLabel* lbInfoText;
    QCheckBox* cbLogFreq;
    QCheckBox* cbShowLegend;
    QLabel* lbWarning;
    QPushButton* btLevelsToFile;
    QPushButton* btSaveImage;
    QPushButton* btSpectrogram;
    QWidget* lyScreenshot;

    TSpectrogramForm* spectrogramForm_ = nullptr;
    TColourMaps colourMaps_;
    bool allowUpdate_ = true;
    bool canRecalculate_ = false;
    TFFTResultSetPtr held_;
    std::optional<TSpectralDensityMap> shown_;
    std::vector<QCPGraph*> series_; // L1 ... Leq
};

} // namespace snv
