#pragma once

#include "core/FileLocations.h"
#include "core/FormatSettings.h"
#include "core/Medium.h"
#include "core/ThirdOctaveBands.h"
#include "dsp/Weighting.h"

#include <QDialog>

#include <optional>
#include <string>

class QCPGraph;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace snv {

class IMessageBox;
class IUserDialogs;

// The editor of user-defined weightings: a weighting is defined by the
// parameters of the marine-mammal auditory function (water) or by a table of
// gains at the band centres (water and air), drawn as its weighting function
// W(f) and exposure function E(f), and saved as a weighting file in the
// weightings folder or anywhere else.  It edits its own copy (formWeighting)
// and hands nothing back in memory: whoever lists the weightings rebuilds the
// list from the folder when weightingListChanged is emitted, and after the
// editor closes.
class TUserWeightingsForm : public QDialog {
    Q_OBJECT
public:
    // Messages and Yes/No questions go to messages, file and folder choices
    // to dialogs; both outlive the window.
    TUserWeightingsForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);

    // The weightings panel's Add: a new user-defined weighting of the medium
    // ("UserWeighting"), the editor shown modally.  True when a weighting
    // file was written (Save or Save As) while the editor was open.
    bool addWeighting(TMedium newMedium);
    // The panel's Edit: a copy of the weighting, the editor shown modally;
    // the weighting itself is never changed.  True as for addWeighting.
    bool editWeighting(const TWeighting& weighting, TMedium newMedium);

    // A copy of source to edit in newMedium, shown at the next showing.
    void setWeighting(const TWeighting& source, TMedium newMedium);
    // The weighting as edited so far, and its medium.
    const TWeighting& weighting() const { return formWeighting; }
    TMedium medium() const { return medium_; }
    // The weightings folder (Save, Save As) and the desktop (Import); set by
    // whoever opens the editor.
    void setFileLocations(const TFileLocations& locations) { fileLocations_ = locations; }
    const TFileLocations& fileLocations() const { return fileLocations_; }
    // The user's locale for the gains' decimal separator.
    void setFormat(const TFormatSettings& userFormat) { format_ = userFormat; }
    const TFormatSettings& format() const { return format_; }

    // Rebuilds the charts, the table and the texts from formWeighting.
    void FormShow();
    void updateChartFromParam();
    void updateChartFromTable();

    void textFieldChange();
    void paramChange();
    void nbExpGainChange();
    void tcInputMethodChange();
    void sgTabularDefEditingDone(int column, int row);
    void btSaveMouseUp();
    void btSaveAsClick();
    void btImportClick();

    static constexpr int tableRows = 43;
    static constexpr int formulaPage = 0;
    static constexpr int tablePage = 1;

signals:
    // A weighting file was written or imported: the list of weightings
    // should be rebuilt from the weightings folder.
    void weightingListChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls; each one's objectName is its field's name.
    QLineEdit* edWeightLabel;
    QLineEdit* edCategory;
    QLineEdit* edUnitName;
    QLabel* cpUnitNameHint;
    QPlainTextEdit* mmDescription;
    QTabWidget* tcInputMethod;
    QWidget* tiFormula;
    QWidget* tiTabular;
    QWidget* lyNOAAEqu;
    QDoubleSpinBox* nbParam_a;
    QDoubleSpinBox* nbParam_b;
    QDoubleSpinBox* nbParam_f1;
    QDoubleSpinBox* nbParam_f2;
    QDoubleSpinBox* nbParam_C;
    QDoubleSpinBox* nbParam_K;
    QLabel* lbCalcWarning;
    QCustomPlot* chAttenPlotFormula;
    QCustomPlot* chExpFuncFormula;
    QCPGraph* psAudWeight;
    QCPGraph* psExposure;
    QTableWidget* sgTabularDef;
    QWidget* lbExpOffset;
    QDoubleSpinBox* nbExpGain;
    QCustomPlot* chAttenPlotTabular;
    QCustomPlot* chExpFuncTabular;
    QCPGraph* psAttenPlotTabular;
    QCPGraph* psExpFuncTabular;
    QPushButton* btSave;
    QPushButton* btSaveAs;
    QPushButton* btImport;

    TMedium medium_ = TMedium::Water;
    TFileLocations fileLocations_;
    TFormatSettings format_;
    TThirdOctaveBands attenChartFreq;
    TWeighting formWeighting;
    bool noTriggerTabControl = false;
    bool tableChanged = false;
    bool savedSinceOpening = false;

    bool openModally(const char* caption);
    void buildControls();
    QWidget* buildTextFields();
    QWidget* buildFormulaPage();
    QWidget* buildTablePage();
    void connectHandlers();

    void showTableValues();
    void showParameters();
    void makeTableFromFormula();
    void plotCurves(QCPGraph& gains, QCPGraph* exposures);
    void setGainCell(int row, const std::string& text);
    std::string gainCell(int row) const;
    // Steps shared by Save and Save As: the texts into the weighting and the
    // refusals; false when the weighting may not be saved.
    bool takeTextsForSaving();
    bool writeWeighting(const std::string& path);
    void showUnitHint(bool show);
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
};

// The message for a weighting name that cannot be saved under its own file
// name (empty, "." or "..", holding '/' or a NUL); nullopt when it can.
std::optional<std::string> weightingNameProblem(const std::string& name);

} // namespace snv
