/*
 * Turns the project's time selection into exports: the legend, overview and band tables and the
 * sample levels onto the clipboard, the band chart and the sample levels into files, a new level
 * file of one recorder, and a WAV excerpt. Each command reads the selection, weighting, format,
 * medium and current statistics from the shared project objects when it runs. File names come from
 * the save dialog and must pass a refusal check before anything is written. Refusals and failures
 * are shown through the message box, and long work runs inside a TLongStep scope that closes
 * before any message appears.
 */
#include "ui/project/ExportCommands.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"
#include "ui/dialogs/ChangePhoneName.h"
#include "ui/dialogs/SelectPhoneForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/UserDialogs.h"
#include "ui/project/BandChartImage.h"
#include "ui/project/LevelTables.h"
#include "ui/project/LongStep.h"
#include "ui/project/ProjectState.h"
#include "ui/project/SelectionStatistics.h"
#include "ui/project/TextTableGrid.h"


namespace snv {

namespace {

// The save dialog settings shared by both WAV commands, so the chooser path and the legend path
// ask with the same title, filter and overwrite prompt.
TFileDialogSpec wavFileSpec()
{
    TFileDialogSpec spec;
    spec.title = "Export as Wav File";
    spec.filter = "WAV files|*.wav|All files|*.*";
    spec.defaultExt = "wav";
    // The dialog asks the replace question itself here; chooseNewLevFileName instead asks it
    // through the message box.
    spec.overwritePrompt = true;
    return spec;
}

} // namespace

std::string chartImageTitle(const std::string& parameterText, const TWeighting& weighting,
                            const TTimeRange& selection, const TFormatSettings& format)
{
    // The parts are joined with newlines, so the title has three lines, and both ends of the
    // selection use the local date format.
    return "Third Octave Band Analysis\n" + parameterText + " - " + weighting.weightingLabel + " weighting\n" +
           localDateTimeText(selection.startTime, format) + " - " + localDateTimeText(selection.endTime, format);
}

TExportCommands::TExportCommands(TProjectState& state, TSelectionStatistics& statistics, ILongSteps& steps,
                                 IBandChartImage& chart, IClipboard& clipboard, IMessageBox& messages,
                                 IUserDialogs& dialogs, TForms& forms)
    : state_(state), statistics_(statistics), steps_(steps), chart_(chart), clipboard_(clipboard),
      messages_(messages), dialogs_(dialogs), forms_(forms)
{
}

// Bundles the selection, weighting, local format and medium as they are at the moment of the call,
// for the sample-level writers.
TExportScope TExportCommands::exportScope() const
{
    TExportScope scope;
    scope.selection = state_.selection();
    scope.weighting = state_.weighting();
    scope.format = state_.localFormat();
    scope.medium = state_.medium();
    return scope;
}

// ---- Tables and chart --------------------------------------------------------------------

void TExportCommands::overviewTableToClipboard()
{
    const std::vector<TLevelsStatistics>& stats = statistics_.current();
    const THydrophones& phones = state_.hydrophones();
    // The legend and the level table are built from the same inputs and current statistics, turned
    // into text, and then joined into one clipboard text.
    const TOverviewInputs inputs = overviewInputs(state_, statistics_);
    const QString legend = tableText(legendTable(phones, state_.weighting().linear, inputs.format.decimalSeparator));
    const QString levels = tableText(overviewTable(stats, phones, inputs));
    clipboard_.setText(overviewClipboardText(str(legend), str(levels)));
}

void TExportCommands::bandTableToClipboard()
{
    const std::vector<TLevelsStatistics>& stats = statistics_.current();
    // The decimal separator comes from the local format, so the pasted numbers follow the user's
    // locale.
    const TTextTable table = bandTable(stats, state_.hydrophones(), state_.weighting(), state_.medium(),
                                       state_.localFormat().decimalSeparator);
    clipboard_.setText(str(tableText(table)));
}

void TExportCommands::saveChartImage()
{
    TFileDialogSpec spec;
    spec.title = "Save Chart to Image File";
    spec.filter = "jpg images|*.jpg|All files|*.*";
    spec.defaultExt = "jpg";
    spec.overwritePrompt = true;
    const std::optional<std::string> fileName = chooseExportFileName(spec);
    // A cancel or a refusal ends the command; a refusal has already been shown by
    // chooseExportFileName.
    if (!fileName)
        return;
    const std::string title =
        chartImageTitle(chart_.chosenParameterName(), state_.weighting(), state_.selection(), state_.localFormat());
    // Only EFileError is caught and shown; any other exception passes on to the caller.
    try {
        chart_.saveImage(*fileName, title);
    } catch (const EFileError& e) {
        messages_.showError(e.what());
    }
}

std::optional<std::string> TExportCommands::chooseExportFileName(const TFileDialogSpec& spec)
{
    const std::optional<std::string> fileName = dialogs_.saveFileName(spec);
    if (!fileName)
        return std::nullopt;
    // An empty refusal means the name is acceptable; any other text is the message shown to the
    // user.
    if (const std::string refusal = projectFileRefusal(state_.hydrophones(), *fileName); !refusal.empty()) {
        messages_.showError(refusal);
        return std::nullopt;
    }
    return fileName;
}

// ---- Sample levels -------------------------------------------------------------------------

void TExportCommands::sampleLevelsToClipboard()
{
    const std::vector<TLevelsStatistics>& stats = statistics_.current();
    TClipboardText result;
    {
        // The step covers only the building of the text, so the processing panel is gone before
        // the clipboard or an error box is used.
        TLongStep step(steps_, "Processing selection.");
        result = sampleLevelsClipboardText(state_.hydrophones(), stats, exportScope(), &step.progress(),
                                           &step.cancel(), clipboardLimit);
        // A cancel returns silently and leaves the clipboard untouched, even if part of the text
        // was built.
        if (step.cancelled())
            return;
    }
    // The builder receives clipboardLimit above and reports a refusal as text; a refusal is shown
    // instead of copying.
    if (!result.refusal.empty()) {
        messages_.showError(result.refusal);
        return;
    }
    clipboard_.setText(result.text);
}

void TExportCommands::sampleLevelsToFile()
{
    TFileDialogSpec spec;
    spec.title = "Copy All Sample Levels to File";
    spec.defaultExt = "txt";
    spec.overwritePrompt = true;
    const std::optional<std::string> fileName = chooseExportFileName(spec);
    if (!fileName)
        return;
    const std::vector<TLevelsStatistics>& stats = statistics_.current();
    std::string failure;
    {
        TLongStep step(steps_, "Processing selection.");
        failure = writeSampleLevelsFile(*fileName, state_.hydrophones(), stats, exportScope(), &step.progress(),
                                        &step.cancel());
    }
    // An empty failure text means the file was written, and nothing is shown.
    if (!failure.empty())
        messages_.showError(failure);
}

// ---- New level file -------------------------------------------------------------------------

std::optional<std::pair<std::string, std::string>> TExportCommands::chooseNewLevFileRecorder()
{
    TChangePhoneName* form = forms_.ChangePhoneName;
    // Without the form the command does nothing.
    if (!form)
        return std::nullopt;
    const THydrophones& phones = state_.hydrophones();
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < phones.count(); ++i)
        ids.push_back(phones[i].id());
    // The dialog offers the recorder ids in hydrophone order.
    form->setRecorderIds(ids);
    if (dialogs_.execModal(*form) != QDialog::Accepted)
        return std::nullopt;
    // When no recorder was chosen the id becomes an empty string, which newLevFileRefusal then
    // judges together with the new name.
    return std::make_pair(form->chosenId().value_or(std::string()), form->newName());
}

