#include "ui/main/SettingsCommands.h"

#include "core/Settings.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/main/Forms.h"
#include "ui/main/ProjectState.h"
#include "ui/main/UserDialogs.h"

#include <QLabel>

namespace snv {

TSettingsCommands::TSettingsCommands(TProjectState& state) : state_(state) {}

void TSettingsCommands::analysisSetUp()
{
    TAnalysisOptionsForm* form = forms().AnalysisOptionsForm;
    if (!form)
        return;
    form->setValues(state_.analysisOptions(), state_.eventSettings());
    if (userDialogs().execModal(*form) != QDialog::Accepted)
        return;
    TStateBatch batch(state_);
    state_.setAnalysisOptions(form->analysisOptions());
    state_.setEventSettings(form->eventSettings());
    defaultAnalysisOptions = state_.analysisOptions();
    defaultEventSettings = state_.eventSettings();
    saveSettings();
}

void TSettingsCommands::userOptions()
{
    TUserOptionsForm* form = forms().UserOptionsForm;
    if (!form)
        return;
    TUserOptions options;
    options.showHints = showHints;
    options.weightingsPath = fileLocations.WeightingsPath;
    options.medium = currentMedium;
    options.dayNight = dayNightDefinition;
    form->setValues(options);
    form->lbMedium->hide();
    form->cbMedium->hide();
    if (userDialogs().execModal(*form) != QDialog::Accepted)
        return;
    options = form->values();
    showHints = options.showHints;
    fileLocations.WeightingsPath = options.weightingsPath;
    currentMedium = options.medium;
    dayNightDefinition = options.dayNight;
    // Everything that shows a level follows the new current weighting, the
    // level chart and the spectrogram included.
    state_.loadWeightings(currentMedium, fileLocations.WeightingsPath);
    saveSettings();
}

} // namespace snv
