#pragma once

// The controls of the analysis windows that tests drive and read, found by
// their object names as a user finds them by their labels.

#include "Controls.h"

#include "ui/analysis/BandSpectrogramBox.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/CalculatingOverlay.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/analysis/FFTForm.h"
#include "ui/analysis/FFTSpectrogramPaintBox.h"
#include "ui/analysis/Spectrogram2Form.h"
#include "ui/analysis/SpectrogramForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <qcustomplot.h>

#include <vector>

namespace snv::test {

// The check boxes of the FFT window's legend, in their order.
inline std::vector<QCheckBox*> legendBoxes(const TFFTForm& form)
{
    const QList<QCheckBox*> boxes =
        control<QWidget>(form, "pnLegend")->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
    return {boxes.begin(), boxes.end()};
}

struct TFFTFormControls {
    QComboBox* cbHydrophones;
    QLabel* lbWeighting;
    QComboBox* cbLength;
    QComboBox* cbWindow;
    QCustomPlot* chSpectrum;
    QCPColorScale* colourBar;
    std::vector<QCheckBox*> legendBoxes; // L1 ... Leq, then "Sample Density"
    TCalculatingOverlay* lyCalculating;
    QPushButton* btCancel;
    QLabel* lbInfoText;
    QCheckBox* cbLogFreq;
    QLabel* lbWarning;
    QPushButton* btLevelsToFile;
    QPushButton* btSaveImage;
    QPushButton* btSpectrogram;
};

inline TFFTFormControls controls(const TFFTForm& form)
{
    return {control<QComboBox>(form, "cbHydrophones"),
            control<QLabel>(form, "lbWeighting"),
            control<QComboBox>(form, "cbLength"),
            control<QComboBox>(form, "cbWindow"),
            control<QCustomPlot>(form, "chSpectrum"),
            control<QCPColorScale>(form, "colourBar"),
            legendBoxes(form),
            control<TCalculatingOverlay>(form, "lyCalculating"),
            control<QPushButton>(form, "btCancel"),
            control<QLabel>(form, "lbInfoText"),
            control<QCheckBox>(form, "cbLogFreq"),
            control<QLabel>(form, "lbWarning"),
            control<QPushButton>(form, "btLevelsToFile"),
            control<QPushButton>(form, "btSaveImage"),
            control<QPushButton>(form, "btSpectrogram")};
}

struct TSpectrogramFormControls {
    QComboBox* cbHydrophones;
    QLineEdit* edMinF;
    QLineEdit* edMaxF;
    QLineEdit* edMinLev;
    QLineEdit* edMaxLev;
    TFFTSpectrogramPaintBox* pb;
    QCheckBox* cbLogFreq;
    QPushButton* btLevelsToFile;
};

inline TSpectrogramFormControls controls(const TSpectrogramForm& form)
{
    return {control<QComboBox>(form, "cbHydrophones"),     control<QLineEdit>(form, "edMinF"),
            control<QLineEdit>(form, "edMaxF"),            control<QLineEdit>(form, "edMinLev"),
            control<QLineEdit>(form, "edMaxLev"),          control<TFFTSpectrogramPaintBox>(form, "pb"),
            control<QCheckBox>(form, "cbLogFreq"),         control<QPushButton>(form, "btLevelsToFile")};
}

struct TBandsTimeFormControls {
    QComboBox* cbHydrophones;
    QCustomPlot* chStats;
    QLabel* imColourBar;
    QCheckBox* cbShowLegend;
    QPushButton* btSaveImage;
    QPushButton* btSpectrogram;
    TCalculatingOverlay* lyCalculating;
};

inline TBandsTimeFormControls controls(const TBandsTimeForm& form)
{
    return {control<QComboBox>(form, "cbHydrophones"), control<QCustomPlot>(form, "chStats"),
            control<QLabel>(form, "imColourBar"),      control<QCheckBox>(form, "cbShowLegend"),
            control<QPushButton>(form, "btSaveImage"), control<QPushButton>(form, "btSpectrogram"),
            control<TCalculatingOverlay>(form, "lyCalculating")};
}

struct TSpectrogram2FormControls {
    QComboBox* cbHydrophones;
    QLineEdit* edMinLev;
    QLineEdit* edMaxLev;
    TBandSpectrogramBox* pb;
    QPushButton* btLevelsToFile;
    TCalculatingOverlay* lyCalculating;
};

inline TSpectrogram2FormControls controls(const TSpectrogram2Form& form)
{
    return {control<QComboBox>(form, "cbHydrophones"),      control<QLineEdit>(form, "edMinLev"),
            control<QLineEdit>(form, "edMaxLev"),           control<TBandSpectrogramBox>(form, "pb"),
            control<QPushButton>(form, "btLevelsToFile"),   control<TCalculatingOverlay>(form, "lyCalculating")};
}

struct TEnergyTimeFormControls {
    QComboBox* cbHydrophones;
    QCPGraph* srLevels;
    QCPGraph* srCumulative;
    QTableWidget* sgPercentages;
    QTableWidget* sgTimeBetween;
    QPushButton* btSaveImage;
    TCalculatingOverlay* lyCalculating;
};

inline TEnergyTimeFormControls controls(const TEnergyTimeForm& form)
{
    return {control<QComboBox>(form, "cbHydrophones"),      control<QCPGraph>(form, "srLevels"),
            control<QCPGraph>(form, "srCumulative"),        control<QTableWidget>(form, "sgPercentages"),
            control<QTableWidget>(form, "sgTimeBetween"),   control<QPushButton>(form, "btSaveImage"),
            control<TCalculatingOverlay>(form, "lyCalculating")};
}

} // namespace snv::test
