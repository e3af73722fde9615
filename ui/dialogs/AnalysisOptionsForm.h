#pragma once

#include "core/AnalysisOptions.h"
#include "core/EventSettings.h"
#include "ui/dialogs/PeriodBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace snv {

class TEvenSpinBox;

// The analysis set-up: averaging period and the high- and low-pass filters
// applied to recordings before their levels are computed.  Event detection
// and the minimum number of FFT lines per band are held but not shown.
class TAnalysisOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TAnalysisOptionsForm(QWidget* owner = nullptr);

    // Fills every control, and the enabled states that follow the check boxes.
    void setValues(const TAnalysisOptions& options, const TEventSettings& events);
    // The controls read back: filter orders and the line count as whole
    // numbers, the combo boxes as the enumerations' ordinals.
    TAnalysisOptions analysisOptions() const;
    TEventSettings eventSettings() const;

private:
    // The controls; each one's objectName is its field's name.
    QWidget* lySamplingInterval;
    TPeriodBox* nbPeriod;
    QWidget* lyFilterSettings;
    QLabel* lbSignalFilter;
    QCheckBox* cbHighPass;
    QDoubleSpinBox* nbHighPass;
    TEvenSpinBox* sbHPFilterOrder;
    QCheckBox* cbLowPass;
    QDoubleSpinBox* nbLowPass;
    TEvenSpinBox* sbLPFilterOrder;
    QWidget* lyMinFFTLinesPerBand;
    QSpinBox* nbMinFFTLinesInBand;
    QWidget* lyEvent;
    QCheckBox* cbEnableEventDetection;
    QComboBox* cbTriggerSlope;
    QDoubleSpinBox* nbDetectionThreshold;
    QDoubleSpinBox* nbDetectionSlope;
    QComboBox* cbDetectionType;
    QCheckBox* cbCalcSpectra;
    QWidget* lyBottom;
    QPushButton* btOK;
    QPushButton* btCancel;

    void FormCreate();
    void updateLinkedControls();
};

} // namespace snv
