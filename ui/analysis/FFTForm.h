#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/SpectralDensity.h"
#include "core/ColourMap.h"
#include "ui/analysis/FFTCalculation.h"
#include "ui/analysis/FFTWindowInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

class QCustomPlot;
class QCPColorScale;
class QCPGraph;

namespace snv {

class IMessageBox;
class TSpectrogramForm;

// The FFT spectra statistics window: for one recorder of the selection at a
// time, the percentile spectra (L1 ... L99) and the energy-mean spectrum of
// the frame levels, over the spectral probability density map of those
// levels.  The calculation runs on a worker; only a completed one replaces
// what is shown.
//
// The FFT command hands it its input with setInput, asks canShowAndInit and
// then shows the window with showModal.
class TFFTForm : public QDialog {
    Q_OBJECT
public:
    // Messages and questions go to messages, which outlives the window.
    TFFTForm(QWidget* owner, IMessageBox& messages);
    ~TFFTForm() override;

    // Lists the input's recorders; what the next showings analyse, kept
    // until the next call (fftWindowInput builds it from the recordings
    // found for a selection).
    void setInput(TFFTWindowInput input);
    // Whether a recorder has samples to analyse.
    bool canShowAndInit() const;
    // Shows the window modally through the user dialogs.
    int showModal();

    // The window that shows the frame levels of the held results as a
    // spectrogram, opened by "Spectrogram"; the program's own when null.
    // Not owned.
    void setSpectrogramForm(TSpectrogramForm* form) { spectrogramForm_ = form; }

    // What is held and shown, for tests and the spectrogram window.
    const TFFTResultSetPtr& heldResults() const { return held_; }
    const std::optional<TSpectralDensityMap>& shownDensity() const { return shown_; }
    bool calculating() const { return calculation_->running(); }
    bool canRecalculate() const { return canRecalculate_; }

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
    QFrame* lyCalculating;
    QLabel* lbCalculating;
    QProgressBar* pbCalculating;
    QPushButton* btCancel;
    QLabel* lbInfoText;
    QCheckBox* cbLogFreq;
    QCheckBox* cbShowLegend;
    QLabel* lbWarning;
    QPushButton* btLevelsToFile;
    QPushButton* btSaveImage;
    QPushButton* btSpectrogram;
    QWidget* lyScreenshot;

signals:
    // A calculation completed and its results are shown.
    void calculationCompleted();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeTopPanel();
    QWidget* makeChartPanel();
    QWidget* makeBottomRow();
    void makeLegend();
    void makeOverlay();
    void connectControls();

    void formShow();
    void recalculate();
    TFFTAnalysisSettings chosenSettings() const;
    void calculationProgress(std::int64_t done, std::int64_t total);
    void calculationFinished(const TFFTCalculationResult& result);
    void drawSpectra(const TFFTResultSetPtr& results);
    void clearDisplay();
    void drawDensity(const TSpectralDensityMap& map, bool painted);
    void placeOverlay();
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

    TFFTCalculation* calculation_;
    TFFTWindowInput input_;
    TSpectrogramForm* spectrogramForm_ = nullptr;
    TColourMaps colourMaps_;
    bool allowUpdate_ = true;
    bool canRecalculate_ = false;
    TFFTResultSetPtr held_;
    std::optional<TSpectralDensityMap> shown_;
    std::vector<QCPGraph*> series_; // L1 ... Leq
    IMessageBox& messages_;
};

} // namespace snv
