#pragma once

namespace snv {

class IMessageBox;
class IUserDialogs;
struct TForms;
struct TProgramSettings;
class TProjectState;

// The frame's settings dialogs as commands over its state: the analysis
// set-up ("Set up") and the user options ("Options" of the frame's menu).
// Each is filled from the state and read back only when closed with OK,
// after which the settings file is written.  A settings file that cannot be
// written keeps what it held; the new values apply all the same until the
// program ends, and messages says so.
class TSettingsCommands {
public:
    TSettingsCommands(TProjectState& state, IMessageBox& messages,
                      IUserDialogs& dialogs, TForms& forms);

    // The analysis options and event settings; OK also makes them the
    // program's defaults.  They apply to the next "Process".
    void analysisSetUp();
    // The hints switch and the weightings folder (the medium and the
    // day-night values are kept); OK reads the weightings again, and the
    // first becomes current.
    void userOptions();

private:
    void saveToFile(const TProgramSettings& settings);

    TProjectState& state_;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
    TForms& forms_;
};

} // namespace snv
