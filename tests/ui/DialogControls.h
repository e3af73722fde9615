#pragma once

// The dialogs' controls for tests, found by their object names: a dialog's
// controls are its own, and a test reaches one as ui(dialog).btOk.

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

// The child of parent of type T named name.  A missing one stops the run
// with its name: a test must never go on without the control it drives.
template <typename T>
T* named(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("%s has no %s named %s", parent.metaObject()->className(), T::staticMetaObject.className(), name);
    return child;
}

struct CalibrationFormControls {
    explicit CalibrationFormControls(const TCalibrationForm& dialog) : form(dialog) {}
    const TCalibrationForm& form;
    QTabWidget* tcTabs = named<QTabWidget>(form, "tcTabs");
    QWidget* tiSignal = named<QWidget>(form, "tiSignal");
    QPushButton* btLoadFile = named<QPushButton>(form, "btLoadFile");
    QLabel* lbCalibration = named<QLabel>(form, "lbCalibration");
    QCustomPlot* chSamples = named<QCustomPlot>(form, "chSamples");
    QCPGraph* srSamples = named<QCPGraph>(form, "srSamples");
    QCPItemRect* selectionShade = named<QCPItemRect>(form, "selectionShade");
    QFrame* lyCalculating = named<QFrame>(form, "lyCalculating");
    QLabel* lbCalculating = named<QLabel>(form, "lbCalculating");
    QProgressBar* pbCalculating = named<QProgressBar>(form, "pbCalculating");
    QWidget* lyInputs = named<QWidget>(form, "lyInputs");
    QLabel* lbLevel = named<QLabel>(form, "lbLevel");
    QDoubleSpinBox* nbLevel = named<QDoubleSpinBox>(form, "nbLevel");
    QPushButton* btCreateCALFile = named<QPushButton>(form, "btCreateCALFile");
    QLabel* lbCalibrationFreq = named<QLabel>(form, "lbCalibrationFreq");
    QDoubleSpinBox* nbCalibrationFreq = named<QDoubleSpinBox>(form, "nbCalibrationFreq");
    QLabel* lbInfo = named<QLabel>(form, "lbInfo");
    QWidget* tiVals = named<QWidget>(form, "tiVals");
    QDoubleSpinBox* nbWavLevel = named<QDoubleSpinBox>(form, "nbWavLevel");
    QLabel* lbActualLevel = named<QLabel>(form, "lbActualLevel");
    QDoubleSpinBox* nbActualLevel = named<QDoubleSpinBox>(form, "nbActualLevel");
    QPushButton* btExplicitValues = named<QPushButton>(form, "btExplicitValues");
    QLabel* lbExplicitInfo = named<QLabel>(form, "lbExplicitInfo");
    QWidget* tiSoundTrap = named<QWidget>(form, "tiSoundTrap");
    QLabel* lbEndToEnd = named<QLabel>(form, "lbEndToEnd");
    QDoubleSpinBox* nbEndToEnd = named<QDoubleSpinBox>(form, "nbEndToEnd");
    QPushButton* btSoundTrapFullScale = named<QPushButton>(form, "btSoundTrapFullScale");
    QLabel* lbTrapInfo = named<QLabel>(form, "lbTrapInfo");
    QWidget* tiSystem = named<QWidget>(form, "tiSystem");
    QDoubleSpinBox* nbPhoneSensDB = named<QDoubleSpinBox>(form, "nbPhoneSensDB");
    QDoubleSpinBox* nbAmpGaindB = named<QDoubleSpinBox>(form, "nbAmpGaindB");
    QDoubleSpinBox* nbADCZeroToPeakVolt = named<QDoubleSpinBox>(form, "nbADCZeroToPeakVolt");
    QPushButton* btCreateCALSysSpec = named<QPushButton>(form, "btCreateCALSysSpec");
    QLabel* lbSystemSpec = named<QLabel>(form, "lbSystemSpec");
    QPushButton* btOk = named<QPushButton>(form, "btOk");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
    QFrame* copHints = named<QFrame>(form, "copHints");
    QLabel* lbCallOutText = named<QLabel>(form, "lbCallOutText");
};
inline CalibrationFormControls ui(const TCalibrationForm& dialog)
{
    return CalibrationFormControls(dialog);
}

