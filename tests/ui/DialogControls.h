#pragma once

// The dialogs' controls for tests, found by their object names: a dialog's
// controls are its own, and a test reaches one as ui(dialog).btOk.

#include "Controls.h"

#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/CalibrationForm.h"
#include "ui/dialogs/ChangePhoneName.h"
#include "ui/dialogs/ColorPickerForm.h"
#include "ui/dialogs/SelectPhoneForm.h"
#include "ui/dialogs/TagForm.h"
#include "ui/dialogs/ToolsForm.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/dialogs/UserWeightingsForm.h"
#include "ui/dialogs/WAVImportParams.h"
#include "ui/dialogs/EvenSpinBox.h"
#include "ui/dialogs/PeriodBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QWidget>
#include <qcustomplot.h>

#include <QtGlobal>

namespace snv::test {

struct CalibrationFormControls {
    explicit CalibrationFormControls(const TCalibrationForm& dialog) : form(dialog) {}
    const TCalibrationForm& form;
    QTabWidget* tcTabs = control<QTabWidget>(form, "tcTabs");
    QWidget* tiSignal = control<QWidget>(form, "tiSignal");
    QPushButton* btLoadFile = control<QPushButton>(form, "btLoadFile");
    QLabel* lbCalibration = control<QLabel>(form, "lbCalibration");
    QCustomPlot* chSamples = control<QCustomPlot>(form, "chSamples");
    QCPGraph* srSamples = control<QCPGraph>(form, "srSamples");
    QCPItemRect* selectionShade = control<QCPItemRect>(form, "selectionShade");
    QFrame* lyCalculating = control<QFrame>(form, "lyCalculating");
    QLabel* lbCalculating = control<QLabel>(form, "lbCalculating");
    QProgressBar* pbCalculating = control<QProgressBar>(form, "pbCalculating");
    QWidget* lyInputs = control<QWidget>(form, "lyInputs");
    QLabel* lbLevel = control<QLabel>(form, "lbLevel");
    QDoubleSpinBox* nbLevel = control<QDoubleSpinBox>(form, "nbLevel");
    QPushButton* btCreateCALFile = control<QPushButton>(form, "btCreateCALFile");
    QLabel* lbCalibrationFreq = control<QLabel>(form, "lbCalibrationFreq");
    QDoubleSpinBox* nbCalibrationFreq = control<QDoubleSpinBox>(form, "nbCalibrationFreq");
    QLabel* lbInfo = control<QLabel>(form, "lbInfo");
    QWidget* tiVals = control<QWidget>(form, "tiVals");
    QDoubleSpinBox* nbWavLevel = control<QDoubleSpinBox>(form, "nbWavLevel");
    QLabel* lbActualLevel = control<QLabel>(form, "lbActualLevel");
    QDoubleSpinBox* nbActualLevel = control<QDoubleSpinBox>(form, "nbActualLevel");
    QPushButton* btExplicitValues = control<QPushButton>(form, "btExplicitValues");
    QLabel* lbExplicitInfo = control<QLabel>(form, "lbExplicitInfo");
    QWidget* tiSoundTrap = control<QWidget>(form, "tiSoundTrap");
    QLabel* lbEndToEnd = control<QLabel>(form, "lbEndToEnd");
    QDoubleSpinBox* nbEndToEnd = control<QDoubleSpinBox>(form, "nbEndToEnd");
    QPushButton* btSoundTrapFullScale = control<QPushButton>(form, "btSoundTrapFullScale");
    QLabel* lbTrapInfo = control<QLabel>(form, "lbTrapInfo");
    QWidget* tiSystem = control<QWidget>(form, "tiSystem");
    QDoubleSpinBox* nbPhoneSensDB = control<QDoubleSpinBox>(form, "nbPhoneSensDB");
    QDoubleSpinBox* nbAmpGaindB = control<QDoubleSpinBox>(form, "nbAmpGaindB");
    QDoubleSpinBox* nbADCZeroToPeakVolt = control<QDoubleSpinBox>(form, "nbADCZeroToPeakVolt");
    QPushButton* btCreateCALSysSpec = control<QPushButton>(form, "btCreateCALSysSpec");
    QLabel* lbSystemSpec = control<QLabel>(form, "lbSystemSpec");
    QPushButton* btOk = control<QPushButton>(form, "btOk");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
    QFrame* copHints = control<QFrame>(form, "copHints");
    QLabel* lbCallOutText = control<QLabel>(form, "lbCallOutText");
};
inline CalibrationFormControls ui(const TCalibrationForm& dialog)
{
    return CalibrationFormControls(dialog);
}

struct UserWeightingsFormControls {
    explicit UserWeightingsFormControls(const TUserWeightingsForm& dialog) : form(dialog) {}
    const TUserWeightingsForm& form;
    QLineEdit* edWeightLabel = control<QLineEdit>(form, "edWeightLabel");
    QLineEdit* edCategory = control<QLineEdit>(form, "edCategory");
    QLineEdit* edUnitName = control<QLineEdit>(form, "edUnitName");
    QLabel* cpUnitNameHint = control<QLabel>(form, "cpUnitNameHint");
    QPlainTextEdit* mmDescription = control<QPlainTextEdit>(form, "mmDescription");
    QTabWidget* tcInputMethod = control<QTabWidget>(form, "tcInputMethod");
    QWidget* tiFormula = control<QWidget>(form, "tiFormula");
    QWidget* tiTabular = control<QWidget>(form, "tiTabular");
    QWidget* lyNOAAEqu = control<QWidget>(form, "lyNOAAEqu");
    QDoubleSpinBox* nbParam_a = control<QDoubleSpinBox>(form, "nbParam_a");
    QDoubleSpinBox* nbParam_b = control<QDoubleSpinBox>(form, "nbParam_b");
    QDoubleSpinBox* nbParam_f1 = control<QDoubleSpinBox>(form, "nbParam_f1");
    QDoubleSpinBox* nbParam_f2 = control<QDoubleSpinBox>(form, "nbParam_f2");
    QDoubleSpinBox* nbParam_C = control<QDoubleSpinBox>(form, "nbParam_C");
    QDoubleSpinBox* nbParam_K = control<QDoubleSpinBox>(form, "nbParam_K");
    QLabel* lbCalcWarning = control<QLabel>(form, "lbCalcWarning");
    QCustomPlot* chAttenPlotFormula = control<QCustomPlot>(form, "chAttenPlotFormula");
    QCustomPlot* chExpFuncFormula = control<QCustomPlot>(form, "chExpFuncFormula");
    QCPGraph* psAudWeight = control<QCPGraph>(form, "psAudWeight");
    QCPGraph* psExposure = control<QCPGraph>(form, "psExposure");
    QTableWidget* sgTabularDef = control<QTableWidget>(form, "sgTabularDef");
    QWidget* lbExpOffset = control<QWidget>(form, "lbExpOffset");
    QDoubleSpinBox* nbExpGain = control<QDoubleSpinBox>(form, "nbExpGain");
    QCustomPlot* chAttenPlotTabular = control<QCustomPlot>(form, "chAttenPlotTabular");
    QCustomPlot* chExpFuncTabular = control<QCustomPlot>(form, "chExpFuncTabular");
    QCPGraph* psAttenPlotTabular = control<QCPGraph>(form, "psAttenPlotTabular");
    QCPGraph* psExpFuncTabular = control<QCPGraph>(form, "psExpFuncTabular");
    QPushButton* btSave = control<QPushButton>(form, "btSave");
    QPushButton* btSaveAs = control<QPushButton>(form, "btSaveAs");
    QPushButton* btImport = control<QPushButton>(form, "btImport");
};
inline UserWeightingsFormControls ui(const TUserWeightingsForm& dialog)
{
    return UserWeightingsFormControls(dialog);
}

struct AnalysisOptionsFormControls {
    explicit AnalysisOptionsFormControls(const TAnalysisOptionsForm& dialog) : form(dialog) {}
    const TAnalysisOptionsForm& form;
    QWidget* lySamplingInterval = control<QWidget>(form, "lySamplingInterval");
    TPeriodBox* nbPeriod = control<TPeriodBox>(form, "nbPeriod");
    QWidget* lyFilterSettings = control<QWidget>(form, "lyFilterSettings");
    QLabel* lbSignalFilter = control<QLabel>(form, "lbSignalFilter");
    QCheckBox* cbHighPass = control<QCheckBox>(form, "cbHighPass");
    QDoubleSpinBox* nbHighPass = control<QDoubleSpinBox>(form, "nbHighPass");
    TEvenSpinBox* sbHPFilterOrder = control<TEvenSpinBox>(form, "sbHPFilterOrder");
    QCheckBox* cbLowPass = control<QCheckBox>(form, "cbLowPass");
    QDoubleSpinBox* nbLowPass = control<QDoubleSpinBox>(form, "nbLowPass");
    TEvenSpinBox* sbLPFilterOrder = control<TEvenSpinBox>(form, "sbLPFilterOrder");
    QWidget* lyMinFFTLinesPerBand = control<QWidget>(form, "lyMinFFTLinesPerBand");
    QSpinBox* nbMinFFTLinesInBand = control<QSpinBox>(form, "nbMinFFTLinesInBand");
    QWidget* lyEvent = control<QWidget>(form, "lyEvent");
    QCheckBox* cbEnableEventDetection = control<QCheckBox>(form, "cbEnableEventDetection");
    QComboBox* cbTriggerSlope = control<QComboBox>(form, "cbTriggerSlope");
    QDoubleSpinBox* nbDetectionThreshold = control<QDoubleSpinBox>(form, "nbDetectionThreshold");
    QDoubleSpinBox* nbDetectionSlope = control<QDoubleSpinBox>(form, "nbDetectionSlope");
    QComboBox* cbDetectionType = control<QComboBox>(form, "cbDetectionType");
    QCheckBox* cbCalcSpectra = control<QCheckBox>(form, "cbCalcSpectra");
    QWidget* lyBottom = control<QWidget>(form, "lyBottom");
    QPushButton* btOK = control<QPushButton>(form, "btOK");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
};
inline AnalysisOptionsFormControls ui(const TAnalysisOptionsForm& dialog)
{
    return AnalysisOptionsFormControls(dialog);
}

struct UserOptionsFormControls {
    explicit UserOptionsFormControls(const TUserOptionsForm& dialog) : form(dialog) {}
    const TUserOptionsForm& form;
    QWidget* pnShowHints = control<QWidget>(form, "pnShowHints");
    QCheckBox* cbShowHints = control<QCheckBox>(form, "cbShowHints");
    QWidget* pnSelectWeightingsPath = control<QWidget>(form, "pnSelectWeightingsPath");
    QPushButton* btSelectWeightingsPath = control<QPushButton>(form, "btSelectWeightingsPath");
    QWidget* pnMedium = control<QWidget>(form, "pnMedium");
    QLabel* lbMedium = control<QLabel>(form, "lbMedium");
    QComboBox* cbMedium = control<QComboBox>(form, "cbMedium");
    QWidget* pnDayNightSettings = control<QWidget>(form, "pnDayNightSettings");
    QCheckBox* cbShowDayNightLevel = control<QCheckBox>(form, "cbShowDayNightLevel");
    QDoubleSpinBox* nbNightPenalty = control<QDoubleSpinBox>(form, "nbNightPenalty");
    QTimeEdit* teNightStartTime = control<QTimeEdit>(form, "teNightStartTime");
    QTimeEdit* teNightEndTime = control<QTimeEdit>(form, "teNightEndTime");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
    QPushButton* btOK = control<QPushButton>(form, "btOK");
};
inline UserOptionsFormControls ui(const TUserOptionsForm& dialog)
{
    return UserOptionsFormControls(dialog);
}

struct WAVImportParamsControls {
    explicit WAVImportParamsControls(const TWAVImportParams& dialog) : form(dialog) {}
    const TWAVImportParams& form;
    QComboBox* ceSourceID = control<QComboBox>(form, "ceSourceID");
    QDateTimeEdit* deStart = control<QDateTimeEdit>(form, "deStart");
    QDateTimeEdit* teStart = control<QDateTimeEdit>(form, "teStart");
    QWidget* lyChannel = control<QWidget>(form, "lyChannel");
    QLabel* lbChannel = control<QLabel>(form, "lbChannel");
    QPushButton* btOK = control<QPushButton>(form, "btOK");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
};
inline WAVImportParamsControls ui(const TWAVImportParams& dialog)
{
    return WAVImportParamsControls(dialog);
}

struct TagFormControls {
    explicit TagFormControls(const TTagForm& dialog) : form(dialog) {}
    const TTagForm& form;
    QLabel* lbTime = control<QLabel>(form, "lbTime");
    QLineEdit* edName = control<QLineEdit>(form, "edName");
    QCheckBox* cbExcludeFromCalcs = control<QCheckBox>(form, "cbExcludeFromCalcs");
    QPlainTextEdit* mmComment = control<QPlainTextEdit>(form, "mmComment");
    QPushButton* btOk = control<QPushButton>(form, "btOk");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
};
inline TagFormControls ui(const TTagForm& dialog)
{
    return TagFormControls(dialog);
}

struct ToolsFormControls {
    explicit ToolsFormControls(const TToolsForm& dialog) : form(dialog) {}
    const TToolsForm& form;
    QPushButton* btExtract01dBAudio = control<QPushButton>(form, "btExtract01dBAudio");
    QPushButton* btExtract01dBLevelsAudio = control<QPushButton>(form, "btExtract01dBLevelsAudio");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
    QPushButton* btOK = control<QPushButton>(form, "btOK");
};
inline ToolsFormControls ui(const TToolsForm& dialog)
{
    return ToolsFormControls(dialog);
}

struct ChangePhoneNameControls {
    explicit ChangePhoneNameControls(const TChangePhoneName& dialog) : form(dialog) {}
    const TChangePhoneName& form;
    QComboBox* cbHydrophones = control<QComboBox>(form, "cbHydrophones");
    QLineEdit* edNewName = control<QLineEdit>(form, "edNewName");
    QPushButton* btOK = control<QPushButton>(form, "btOK");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
};
inline ChangePhoneNameControls ui(const TChangePhoneName& dialog)
{
    return ChangePhoneNameControls(dialog);
}

struct SelectPhoneFormControls {
    explicit SelectPhoneFormControls(const TSelectPhoneForm& dialog) : form(dialog) {}
    const TSelectPhoneForm& form;
    QComboBox* cbHydrophones = control<QComboBox>(form, "cbHydrophones");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
    QPushButton* btOK = control<QPushButton>(form, "btOK");
};
inline SelectPhoneFormControls ui(const TSelectPhoneForm& dialog)
{
    return SelectPhoneFormControls(dialog);
}

struct ColorPickerFormControls {
    explicit ColorPickerFormControls(const TColorPickerForm& dialog) : form(dialog) {}
    const TColorPickerForm& form;
    QColorDialog* cp = control<QColorDialog>(form, "cp");
    QPushButton* btCancel = control<QPushButton>(form, "btCancel");
    QPushButton* btOK = control<QPushButton>(form, "btOK");
};
inline ColorPickerFormControls ui(const TColorPickerForm& dialog)
{
    return ColorPickerFormControls(dialog);
}

} // namespace snv::test
