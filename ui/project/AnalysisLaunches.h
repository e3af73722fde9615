#pragma once

namespace snv {

class ILongSteps;
class IMessageBox;
class IUserDialogs;
struct TForms;
class TLevFileList;
class TProjectState;
struct TFFTSelection;

// The analysis windows opened on the time selection, as commands over the
// project state: "FFT" (the selection's recordings, found once, handed to
// the FFT window), "Bands" and "Exposure" (the levels of every period of
// the selection, transferred behind the processing panel).
class TAnalysisLaunches {
public:
    TAnalysisLaunches(TProjectState& state, ILongSteps& steps, IMessageBox& messages,
                      IUserDialogs& dialogs, TForms& forms);

    // "FFT": asks about a selection longer than 10 minutes before anything is
    // read, offers to locate recordings that have moved, then opens the FFT
    // window on what was found.
    void fft();
    // Opens the FFT window on the recordings found.
    void showFFTForm(TFFTSelection found);
    // Lets the user locate each level file's recording and rewrites the level
    // file with the new name; false when any dialog was cancelled.
    bool locateMissingWAVFiles(TLevFileList& levFiles);
    // "Bands": the band statistics window.
    void bands();
    // "Exposure": the sound exposure window.
    void exposure();

private:
    template <class TLevelsForm>
    void showLevelsForm(TLevelsForm* form, bool periodsSpan);

    TProjectState& state_;
    ILongSteps& steps_;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
    TForms& forms_;
};

} // namespace snv
