#pragma once

#include "analysis/FFTResultSet.h"
#include "analysis/FFTSpectrogramImage.h"
#include "core/ColourMap.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/analysis/FFTWindowInput.h"

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace snv {

class IMessageBox;
class TFFTSpectrogramPaintBox;

// The FFT spectrogram window: the frame levels of one recorder of the FFT
// window's last completed calculation as a colour picture over time and
// frequency, with a level scale, frequency and time labels.  The FFT window
// hands it its results (setResults) and, for "Spectrogram", its recorder
// list, selection, medium and results (setInput, which lists the recorders
// and takes the results), then shows it with execute.  It draws on the UI
// thread: its background job stays idle.
class TSpectrogramForm : public TAnalysisWindow<TFFTSpectrogramInput> {
    Q_OBJECT
public:
    // Messages and Yes/No questions go to messages, the modal showing and
    // file choices to dialogs; both outlive the window.
    TSpectrogramForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);

    // The results to show; nullptr empties the window.
    void setResults(TFFTResultSetPtr results);

    const TFFTResultSetPtr& results() const { return results_; }
    // The recorder drawn and its results, nullptr when nothing is drawn.
    const TFFTTraceResult* drawnTrace() const { return drawn_; }

protected:
    void inputChanged() override;
    void windowShown() override;

private:
    QWidget* makeTopRows();
    QWidget* makeBottomRow();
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

    TFFTResultSetPtr results_;
    TColourMaps colourMaps_;
    bool firstOpen_ = true;
    bool updateFromCode_ = false;
    const TFFTTraceResult* drawn_ = nullptr;
};

} // namespace snv