std::optional<std::string> TExportCommands::chooseNewLevFileName(const std::string& phoneId,
                                                                  const std::string& newId)
{
    TFileDialogSpec spec;
    spec.title = "Create New LVX from Selection";
    spec.filter = "LVX|*.lvx";
    spec.defaultExt = "lvx";
    // This dialog spec has no overwrite prompt, so the replace question is asked below.
    const std::optional<std::string> fileName = dialogs_.saveFileName(spec);
    if (!fileName)
        return std::nullopt;
    const THydrophones& phones = state_.hydrophones();
    // This check is the one in newLevFileFromSelection repeated with the chosen file name added.
    const std::string refusal = newLevFileRefusal(phones, state_.selection(), phoneId, newId, *fileName);
    if (!refusal.empty()) {
        messages_.showError(refusal);
        return std::nullopt;
    }
    // The user is asked only when the target already exists; answering No cancels the command.
    if (saveTargetState(phones, *fileName).exists &&
        !messages_.askYesNo(*fileName + " already exists. Do you want to replace it?"))
        return std::nullopt;
    return fileName;
}

void TExportCommands::newLevFileFromSelection()
{
    const auto choice = chooseNewLevFileRecorder();
    if (!choice)
        return;
    const auto& [phoneId, newId] = *choice;
    // Checking without a file name first reports a bad recorder, id or selection before the save
    // dialog opens.
    if (const std::string refusal = newLevFileRefusal(state_.hydrophones(), state_.selection(), phoneId, newId);
        !refusal.empty()) {
        messages_.showError(refusal);
        return;
    }
    const std::optional<std::string> fileName = chooseNewLevFileName(phoneId, newId);
    if (!fileName)
        return;
    TNewLevFileResult result;
    {
        TLongStep step(steps_, "Transfering data.", false);
        result = createNewLevFile(state_.hydrophones(), state_.selection(), phoneId, newId, *fileName,
                                  &step.progress(), &step.cancel());
    }
    // A result that was not written and has no message passes silently.
    if (!result.written && !result.message.empty())
        messages_.showError(result.message);
}

// ---- WAV excerpt -----------------------------------------------------------------------------

void TExportCommands::writeWAV(int phoneIndex, const std::string& fileName)
{
    const std::string failure =
        exportSelectionAsWAV(state_.hydrophones(), phoneIndex, state_.selection(), fileName);
    if (!failure.empty())
        messages_.showError(failure);
}

void TExportCommands::exportWAVFile()
{
    TSelectPhoneForm* form = forms_.SelectPhoneForm;
    if (!form)
        return;
    const THydrophones& phones = state_.hydrophones();
    std::vector<TRecorderChoice> recorders;
    // The chooser receives each recorder's id together with its colour in ARGB form.
    for (std::size_t i = 0; i < phones.count(); ++i)
        recorders.push_back({phones[i].id(), argbOf(phones[i].color)});
    form->setRecorders(recorders);
    if (dialogs_.execModal(*form) != QDialog::Accepted)
        return;
    const std::optional<std::string> id = form->chosenId();
    // Pressing OK without choosing a recorder still ends the command.
    if (!id)
        return;
    if (const std::optional<std::string> fileName = dialogs_.saveFileName(wavFileSpec()))
        writeWAV(phones.phoneIndexMatchingId(*id), *fileName);
}

void TExportCommands::exportPhoneWAV(int index)
{
    const THydrophones& phones = state_.hydrophones();
    // An index out of range, or no selection, returns before any dialog opens.
    if (index < 0 || static_cast<std::size_t>(index) >= phones.count() || !state_.selection().exists())
        return;
    if (const std::optional<std::string> fileName = dialogs_.saveFileName(wavFileSpec()))
        writeWAV(index, *fileName);
}

} // namespace snv
