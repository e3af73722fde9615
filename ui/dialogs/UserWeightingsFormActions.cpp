// What the weighting editor does: opening, the formula and the table, and
// saving and importing weighting files.

#include "ui/dialogs/UserWeightingsForm.h"

#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "dsp/WeightingFile.h"
#include "ui/dialogs/FrequencyChart.h"
#include "ui/dialogs/WeightingCurves.h"
#include "ui/dialogs/WeightingTableText.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/UserDialogs.h"

#include <qcustomplot.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <vector>

namespace snv {

namespace {

// Description and pattern separated by "|", handed as it is to the file dialogs of dialogs_.
const char* const weightingFilter = "Sonivel weighting (*.snvw)|*.snvw";

void setPoints(QCPGraph& series, const std::vector<double>& freqs, const std::vector<double>& values)
{
    // The last argument tells QCustomPlot the keys are already in ascending order, so it keeps the
    // points in the order given and does not sort them.
    series.setData(QVector<double>(freqs.begin(), freqs.end()), QVector<double>(values.begin(), values.end()),
                   true);
}

// Sets a box without running its change handler.
void fillBox(QDoubleSpinBox& box, double value)
{
    // Blocks the box's signals for this scope only, so valueChanged and its handler do not run.
    const QSignalBlocker quiet(box);
    box.setValue(value);
}

} // namespace

bool TUserWeightingsForm::addWeighting(TMedium newMedium)
{
    medium_ = newMedium;
    // medium_ is set first because FormShow builds the band set from it when the editor is shown.
    formWeighting.init("UserWeighting", newMedium);
    return openModally("Create New User Defined Weighting");
}

bool TUserWeightingsForm::editWeighting(const TWeighting& weighting, TMedium newMedium)
{
    setWeighting(weighting, newMedium);
    return openModally("Edit Existing User Defined Weighting");
}

void TUserWeightingsForm::setWeighting(const TWeighting& source, TMedium newMedium)
{
    medium_ = newMedium;
    // formWeighting becomes a separate copy, so editing never reaches source.
    formWeighting.deepCopy(source);
}

bool TUserWeightingsForm::openModally(const char* caption)
{
    setWindowTitle(QString::fromLatin1(caption));
    // Cleared before the modal run; writeWeighting sets it, and execModal returns only after the
    // window closes, so the result covers every save made while it was open.
    savedSinceOpening = false;
    dialogs_.execModal(*this);
    return savedSinceOpening;
}

void TUserWeightingsForm::FormShow()
{
    // Raised while the tab is switched below, so tcInputMethodChange returns at once instead of
    // building a table or asking about lost changes.
    noTriggerTabControl = true;
    lbCalcWarning->hide();
    const bool air = formWeighting.medium == TMedium::Air;
    // An air weighting is always a table: no air formula but A and C gives a
    // gain, so a formula defined here would weigh 0 dB everywhere.
    tcInputMethod->setTabEnabled(formulaPage, !formWeighting.linear && !air);
    // A formula weighting in water opens on the formula page; a table, an unweighted (linear)
    // weighting, or any air weighting opens on the table page.
    tcInputMethod->setCurrentIndex(formWeighting.isFormula && !air ? formulaPage : tablePage);

    // The bands follow medium_, the medium the editor was opened for.
    attenChartFreq.init(medium_);
    for (QCPGraph* series : {psAudWeight, psExposure, psAttenPlotTabular, psExpFuncTabular}) {
        setCrossSize(*series, medium_);
        series->data()->clear();
    }
    if (formWeighting.linear) {
        // Unweighted becomes an editable table of 0 dB at every band.
        formWeighting.freqAttenList.clear();
        // One row per band from minBandInd to maxBandInd, each at the band's centre frequency with
        // 0 dB.
        for (int i = attenChartFreq.minBandInd(); i <= attenChartFreq.maxBandInd(); ++i)
            formWeighting.addAttenuation(TFreqAtten(attenChartFreq.centreFreq(i), 0));
        formWeighting.isFormula = false;
        formWeighting.K = 0;
        formWeighting.linear = false;
    }
    // Nothing typed yet, so switching to the formula page will not ask about losing table changes.
    tableChanged = false;
    // Both pages are drawn from the same formWeighting; only the table page's exposure series goes
    // to a hidden chart.
    plotCurves(*psAttenPlotTabular, psExpFuncTabular);
    plotCurves(*psAudWeight, psExposure);

    {
        // Filling the texts with their signals blocked keeps textFieldChange from enabling Save.
        const QSignalBlocker name(edWeightLabel), unit(edUnitName), description(mmDescription),
            category(edCategory);
        edWeightLabel->setText(qstr(formWeighting.weightingLabel));
        edUnitName->setText(qstr(formWeighting.unitLabel));
        mmDescription->setPlainText(qstr(formWeighting.fullName));
        edCategory->setText(qstr(formWeighting.category));
    }
    showTableValues();
    // Filled quietly so nbExpGainChange does not re-read the table before showTableValues is
    // complete.
    fillBox(*nbExpGain, formWeighting.weightedThreshold);
    lyNOAAEqu->setVisible(!air);
    // In water the parameters fill their boxes quietly; an air weighting saved as a formula is
    // turned into a table at once, since its formula page is disabled.
    if (!air)
        showParameters();
    else if (formWeighting.isFormula)
        makeTableFromFormula();

    noTriggerTabControl = false;
    // Save stays off until something changes; btImportClick turns it back on after this call.
    btSave->setEnabled(false);
    cpUnitNameHint->hide();
}

// Each band's nominal frequency and gain; the rows beyond the band set empty.
void TUserWeightingsForm::showTableValues()
{
    // Blocks itemChanged so writing the cells does not call sgTabularDefEditingDone.
    const QSignalBlocker quiet(sgTabularDef);
    const char separator = format_.decimalSeparator;
    for (int row = 0; row < tableRows; ++row) {
        // Row r shows band r; rows 0 to maxBandInd are filled and every later row is emptied.
        const bool band = row <= attenChartFreq.maxBandInd();
        sgTabularDef->item(row, 0)->setText(
            band ? qstr(bandFrequencyText(attenChartFreq.nominalFreq(row), separator)) : QString());
        // Asking formWeighting for its gain at the band's centre works the same for a formula and
        // a table weighting.
        setGainCell(row, band ? gainText(formWeighting.weighting(attenChartFreq.centreFreq(row)), separator)
                              : std::string());
    }
}

void TUserWeightingsForm::showParameters()
{
    fillBox(*nbParam_C, formWeighting.C);
    fillBox(*nbParam_a, formWeighting.a);
    fillBox(*nbParam_b, formWeighting.b);
    fillBox(*nbParam_K, formWeighting.K);
    fillBox(*nbParam_f1, formWeighting.f1);
    fillBox(*nbParam_f2, formWeighting.f2);
}

void TUserWeightingsForm::plotCurves(QCPGraph& gains, QCPGraph* exposures)
{
    // One computation gives the frequencies, the gains and the exposures for both charts.
    const TWeightingCurves curves = weightingCurves(formWeighting, attenChartFreq);
    setPoints(gains, curves.freqs, curves.gains);
    fitFrequencyChart(*gains.parentPlot());
    // Passing null draws only the weighting function.
    if (exposures) {
        setPoints(*exposures, curves.freqs, curves.exposures);
        fitFrequencyChart(*exposures->parentPlot());
    }
}

void TUserWeightingsForm::textFieldChange()
{
    btSave->setEnabled(true);
}

void TUserWeightingsForm::paramChange()
{
    updateChartFromParam();
    btSave->setEnabled(true);
}

void TUserWeightingsForm::nbExpGainChange()
{
    updateChartFromTable();
    btSave->setEnabled(true);
}

void TUserWeightingsForm::updateChartFromParam()
{
    // An air weighting keeps its parameters; only computability is tested.
    bool ok = true;
    if (formWeighting.medium != TMedium::Air) {
        formWeighting.C = nbParam_C->value();
        formWeighting.a = nbParam_a->value();
        formWeighting.b = nbParam_b->value();
        formWeighting.K = nbParam_K->value();
        formWeighting.f1 = nbParam_f1->value();
        formWeighting.f2 = nbParam_f2->value();
        // A zero f1 or f2 is refused before computing, since the formula takes f/f1 and f/f2; for
        // example f1 = 0 shows the warning.
        ok = formWeighting.f1 != 0 && formWeighting.f2 != 0;
    }
    ok = ok && weightingCurves(formWeighting, attenChartFreq).computable;
    lbCalcWarning->setVisible(!ok);
    // When the parameters fail, the charts keep the last curves that could be computed.
    if (ok)
        plotCurves(*psAudWeight, psExposure);
}

void TUserWeightingsForm::tcInputMethodChange()
{
    if (noTriggerTabControl)
        return;
    // Moving to the table page always rebuilds the table from the formula, replacing any gains
    // typed there before.
    if (tcInputMethod->currentIndex() == tablePage) {
        makeTableFromFormula();
        return;
    }
    // Only a table edited since it was last filled asks first; on No the tab goes back to the
    // table with the guard raised, so this handler does not run again.
    if (tableChanged
        && !messages_.askYesNo("Changes to table will be lost. Okay to switch to formula definition?")) {
        noTriggerTabControl = true;
        tcInputMethod->setCurrentIndex(tablePage);
        noTriggerTabControl = false;
        return;
    }
    formWeighting.isFormula = true;
    // Reads the boxes into formWeighting and redraws the formula charts.
    updateChartFromParam();
}

// The formula's gains become the table, as the grid shows them (to 0.1 dB),
// and its offsets the table's threshold.
void TUserWeightingsForm::makeTableFromFormula()
{
    const TWeightingCurves curves = weightingCurves(formWeighting, attenChartFreq);
    formWeighting.freqAttenList.clear();
    // Each curve point becomes a table entry at its frequency.
    for (std::size_t i = 0; i < curves.freqs.size(); ++i)
        formWeighting.addAttenuation(TFreqAtten(curves.freqs[i], curves.gains[i]));
    {
        const QSignalBlocker quiet(sgTabularDef);
        // Cell i receives gain i, the row order matching the band order of the curves.
        for (std::size_t i = 0; i < curves.gains.size(); ++i)
            setGainCell(static_cast<int>(i), gainText(curves.gains[i], format_.decimalSeparator));
    }
    // For example K = 0 and C = 1.2 give a threshold of 1.2 dB.
    formWeighting.weightedThreshold = formWeighting.K + formWeighting.C;
    fillBox(*nbExpGain, formWeighting.weightedThreshold);
    formWeighting.isFormula = false;
    tableChanged = false;
    // Re-reading the cells replaces the entries just added with the gains as the grid shows them,
    // and redraws the table charts.
    updateChartFromTable();
}

void TUserWeightingsForm::updateChartFromTable()
{
    std::vector<std::string> texts;
    texts.reserve(tableRows);
    // All 43 cells are read, blank rows included; tableFromGainTexts turns them into entries
    // against the band set.
    for (int row = 0; row < tableRows; ++row)
        texts.push_back(gainCell(row));
    formWeighting.freqAttenList = tableFromGainTexts(texts, attenChartFreq, format_.decimalSeparator);
    formWeighting.weightedThreshold = nbExpGain->value();
    plotCurves(*psAttenPlotTabular, psExpFuncTabular);
}

void TUserWeightingsForm::sgTabularDefEditingDone(int column, int row)
{
    // Only a gain cell inside the band range is taken; it replaces the whole table and marks it as
    // edited.
    if (column == 1 && row >= attenChartFreq.minBandInd() && row <= attenChartFreq.maxBandInd()) {
        updateChartFromTable();
        tableChanged = true;
        btSave->setEnabled(true);
        return;
    }
    // Any other edit is wiped with signals blocked, so clearing the cell does not call this
    // handler again.
    const QSignalBlocker quiet(sgTabularDef);
    if (QTableWidgetItem* cell = sgTabularDef->item(row, column))
        cell->setText(QString());
}

void TUserWeightingsForm::setGainCell(int row, const std::string& text)
{
    sgTabularDef->item(row, 1)->setText(qstr(text));
}

std::string TUserWeightingsForm::gainCell(int row) const
{
    return str(sgTabularDef->item(row, 1)->text());
}

bool TUserWeightingsForm::takeTextsForSaving()
{
    // The texts reach formWeighting before the checks, so a refused save still leaves name,
    // description and unit updated; the category is stored only after every check passes.
    formWeighting.weightingLabel = str(edWeightLabel->text());
    formWeighting.fullName = str(mmDescription->toPlainText());
    formWeighting.unitLabel = str(edUnitName->text());
    const std::string category = str(edCategory->text());
    // The comparison is exact: "preset" is accepted.
    if (category == "Preset") {
        messages_.showError("Category cannot be \"Preset\"");
        return false;
    }
    if (const auto problem = weightingNameProblem(formWeighting.weightingLabel)) {
        messages_.showError(*problem);
        return false;
    }
    // A formula weighting must pass the same test as updateChartFromParam; a table weighting is
    // not tested here.
    if (formWeighting.isFormula && !(formWeighting.f1 != 0 && formWeighting.f2 != 0
                                     && weightingCurves(formWeighting, attenChartFreq).computable)) {
        messages_.showError("Can't Calculate Equations: the weighting cannot be saved with these parameters.");
        return false;
    }
    formWeighting.category = category;
    return true;
}

bool TUserWeightingsForm::writeWeighting(const std::string& path)
{
    try {
        // Only EFileError is handled here; any other exception leaves this method.
        formWeighting.saveToFile(path);
    } catch (const EFileError& error) {
        messages_.showError("The weighting could not be saved.\r\n" + std::string(error.what()));
        return false;
    }
    // After a successful write: Save off, the modal result set to true, and the list owners told
    // to rebuild.
    btSave->setEnabled(false);
    savedSinceOpening = true;
    emit weightingListChanged();
    return true;
}

void TUserWeightingsForm::btSaveMouseUp()
{
    if (!takeTextsForSaving())
        return;
    // The name already passed weightingNameProblem, so it cannot climb out of the weightings
    // folder.
    const std::string path = weightingFilePath(fileLocations_.WeightingsPath, formWeighting.weightingLabel);
    std::error_code error;
    // The error_code overload never throws; if the check itself fails, exists returns false and
    // the file is written without asking.
    if (std::filesystem::exists(path, error)
        && !messages_.askYesNo("Weighting File already exists. Do you want to overwrite?"))
        return;
    writeWeighting(path);
}

void TUserWeightingsForm::btSaveAsClick()
{
    if (!takeTextsForSaving())
        return;
    TFileDialogSpec spec;
    spec.title = "Save Weighting As";
    spec.filter = weightingFilter;
    spec.defaultExt = "snvw";
    spec.initialDir = fileLocations_.WeightingsPath;
    spec.fileName = formWeighting.weightingLabel;
    spec.overwritePrompt = true;
    // A cancelled dialog gives nullopt and nothing is written.
    if (const auto file = dialogs_.saveFileName(spec))
        writeWeighting(*file);
}

void TUserWeightingsForm::btImportClick()
{
    TFileDialogSpec spec;
    spec.title = "Import Weighting";
    spec.filter = weightingFilter;
    spec.defaultExt = "snvw";
    spec.initialDir = fileLocations_.userDesktop;
    const auto file = dialogs_.openFileName(spec);
    if (!file)
        return;
    // Loading into a copy leaves formWeighting untouched when the file fails to load or is for the
    // other medium.
    TWeighting imported = formWeighting;
    bool loaded = false;
    try {
        loaded = imported.loadFromFile(*file);
    } catch (const ETooManyWeightingPoints& e) {
        messages_.showError(e.what());
        return;
    }
    if (!loaded) {
        messages_.showError("Error reading " + *file + ".\r\nThe file may be corrupt.");
        return;
    }
    // A weighting for the other medium is refused, as the bands and charts follow medium_.
    if (imported.medium != medium_) {
        messages_.showError(*file + " holds a weighting for " + mediumName(imported.medium) + ", not for "
                    + mediumName(medium_) + ".");
        return;
    }
    // FormShow disables Save, so Save is enabled again afterwards.
    formWeighting = imported;
    FormShow();
    // The imported weighting is not in the weightings folder until it is saved.
    btSave->setEnabled(true);
    emit weightingListChanged();
}

std::optional<std::string> weightingNameProblem(const std::string& name)
{
    if (name.empty())
        return "Please enter a name for the weighting.";
    // The two-character string_view keeps the NUL, which a plain "/\0" literal would lose. For
    // example "a/b" is refused, while "..x" is accepted.
    if (name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return "\"" + name + "\" cannot be used as a weighting name: the weighting is saved under its name, "
               "so the name may not be \".\" or \"..\" nor hold \"/\".";
    return std::nullopt;
}

} // namespace snv