struct UserWeightingsFormControls {
    explicit UserWeightingsFormControls(const TUserWeightingsForm& dialog) : form(dialog) {}
    const TUserWeightingsForm& form;
    QLineEdit* edWeightLabel = named<QLineEdit>(form, "edWeightLabel");
    QLineEdit* edCategory = named<QLineEdit>(form, "edCategory");
    QLineEdit* edUnitName = named<QLineEdit>(form, "edUnitName");
    QLabel* cpUnitNameHint = named<QLabel>(form, "cpUnitNameHint");
    QPlainTextEdit* mmDescription = named<QPlainTextEdit>(form, "mmDescription");
    QTabWidget* tcInputMethod = named<QTabWidget>(form, "tcInputMethod");
    QWidget* tiFormula = named<QWidget>(form, "tiFormula");
    QWidget* tiTabular = named<QWidget>(form, "tiTabular");
    QWidget* lyNOAAEqu = named<QWidget>(form, "lyNOAAEqu");
    QDoubleSpinBox* nbParam_a = named<QDoubleSpinBox>(form, "nbParam_a");
    QDoubleSpinBox* nbParam_b = named<QDoubleSpinBox>(form, "nbParam_b");
    QDoubleSpinBox* nbParam_f1 = named<QDoubleSpinBox>(form, "nbParam_f1");
    QDoubleSpinBox* nbParam_f2 = named<QDoubleSpinBox>(form, "nbParam_f2");
    QDoubleSpinBox* nbParam_C = named<QDoubleSpinBox>(form, "nbParam_C");
    QDoubleSpinBox* nbParam_K = named<QDoubleSpinBox>(form, "nbParam_K");
    QLabel* lbCalcWarning = named<QLabel>(form, "lbCalcWarning");
    QCustomPlot* chAttenPlotFormula = named<QCustomPlot>(form, "chAttenPlotFormula");
    QCustomPlot* chExpFuncFormula = named<QCustomPlot>(form, "chExpFuncFormula");
    QCPGraph* psAudWeight = named<QCPGraph>(form, "psAudWeight");
    QCPGraph* psExposure = named<QCPGraph>(form, "psExposure");
    QTableWidget* sgTabularDef = named<QTableWidget>(form, "sgTabularDef");
    QWidget* lbExpOffset = named<QWidget>(form, "lbExpOffset");
    QDoubleSpinBox* nbExpGain = named<QDoubleSpinBox>(form, "nbExpGain");
    QCustomPlot* chAttenPlotTabular = named<QCustomPlot>(form, "chAttenPlotTabular");
    QCustomPlot* chExpFuncTabular = named<QCustomPlot>(form, "chExpFuncTabular");
    QCPGraph* psAttenPlotTabular = named<QCPGraph>(form, "psAttenPlotTabular");
    QCPGraph* psExpFuncTabular = named<QCPGraph>(form, "psExpFuncTabular");
    QPushButton* btSave = named<QPushButton>(form, "btSave");
    QPushButton* btSaveAs = named<QPushButton>(form, "btSaveAs");
    QPushButton* btImport = named<QPushButton>(form, "btImport");
};
inline UserWeightingsFormControls ui(const TUserWeightingsForm& dialog)
{
    return UserWeightingsFormControls(dialog);
}

struct AnalysisOptionsFormControls {
    explicit AnalysisOptionsFormControls(const TAnalysisOptionsForm& dialog) : form(dialog) {}
    const TAnalysisOptionsForm& form;
    QWidget* lySamplingInterval = named<QWidget>(form, "lySamplingInterval");
    TPeriodBox* nbPeriod = named<TPeriodBox>(form, "nbPeriod");
    QWidget* lyFilterSettings = named<QWidget>(form, "lyFilterSettings");
    QLabel* lbSignalFilter = named<QLabel>(form, "lbSignalFilter");
    QCheckBox* cbHighPass = named<QCheckBox>(form, "cbHighPass");
    QDoubleSpinBox* nbHighPass = named<QDoubleSpinBox>(form, "nbHighPass");
    TEvenSpinBox* sbHPFilterOrder = named<TEvenSpinBox>(form, "sbHPFilterOrder");
    QCheckBox* cbLowPass = named<QCheckBox>(form, "cbLowPass");
    QDoubleSpinBox* nbLowPass = named<QDoubleSpinBox>(form, "nbLowPass");
    TEvenSpinBox* sbLPFilterOrder = named<TEvenSpinBox>(form, "sbLPFilterOrder");
    QWidget* lyMinFFTLinesPerBand = named<QWidget>(form, "lyMinFFTLinesPerBand");
    QSpinBox* nbMinFFTLinesInBand = named<QSpinBox>(form, "nbMinFFTLinesInBand");
    QWidget* lyEvent = named<QWidget>(form, "lyEvent");
    QCheckBox* cbEnableEventDetection = named<QCheckBox>(form, "cbEnableEventDetection");
    QComboBox* cbTriggerSlope = named<QComboBox>(form, "cbTriggerSlope");
    QDoubleSpinBox* nbDetectionThreshold = named<QDoubleSpinBox>(form, "nbDetectionThreshold");
    QDoubleSpinBox* nbDetectionSlope = named<QDoubleSpinBox>(form, "nbDetectionSlope");
    QComboBox* cbDetectionType = named<QComboBox>(form, "cbDetectionType");
    QCheckBox* cbCalcSpectra = named<QCheckBox>(form, "cbCalcSpectra");
    QWidget* lyBottom = named<QWidget>(form, "lyBottom");
    QPushButton* btOK = named<QPushButton>(form, "btOK");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
};
inline AnalysisOptionsFormControls ui(const TAnalysisOptionsForm& dialog)
{
    return AnalysisOptionsFormControls(dialog);
}

