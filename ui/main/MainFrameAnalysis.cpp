// The frame's analysis commands: FFT, Bands and Exposure on the time
// selection.

#include "ui/main/MainFrame.h"

#include "analysis/FFTSelection.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "recordings/LevFile.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/analysis/FFTForm.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/Forms.h"
#include "ui/main/LongStep.h"
#include "ui/main/SonivelApplication.h"
#include "ui/main/UserDialogs.h"

#include <QCoreApplication>
#include <QPushButton>

#include <exception>

namespace snv {

namespace {

// Longer selections hold many frames of levels in memory and take long.
constexpr double longSelectionSeconds = 600;

} // namespace

void TMainFrame::connectAnalysisButtons()
{
    const auto connectClick = [this](QPushButton* button, void (TMainFrame::*method)()) {
        connect(button, &QPushButton::clicked, this, [this, method] { guarded([&] { (this->*method)(); }); });
    };
    connectClick(chartButtons->btFFT, &TMainFrame::btFFTClick);
    connectClick(chartButtons->btBandsTimeView, &TMainFrame::btBandsTimeViewClick);
    connectClick(chartButtons->btEnergyVsTime, &TMainFrame::btEnergyVsTimeClick);
}

void TMainFrame::btFFTClick()
{
    const TTimeRange selection = state_->selection();
    if (!selection.exists()) {
        showMessage("No time range selected");
        return;
    }
    QCoreApplication::processEvents();
    // Asked before the recordings are opened, so that No costs nothing.
    if (selection.totalSeconds() > longSelectionSeconds &&
        !messageBox().askYesNo("The selected time is more than 10 minutes. Processing may be slow. "
                               "Do you wish to continue?"))
        return;

    TLevFileList missing(false);
    const TFFTSelection found = fftSelection(*hydrophones, selection, &missing);
    if (!missing.empty() && messageBox().askYesNo("Some WAV files are missing. Attempt to fix now?")) {
        locateMissingWAVFiles(missing);
        return; // the user presses "FFT" again
    }
    showFFTForm(found);
}

void TMainFrame::showFFTForm(const TFFTSelection& found)
{
    TFFTForm* form = forms().FFTForm;
    if (!form)
        return;
    form->setInput(*hydrophones, state_->selection(), found, currentMedium);
    if (form->canShowAndInit())
        form->showModal();
    else
        showMessage("Unable to show FFT form, no time series were available");
}

bool TMainFrame::locateMissingWAVFiles(TLevFileList& levFiles)
{
    bool allChosen = true;
    for (TLevFile& levFile : levFiles) {
        showMessage("Please locate WAV file " + levFile.WAVFilename + "\r\n for LVX file " + levFile.LVXFilename);
        TFileDialogSpec spec;
        spec.title = "Locate WAV file " + levFile.WAVFilename;
        spec.filter = "WAV files|*.wav|All files|*.*";
        const std::optional<std::string> chosen = userDialogs().openFileName(spec);
        if (!chosen) {
            allChosen = false;
            continue;
        }
        const std::string previous = levFile.WAVFilename;
        levFile.WAVFilename = *chosen;
        const THydrophone* phone = hydrophones->phoneMatchingLevFile(levFile);
        try {
            levFile.writeXML(&hydrophones->tags, phone ? phone->calibration.simpleXML() : std::string());
        } catch (const std::exception& e) {
            // The level file on disk still names the old recording; so does the project.
            levFile.WAVFilename = previous;
            showMessage(e.what());
        }
    }
    return allChosen;
}

// The levels of every period of the selection, per recorder, for the band and
// exposure windows.  The transfer always runs to its end: no Cancel.
void TMainFrame::transferSelectionLevels(TLevelMaps& levs)
{
    levs.clear();
    TLongStep step(*this, "Transfering data.", false);
    step.cancel().set(false);
    hydrophones->levelsMapsWithTimeRange(state_->selection(), weighting(), levs, {}, &step.progress(),
                                         &step.cancel());
}

// The band and exposure windows take the same inputs before each showing.
// The band windows place their periods along the time the periods span, so
// that the band spectrogram's time axis and its exported rows give each
// period its own start; the exposure window, along the selection.
template <class TLevelsForm>
void TMainFrame::showLevelsForm(TLevelsForm* form, bool periodsSpan)
{
    if (!form || !state_->selection().exists())
        return;
    transferSelectionLevels(form->levs);
    form->weighting = weighting();
    form->phones = hydrophones;
    const TTimeRange span = hydrophones->levelsMapsSpan(state_->selection());
    form->aTimeRange = periodsSpan && span.exists() ? span : state_->selection();
    form->execute();
}

void TMainFrame::btBandsTimeViewClick()
{
    if (TBandsTimeForm* form = forms().BandsTimeForm)
        form->medium = currentMedium;
    showLevelsForm(forms().BandsTimeForm, true);
}

void TMainFrame::btEnergyVsTimeClick()
{
    showLevelsForm(forms().EnergyTimeForm, false);
}

} // namespace snv
