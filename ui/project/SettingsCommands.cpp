/*
 * Runs the analysis set-up and user options dialogs. Each dialog is filled from the project state,
 * and only after OK are its values written back into the state and the settings file. Both
 * commands take their form from TForms and do nothing when it is absent. State changes happen
 * within one TStateBatch scope. An EFileError from writing the file is shown as a message, and the
 * values already set in the state are kept.
 */
#include "ui/project/SettingsCommands.h"

#include "core/Errors.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"
#include "ui/project/ProjectState.h"

#include <QLabel>

#include <string>

namespace snv {

TSettingsCommands::TSettingsCommands(TProjectState& state, IMessageBox& messages,
                                     IUserDialogs& dialogs, TForms& forms)
    : state_(state), messages_(messages), dialogs_(dialogs), forms_(forms)
{
}

void TSettingsCommands::analysisSetUp()
{
    // A missing form makes the command do nothing.
    TAnalysisOptionsForm* form = forms_.AnalysisOptionsForm;
    if (!form)
        return;
    form->setValues(state_.analysisOptions(), state_.eventSettings());
    // Any answer but OK leaves state and file untouched.
    if (dialogs_.execModal(*form) != QDialog::Accepted)
        return;
    // The batch stays alive to the end of the function, covering every state change and the file
    // write.
    TStateBatch batch(state_);
    state_.setAnalysisOptions(form->analysisOptions());
    state_.setEventSettings(form->eventSettings());
    TProgramSettings settings = state_.programSettings();
    // Copied back from the state after setting, so the defaults equal exactly what was applied.
    settings.defaultAnalysisOptions = state_.analysisOptions();
    settings.defaultEventSettings = state_.eventSettings();
    state_.setProgramSettings(settings);
    saveToFile(settings);
}

void TSettingsCommands::userOptions()
{
    TUserOptionsForm* form = forms_.UserOptionsForm;
    if (!form)
        return;
    // A copy: only the four fields the dialog shows are replaced, and everything else in the
    // settings is kept.
    TProgramSettings settings = state_.programSettings();
    TUserOptions options;
    options.showHints = settings.showHints;
    options.weightingsPath = settings.fileLocations.WeightingsPath;
    options.medium = settings.currentMedium;
    options.dayNight = settings.dayNightDefinition;
    form->setValues(options);
    // Although the medium choice is hidden, options.medium is still copied back into the settings
    // after OK.
    form->hideMediumChoice();
    if (dialogs_.execModal(*form) != QDialog::Accepted)
        return;
    options = form->values();
    settings.showHints = options.showHints;
    settings.fileLocations.WeightingsPath = options.weightingsPath;
    settings.currentMedium = options.medium;
    settings.dayNightDefinition = options.dayNight;
    TStateBatch batch(state_);
    state_.setProgramSettings(settings);
    // Everything that shows a level follows the new current weighting, the
    // level chart and the spectrogram included.
    state_.loadWeightings(settings.currentMedium, settings.fileLocations.WeightingsPath);
    saveToFile(settings);
}

void TSettingsCommands::saveToFile(const TProgramSettings& settings)
{
    // Only EFileError is caught here; any other exception reaches the caller, with the state
    // already changed.
    try {
        saveSettings(settings);
    } catch (const EFileError& e) {
        messages_.showError("The settings could not be saved; they apply until Sonivel is closed.\r\n" +
                              std::string(e.what()));
    }
}

} // namespace snv