struct UserOptionsFormControls {
    explicit UserOptionsFormControls(const TUserOptionsForm& dialog) : form(dialog) {}
    const TUserOptionsForm& form;
    QWidget* pnShowHints = named<QWidget>(form, "pnShowHints");
    QCheckBox* cbShowHints = named<QCheckBox>(form, "cbShowHints");
    QWidget* pnSelectWeightingsPath = named<QWidget>(form, "pnSelectWeightingsPath");
    QPushButton* btSelectWeightingsPath = named<QPushButton>(form, "btSelectWeightingsPath");
    QWidget* pnMedium = named<QWidget>(form, "pnMedium");
    QLabel* lbMedium = named<QLabel>(form, "lbMedium");
    QComboBox* cbMedium = named<QComboBox>(form, "cbMedium");
    QWidget* pnDayNightSettings = named<QWidget>(form, "pnDayNightSettings");
    QCheckBox* cbShowDayNightLevel = named<QCheckBox>(form, "cbShowDayNightLevel");
    QDoubleSpinBox* nbNightPenalty = named<QDoubleSpinBox>(form, "nbNightPenalty");
    QTimeEdit* teNightStartTime = named<QTimeEdit>(form, "teNightStartTime");
    QTimeEdit* teNightEndTime = named<QTimeEdit>(form, "teNightEndTime");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
    QPushButton* btOK = named<QPushButton>(form, "btOK");
};
inline UserOptionsFormControls ui(const TUserOptionsForm& dialog)
{
    return UserOptionsFormControls(dialog);
}

struct WAVImportParamsControls {
    explicit WAVImportParamsControls(const TWAVImportParams& dialog) : form(dialog) {}
    const TWAVImportParams& form;
    QComboBox* ceSourceID = named<QComboBox>(form, "ceSourceID");
    QDateTimeEdit* deStart = named<QDateTimeEdit>(form, "deStart");
    QDateTimeEdit* teStart = named<QDateTimeEdit>(form, "teStart");
    QWidget* lyChannel = named<QWidget>(form, "lyChannel");
    QLabel* lbChannel = named<QLabel>(form, "lbChannel");
    QPushButton* btOK = named<QPushButton>(form, "btOK");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
};
inline WAVImportParamsControls ui(const TWAVImportParams& dialog)
{
    return WAVImportParamsControls(dialog);
}

struct TagFormControls {
    explicit TagFormControls(const TTagForm& dialog) : form(dialog) {}
    const TTagForm& form;
    QLabel* lbTime = named<QLabel>(form, "lbTime");
    QLineEdit* edName = named<QLineEdit>(form, "edName");
    QCheckBox* cbExcludeFromCalcs = named<QCheckBox>(form, "cbExcludeFromCalcs");
    QPlainTextEdit* mmComment = named<QPlainTextEdit>(form, "mmComment");
    QPushButton* btOk = named<QPushButton>(form, "btOk");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
};
inline TagFormControls ui(const TTagForm& dialog)
{
    return TagFormControls(dialog);
}

struct ToolsFormControls {
    explicit ToolsFormControls(const TToolsForm& dialog) : form(dialog) {}
    const TToolsForm& form;
    QPushButton* btExtract01dBAudio = named<QPushButton>(form, "btExtract01dBAudio");
    QPushButton* btExtract01dBLevelsAudio = named<QPushButton>(form, "btExtract01dBLevelsAudio");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
    QPushButton* btOK = named<QPushButton>(form, "btOK");
};
inline ToolsFormControls ui(const TToolsForm& dialog)
{
    return ToolsFormControls(dialog);
}

struct ChangePhoneNameControls {
    explicit ChangePhoneNameControls(const TChangePhoneName& dialog) : form(dialog) {}
    const TChangePhoneName& form;
    QComboBox* cbHydrophones = named<QComboBox>(form, "cbHydrophones");
    QLineEdit* edNewName = named<QLineEdit>(form, "edNewName");
    QPushButton* btOK = named<QPushButton>(form, "btOK");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
};
inline ChangePhoneNameControls ui(const TChangePhoneName& dialog)
{
    return ChangePhoneNameControls(dialog);
}

struct SelectPhoneFormControls {
    explicit SelectPhoneFormControls(const TSelectPhoneForm& dialog) : form(dialog) {}
    const TSelectPhoneForm& form;
    QComboBox* cbHydrophones = named<QComboBox>(form, "cbHydrophones");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
    QPushButton* btOK = named<QPushButton>(form, "btOK");
};
inline SelectPhoneFormControls ui(const TSelectPhoneForm& dialog)
{
    return SelectPhoneFormControls(dialog);
}

struct ColorPickerFormControls {
    explicit ColorPickerFormControls(const TColorPickerForm& dialog) : form(dialog) {}
    const TColorPickerForm& form;
    QColorDialog* cp = named<QColorDialog>(form, "cp");
    QPushButton* btCancel = named<QPushButton>(form, "btCancel");
    QPushButton* btOK = named<QPushButton>(form, "btOK");
};
inline ColorPickerFormControls ui(const TColorPickerForm& dialog)
{
    return ColorPickerFormControls(dialog);
}

} // namespace snv::test
