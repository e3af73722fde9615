#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/FFTSpectrogramImage.h"
#include "core/ColourMap.h"
#include "ui/analysis/FFTWindowInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace snv {

class IMessageBox;
class TFFTSpectrogramPaintBox;

// The FFT spectrogram window: the frame levels of one recorder of the FFT
// window's last completed calculation as a colour picture over time and
// frequency, with a level scale, frequency and time labels.  The FFT window
// hands it its results (setResults) and, for "Spectrogram", its recorder
// list, selection, medium and results (setInput), then shows it with
// showModal.
class TSpectrogramForm : public QDialog {
    Q_OBJECT
public:
    // Messages and questions go to messages, which outlives the window.
    TSpectrogramForm(QWidget* owner, IMessageBox& messages);

    // The results to show; nullptr empties the window.
    void setResults(TFFTResultSetPtr results);
    // Lists the input's recorders and takes its results.
    void setInput(TFFTSpectrogramInput input);
    int showModal();

    const TFFTResultSetPtr& results() const { return results_; }
    // The recorder drawn and its results, nullptr when nothing is drawn.
    const TFFTTraceResult* drawnTrace() const { return drawn_; }

    QComboBox* cbHydrophones;
    QLabel* lbWeighting;
    QLineEdit* edMinF;
    QLineEdit* edMaxF;
    QComboBox* cbColorMap;
    QLineEdit* edMinLev;
    QLineEdit* edMaxLev;
    TFFTSpectrogramPaintBox* pb;
    QCheckBox* cbLogFreq;
    QPushButton* btLevelsToFile;
    QPushButton* btSaveImage;
    QWidget* lyScreenshot;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeTopRows();
    QWidget* makeBottomRow();
    void formShow();
    void drawSpectrogram();
    void drawLabels(QImage& image, const TFrequencyLimits& f, const TLevelLimits& levels,
                    const TFFTTraceResult& trace) const;
    void limitsChanged();
    const TFFTTraceResult* selectedTrace() const;
    std::optional<double> editNumber(const QLineEdit& edit) const;
    std::optional<TFrequencyLimits> frequencyLimits(const TFFTTraceResult& trace);
    const TColourMap& chosenColourMap() const;
    void levelsToFileClick();
    void saveImageClick();

    TFFTResultSetPtr results_;
    TAnalysisInput input_;
    TColourMaps colourMaps_;
    bool firstOpen_ = true;
    bool updateFromCode_ = false;
    const TFFTTraceResult* drawn_ = nullptr;
    IMessageBox& messages_;
};

} // namespace snv
