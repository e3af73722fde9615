#pragma once

// The controls of the analysis windows that tests drive and read, found by
// their object names as a user finds them by their labels.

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

// The child of window named name, of type T, that belongs to window itself
// and not to a window it opened; stops the test run when there is none.
template <class T>
T* named(const QWidget& window, const char* name)
{
    for (T* child : window.findChildren<T*>(QString::fromLatin1(name))) {
        const QObject* owner = child;
        while (owner && !(owner->isWidgetType() && static_cast<const QWidget*>(owner)->isWindow()))
            owner = owner->parent();
        if (owner == &window)
            return child;
    }
    qFatal("%s has no %s named %s", window.metaObject()->className(), T::staticMetaObject.className(), name);
    return nullptr;
}

// The check boxes of the FFT window's legend, in their order.
inline std::vector<QCheckBox*> legendBoxes(const TFFTForm& form)
{
    const QList<QCheckBox*> boxes =
        named<QWidget>(form, "pnLegend")->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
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
    return {named<QComboBox>(form, "cbHydrophones"),
            named<QLabel>(form, "lbWeighting"),
            named<QComboBox>(form, "cbLength"),
            named<QComboBox>(form, "cbWindow"),
            named<QCustomPlot>(form, "chSpectrum"),
            named<QCPColorScale>(form, "colourBar"),
            legendBoxes(form),
            named<TCalculatingOverlay>(form, "lyCalculating"),
            named<QPushButton>(form, "btCancel"),
            named<QLabel>(form, "lbInfoText"),
            named<QCheckBox>(form, "cbLogFreq"),
            named<QLabel>(form, "lbWarning"),
            named<QPushButton>(form, "btLevelsToFile"),
            named<QPushButton>(form, "btSaveImage"),
            named<QPushButton>(form, "btSpectrogram")};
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
    return {named<QComboBox>(form, "cbHydrophones"),     named<QLineEdit>(form, "edMinF"),
            named<QLineEdit>(form, "edMaxF"),            named<QLineEdit>(form, "edMinLev"),
            named<QLineEdit>(form, "edMaxLev"),          named<TFFTSpectrogramPaintBox>(form, "pb"),
            named<QCheckBox>(form, "cbLogFreq"),         named<QPushButton>(form, "btLevelsToFile")};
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
    return {named<QComboBox>(form, "cbHydrophones"), named<QCustomPlot>(form, "chStats"),
            named<QLabel>(form, "imColourBar"),      named<QCheckBox>(form, "cbShowLegend"),
            named<QPushButton>(form, "btSaveImage"), named<QPushButton>(form, "btSpectrogram"),
            named<TCalculatingOverlay>(form, "lyCalculating")};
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
    return {named<QComboBox>(form, "cbHydrophones"),      named<QLineEdit>(form, "edMinLev"),
            named<QLineEdit>(form, "edMaxLev"),           named<TBandSpectrogramBox>(form, "pb"),
            named<QPushButton>(form, "btLevelsToFile"),   named<TCalculatingOverlay>(form, "lyCalculating")};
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
    return {named<QComboBox>(form, "cbHydrophones"),      named<QCPGraph>(form, "srLevels"),
            named<QCPGraph>(form, "srCumulative"),        named<QTableWidget>(form, "sgPercentages"),
            named<QTableWidget>(form, "sgTimeBetween"),   named<QPushButton>(form, "btSaveImage"),
            named<TCalculatingOverlay>(form, "lyCalculating")};
}

} // namespace snv::test
