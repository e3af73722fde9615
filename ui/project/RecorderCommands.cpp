/*
 * Turns a press on the legend into a command on that row's recorder. legendPressed checks the row
 * against the recorder count and dispatches by column. The toggles and the colour change edit the
 * THydrophone in place and then tell the state that recorder looks changed. The toggles do this in
 * a TStateBatch, so the chart switch and the looks notice go out as one signal. Calibration and
 * WAV export go to TProjectCommands and TExportCommands.
 */
#include "ui/project/RecorderCommands.h"

#include "core/FloatText.h"
#include "core/FormatSettings.h"
#include "core/MessageBox.h"
#include "ui/dialogs/ColorPickerForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"
#include "ui/project/ExportCommands.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/ProjectState.h"


namespace snv {

TRecorderCommands::TRecorderCommands(TProjectState& state, TProjectCommands& project, TExportCommands& exports,
                                     IMessageBox& messages,
                                     IUserDialogs& dialogs, TForms& forms)
    : state_(state), project_(project), exports_(exports), messages_(messages), dialogs_(dialogs), forms_(forms)
{
}

void TRecorderCommands::legendPressed(int row, int column)
{
    // Rows out of range stop here, so the toggles and choosePhoneColour index phones without
    // checking again.
    if (row < 0 || static_cast<std::size_t>(row) >= state_.hydrophones().count())
        return;
    // Column 4 and any unknown column fall to default and do nothing.
    switch (column) {
    case 0:
        toggleLevelSeries(row, true);
        break;
    case 1:
        toggleLevelSeries(row, false);
        break;
    case 2:
        toggleSpectrogram(row);
        break;
    case 3:
        choosePhoneColour(row);
        break;
    case 5:
        project_.chooseCalFile(row);
        break;
    case 6:
        showPhoneSummary(row);
        break;
    case 7:
        exports_.exportPhoneWAV(row);
        break;
    default:
        break;
    }
}

void TRecorderCommands::toggleLevelSeries(int row, bool leq)
{
    THydrophones& phones = state_.hydrophones();
    THydrophone& phone = phones[static_cast<std::size_t>(row)];
    if (leq)
        phone.visibleLeq = !phone.visibleLeq;
    else
        phone.visibleLpk = !phone.visibleLpk;
    // With a non-linear weighting the peak series is forced off, so a press on column 1 there
    // leaves visibleLpk false even when it was just switched on.
    if (!state_.weighting().linear)
        phone.visibleLpk = false;
    TStateBatch batch(state_);
    // The level chart turns off once no recorder has a visible series.
    state_.setLevelsShown(phones.anyVisibleSeries());
    state_.notifyRecorderLooksChanged();
}

void TRecorderCommands::toggleSpectrogram(int row)
{
    THydrophones& phones = state_.hydrophones();
    for (std::size_t i = 0; i < phones.count(); ++i) {
        THydrophone& phone = phones[i];
        // Only the pressed row can hold the spectrogram. With rows 0 to 2 and row 1 active,
        // pressing row 1 clears all three, so spectrogramShown turns false; pressing row 2 moves
        // it there.
        phone.activeSpectrogram = static_cast<int>(i) == row ? !phone.activeSpectrogram : false;
    }
    TStateBatch batch(state_);
    state_.setSpectrogramShown(phones.activeSpectrogram() != nullptr);
    state_.notifyRecorderLooksChanged();
}

void TRecorderCommands::choosePhoneColour(int row)
{
    TColorPickerForm* form = forms_.ColorPickerForm;
    // Without a colour form nothing happens.
    if (!form)
        return;
    THydrophone& phone = state_.hydrophones()[static_cast<std::size_t>(row)];
    form->setColor(argbOf(phone.color));
    // A cancelled dialog leaves the colour as it was and sends nothing.
    if (dialogs_.execModal(*form) != QDialog::Accepted)
        return;
    phone.color = alphaColorOf(form->color());
    state_.notifyRecorderLooksChanged();
}

void TRecorderCommands::showPhoneSummary(int row)
{
    const THydrophones& phones = state_.hydrophones();
    // Checked again because this method is public and may be called apart from legendPressed.
    if (row < 0 || static_cast<std::size_t>(row) >= phones.count())
        return;
    const THydrophone& phone = phones[static_cast<std::size_t>(row)];
    const TFormatSettings& format = state_.localFormat();
    const auto time = [&format](TDateTime t) { return formatDateTime("yyyy/mm/dd hh:nn:ss", t, format); };
    const std::string crlf = "\r\n";

    std::string text = "Summary" + crlf + crlf + "Id: " + phone.id() + crlf + crlf;
    text += "Calibration: " +
            (phone.calibration.isOK() ? formatFloatGeneral(phone.calibration.calibrationFactor(), format.decimalSeparator)
                                      : std::string("not calibrated")) +
            crlf + crlf;
    if (phone.calibration.isOK() && !phone.empty())
        text += "Calibration File: " + phone.levFile(0).CALFileName + crlf + crlf;
    text += "Times: " + time(phone.startTime()) + " to " + time(phone.endTime()) + crlf;
    text += crlf + "Component files: " + crlf;
    for (std::size_t i = 0; i < phone.count(); ++i) {
        const TLevFile& file = phone.levFile(i);
        // Each component file is listed by its own span and whether it carries band data.
        text += time(file.startTime) + " to " + time(file.endTime()) + " " +
                (file.hasSpectrum() ? "(has bands)" : "(no bands data)") + crlf;
    }
    messages_.showMessage(text);
}

} // namespace snv
