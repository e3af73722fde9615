#pragma once

namespace snv {

class IMessageBox;
class IUserDialogs;
struct TForms;
class TExportCommands;
class TProjectCommands;
class TProjectState;

// What a press on the legend does to its row's recorder, as commands over
// the project state: switch its RMS or peak series, make it the spectrogram
// recorder (or none), pick its colour, choose its calibration file, show its
// summary, export its selection as WAV.  Looks change without the levels
// being read again.
class TRecorderCommands {
public:
    TRecorderCommands(TProjectState& state, TProjectCommands& project, TExportCommands& exports,
                      IMessageBox& messages,
                      IUserDialogs& dialogs, TForms& forms);

    // A press on the legend's row and column; below the last row nothing.
    void legendPressed(int row, int column);
    void toggleLevelSeries(int row, bool leq);
    void toggleSpectrogram(int row);
    void choosePhoneColour(int row);
    // A message with the recorder's id, calibration, span and files.
    void showPhoneSummary(int row);

private:
    TProjectState& state_;
    TProjectCommands& project_;
    TExportCommands& exports_;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
    TForms& forms_;
};

} // namespace snv
