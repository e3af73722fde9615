#pragma once

#include "core/WAVTypes.h"
#include "recordings/LevFileBatch.h"
#include "ui/kit/FailureReports.h"

#include <optional>
#include <string>
#include <vector>

namespace snv {

class ILongSteps;
class IMessageBox;
class IUserDialogs;
struct TForms;
class TEventLog;
class THydrophone;
class TProjectState;

// The roads that fill and empty a project, as commands over its state:
// "Process" (recordings into level files, several at once on the cores),
// "Open" (level files), the calibration files found beside them or chosen,
// and "Clear".  Each runs its long steps behind the processing panel and
// tells the state what it changed once it is done, so the views redraw once.
class TProjectCommands {
public:
    // Replaced level files are noted in log.
    TProjectCommands(TProjectState& state, ILongSteps& steps, TEventLog& log, IMessageBox& messages,
                     IUserDialogs& dialogs, TForms& forms);

    // "Process": the chosen recordings become level files beside them, added
    // in the order chosen, then shown, unless the last one was refused or
    // cancelled (the files before it are then in the project but not drawn).
    void processRecordings();
    // Computes, adds and writes the level file of one recording; the recorder
    // that took it, or nullptr (unreadable, refused, cancelled).  Without
    // meta the recorder id and start time come from the file name.
    THydrophone* processWAVFile(const std::string& fileName, bool calcSpectra, const TWAVMeta* meta);
    // "Open": reads the chosen level files; with recorders in the project
    // both charts are switched on, chosen files or not.
    void openLevelFiles();
    // Reads level files into their recorders with their calibration, clears
    // the selection and shows the project (also with no files).
    void loadLVXFiles(const std::vector<std::string>& files);
    // Applies every calibration file beside path whose name up to its first
    // '.' equals path's; true when one matched.  Only for a recorder that is
    // not calibrated.
    bool calibrateFromFolder(THydrophone* phone, const std::string& path);
    // Lets the user pick a calibration file for the recorder at index.
    void chooseCalFile(int index);
    // Calibrates the recorder from a .cal file and rewrites its level files.
    // The file is read and checked first: one that is missing or no valid
    // calibration is reported, and the recorder and its level files keep
    // what they held.
    void calibratePhone(THydrophone* phone, const std::string& calFileName);
    // "Clear": empties the project of recorders, level files and tags; the
    // selection, the weighting and the options stay.
    void clearProject();

private:
    // The Process command's check of one chosen file, with the import dialog
    // for a file name without recorder id and start time; none when the file
    // is refused or the dialog cancelled.
    std::optional<TLevFileBatchItem> chosenRecording(const std::string& fileName);
    // Waits for item i of a batch with its progress and Cancel, then adds and
    // writes its level file; the recorder that took it, or nullptr.
    THydrophone* addBatchResult(TLevFileBatch& batch, std::size_t i);
    TLevFileOptions levFileOptions(bool calcSpectra) const;
    // The first calibrated recorder becomes the spectrogram recorder when
    // none is; false when there is none to pick.
    bool pickSpectrogramPhone();
    // After the recorders changed: uncalibrated ones show no spectrogram,
    // and the charts show the project's whole span, or keep the span shown
    // (the whole span when none is shown yet); nothing while no recorder is
    // calibrated.
    enum class TShownSpan { kWhole, kKept };
    void showProject(TShownSpan span);

    TProjectState& state_;
    ILongSteps& steps_;
    TEventLog& log_;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
    TForms& forms_;
    TFailureReports failures_; // messages_, for the reports of the files read and written
};

} // namespace snv
