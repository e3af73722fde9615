#include "ui/project/AnalysisLaunches.h"

#include "analysis/FFTSelection.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "core/WrappedBool.h"
#include "recordings/LevFile.h"
#include "recordings/LevFileList.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/analysis/FFTForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"
#include "ui/project/LongStep.h"
#include "ui/project/ProjectState.h"

#include <QCoreApplication>

#include <exception>
#include <utility>

namespace snv {

namespace {

// Longer selections hold many frames of levels in memory and take long.
constexpr double longSelectionSeconds = 600;

} // namespace

TAnalysisLaunches::TAnalysisLaunches(TProjectState& state, ILongSteps& steps, IMessageBox& messages,
                                     IUserDialogs& dialogs, TForms& forms)
    : state_(state), steps_(steps), messages_(messages), dialogs_(dialogs), forms_(forms)
{
}

void TAnalysisLaunches::fft()
{
    const TTimeRange selection = state_.selection();
    if (!selection.exists()) {
        messages_.showError("No time range selected");
        return;
    }
    QCoreApplication::processEvents();
    // Asked before the recordings are opened, so that No costs nothing.
    if (selection.totalSeconds() > longSelectionSeconds &&
        !messages_.askYesNo("The selected time is more than 10 minutes. Processing may be slow. "
                               "Do you wish to continue?"))
        return;

    TLevFileList missing(false);
    TFFTSelection found = fftSelection(state_.hydrophones(), selection, &missing);
    if (!missing.empty() && messages_.askYesNo("Some WAV files are missing. Attempt to fix now?")) {
        locateMissingWAVFiles(missing);
        return; // the user presses "FFT" again
    }
    showFFTForm(std::move(found));
}

void TAnalysisLaunches::showFFTForm(TFFTSelection found)
{
    TFFTForm* form = forms_.FFTForm;
    if (!form)
        return;
    form->setInput(fftWindowInput({state_.selection(), state_.medium(), state_.localFormat()}, std::move(found)));
    if (form->canShowAndInit())
        form->execute();
    else
        messages_.showError("Unable to show FFT form, no time series were available");
}

bool TAnalysisLaunches::locateMissingWAVFiles(TLevFileList& levFiles)
{
    THydrophones& phones = state_.hydrophones();
    bool allChosen = true;
    for (TLevFile& levFile : levFiles) {
        messages_.showMessage("Please locate WAV file " + levFile.WAVFilename + "\r\n for LVX file " +
                              levFile.LVXFilename);
        TFileDialogSpec spec;
        spec.title = "Locate WAV file " + levFile.WAVFilename;
        spec.filter = "WAV files|*.wav|All files|*.*";
        const std::optional<std::string> chosen = dialogs_.openFileName(spec);
        if (!chosen) {
            allChosen = false;
            continue;
        }
        const std::string previous = levFile.WAVFilename;
        levFile.WAVFilename = *chosen;
        const THydrophone* phone = phones.phoneMatchingLevFile(levFile);
        try {
            levFile.writeXML(&phones.tags, phone ? phone->calibration.simpleXML() : std::string());
        } catch (const std::exception& e) {
            // The level file on disk still names the old recording; so does the project.
            levFile.WAVFilename = previous;
            messages_.showError(e.what());
        }
    }
    return allChosen;
}

// The band and exposure windows take the same input before each showing:
// the levels of every period of the selection, per recorder, transferred
// behind the panel to its end (no Cancel).  The band windows place their
// periods along the time the periods span, so that the band spectrogram's
// time axis and its exported rows give each period its own start; the
// exposure window, along the selection.
template <class TLevelsForm>
void TAnalysisLaunches::showLevelsForm(TLevelsForm* form, bool periodsSpan)
{
    const TTimeRange selection = state_.selection();
    if (!form || !selection.exists())
        return;
    form->setInput({}); // the last showing's levels go before the new ones are read
    const THydrophones& phones = state_.hydrophones();
    TPeriodLevelsInput input;
    {
        // The windows read the project's levels in place: nothing is copied.
        TLongStep step(steps_, "Transfering data.", false);
        input = periodLevelsInput(phones, {selection, state_.medium(), state_.localFormat()}, state_.weighting());
    }
    const TTimeRange span = phones.levelsMapsSpan(selection);
    if (periodsSpan && span.exists())
        input.timeRange = span;
    form->setInput(std::move(input));
    form->execute();
    // Closed, the window lets go of the levels (and the files they hold).
    form->setInput({});
}

void TAnalysisLaunches::bands()
{
    showLevelsForm(forms_.BandsTimeForm, true);
}

void TAnalysisLaunches::exposure()
{
    showLevelsForm(forms_.EnergyTimeForm, false);
}

} // namespace snv
