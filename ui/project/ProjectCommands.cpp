// Opening level files, calibration files found or chosen, and clearing.

#include "ui/project/ProjectCommands.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/PathText.h"
#include "core/RegularFile.h"
#include "core/Progress.h"
#include "core/Settings.h"
#include "core/WrappedBool.h"
#include "recordings/Calibration.h"
#include "recordings/LevFile.h"
#include "recordings/LevFileReader.h"
#include "ui/project/LongStep.h"
#include "ui/project/ProjectState.h"
#include "ui/kit/UserDialogs.h"

#include <filesystem>

namespace snv {

namespace {

namespace fs = std::filesystem;

// The name up to its first '.'.
std::string stemToFirstDot(const std::string& name)
{
    return name.substr(0, name.find('.'));
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isCalFileName(const std::string& name)
{
    return lowerCase(fs::path(name).extension().string()) == ".cal";
}

bool isThere(const std::string& fileName)
{
    std::error_code ec;
    return fs::exists(fileName, ec) || isPresentButNotRegular(fileName);
}

} // namespace

TProjectCommands::TProjectCommands(TProjectState& state, ILongSteps& steps, TEventLog& log, IMessageBox& messages,
                                   IUserDialogs& dialogs, TForms& forms)
    : state_(state), steps_(steps), log_(log), messages_(messages), dialogs_(dialogs), forms_(forms), failures_(messages)
{
}

// ---- Open ---------------------------------------------------------------------------

void TProjectCommands::openLevelFiles()
{
    TFileDialogSpec spec;
    spec.title = "Open";
    spec.filter = "lvx files|*.lvx";
    const std::vector<std::string> files = dialogs_.openFileNames(spec);
    TStateBatch batch(state_);
    if (!files.empty())
        loadLVXFiles(files);
    if (!state_.hydrophones().empty()) {
        state_.setLevelsShown(true);
        state_.setSpectrogramShown(true);
    }
}

void TProjectCommands::loadLVXFiles(const std::vector<std::string>& files)
{
    THydrophones& phones = state_.hydrophones();
    TStateBatch batch(state_);
    state_.clearSelection();

    bool calibrationMissing = false;
    {
        TLongStep step(steps_, "Loading LVX files.");
        const double fileCount = static_cast<double>(files.size());
        step.progress().setPosition(0);
        step.progress().setMaximum(fileCount);
        int done = 0;
        // Read side by side on workers, taken in the order chosen.
        TLevFileReader reader(files, state_.medium());
        for (const std::string& file : files) {
            std::optional<TLevFileRead> read = reader.next([&] { step.progress().processMessages(); });
            if (!read)
                break;
            // A file that could not be read is reported; the files after it
            // are still loaded, unless memory ran short.
            if (read->outOfMemory) {
                failures_.showError(read->failure + "\r\nThe level files after it were not opened.");
                break;
            }
            if (!read->failure.empty())
                failures_.showError(read->failure);
            else
                phones.tags.addStored(read->tags);
            std::unique_ptr<TLevFile> levFile = std::move(read->file);
            if (!levFile->data.empty()) {
                if (THydrophone* phone = phones.addLevFile(levFile, failures_)) {
                    // A calibration file that cannot be used leaves the recorder
                    // the calibration its level file carries.
                    TCalibration named;
                    const bool calibrationRead = named.readFromCALFile(phone->levFile(0).CALFileName, failures_);
                    if (calibrationRead)
                        phone->calibration = named;
                    const bool found = calibrateFromFolder(phone, file);
                    if (!calibrationRead && !found && !phone->calibration.isOK())
                        calibrationMissing = true;
                }
            }
            // Calibrating may have run a step of its own on the bar.
            step.progress().setMaximum(fileCount);
            step.progress().setPosition(++done);
            step.progress().processMessages();
            if (step.cancelled())
                break;
        }
    }

    if (calibrationMissing)
        messages_.showError("One or more calibration files could not be found.\r\n"
                    "The associated LVXs will be loaded as uncalibrated.");
    else
        pickSpectrogramPhone();

    phones.generateColors();
    showProject(TShownSpan::kWhole);
    state_.notifyRecordersChanged();
    state_.notifyRecorderLooksChanged();
    state_.notifyTagsChanged(); // read with the level files
}

void TProjectCommands::showProject(TShownSpan span)
{
    THydrophones& phones = state_.hydrophones();
    for (std::size_t i = 0; i < phones.count(); ++i)
        if (!phones[i].calibration.isOK())
            phones[i].activeSpectrogram = false;
    if (!phones.anyCalibrated())
        state_.setDisplayTimeRange(TTimeRange()); // nothing is shown
    else if (span == TShownSpan::kWhole || !state_.displayTimeRange().exists())
        state_.setDisplayTimeRange(TTimeRange(phones.startTime(), phones.endTime()));
}

bool TProjectCommands::pickSpectrogramPhone()
{
    THydrophones& phones = state_.hydrophones();
    if (phones.activeSpectrogram())
        return true;
    for (std::size_t i = 0; i < phones.count(); ++i) {
        THydrophone& phone = phones[i];
        if (phone.calibration.isOK()) {
            phone.activeSpectrogram = true;
            return true;
        }
    }
    return false;
}

// ---- Calibration ---------------------------------------------------------------------

bool TProjectCommands::calibrateFromFolder(THydrophone* phone, const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    if (!phone || phone->calibration.isOK() || name.find('.') == std::string::npos)
        return false;
    const std::string folder = fs::path(path).parent_path().string();
    const std::string stem = stemToFirstDot(name);
    bool matched = false;
    for (const std::string& entry : THelper::GetFilenamesInDir(folder)) {
        if (!isCalFileName(entry) || stemToFirstDot(entry) != stem)
            continue;
        const std::string calFile = joinPath(folder, entry);
        std::error_code ec;
        if (!fs::is_regular_file(calFile, ec))
            continue;
        calibratePhone(phone, calFile);
        matched = true;
    }
    return matched;
}

void TProjectCommands::chooseCalFile(int index)
{
    THydrophones& phones = state_.hydrophones();
    if (index < 0 || static_cast<std::size_t>(index) >= phones.count())
        return;
    TFileDialogSpec spec;
    spec.title = "Calibration file";
    spec.filter = "cal files|*.cal";
    spec.defaultExt = "cal";
    if (const std::optional<std::string> file = dialogs_.openFileName(spec))
        calibratePhone(&phones[static_cast<std::size_t>(index)], *file);
}

void TProjectCommands::calibratePhone(THydrophone* phone, const std::string& calFileName)
{
    if (!phone)
        return;
    TStateBatch batch(state_);
    // Read and checked before anything changes: a file that is no valid
    // calibration leaves the recorder and its level files as they were.
    TCalibration read;
    if (!read.readFromCALFile(calFileName, messages_)) {
        // A file that is there has said why it was refused.
        if (!isThere(calFileName))
            messages_.showError("A calibration file cannot be found: " + calFileName + "\r\n" +
                                (phone->calibration.isOK() ? "The recorder keeps its calibration."
                                                           : "LVX will be loaded as uncalibrated."));
        return;
    }
    phone->calibration = read;
    std::string failures;
    {
        TLongStep step(steps_, "Updating LVX files.", false);
        for (std::size_t i = 0; i < phone->count(); ++i)
            phone->levFileForEdit(i).CALFileName = calFileName;
        failures = phone->saveAll(state_.tags(), &step.progress());
    }
    // The recorder is calibrated all the same; only the files named keep
    // what they held (a read-only folder, a full disk).
    if (!failures.empty())
        messages_.showError("The calibration could not be saved into every level file:\r\n" + failures);

    state_.setLevelsShown(true);
    state_.setSpectrogramShown(pickSpectrogramPhone());
    // The levels of the selection, the tables and the charts follow the new
    // calibration, over the span the user zoomed to.
    showProject(TShownSpan::kKept);
    state_.notifyRecordersChanged();
    state_.notifyRecorderLooksChanged();
}

// ---- Clear ------------------------------------------------------------------------------

void TProjectCommands::clearProject()
{
    TStateBatch batch(state_);
    state_.hydrophones().clear();
    state_.tags().clear();
    state_.setLevelsShown(false);
    state_.setSpectrogramShown(false);
    state_.notifyRecordersChanged();
    state_.notifyRecorderLooksChanged();
    state_.notifyTagsChanged();
}

} // namespace snv
