// "Process": recordings into level files, several at once, added and shown
// in the order chosen.

#include "ui/project/ProjectCommands.h"

#include "core/Errors.h"
#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "core/Progress.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "core/WrappedBool.h"
#include "recordings/LevFile.h"
#include "recordings/ReplacedLevFile.h"
#include "recordings/WAVInfo.h"
#include "recordings/WAVReader.h"
#include "ui/dialogs/WAVImportParams.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"
#include "ui/project/LongStep.h"
#include "ui/project/ProjectState.h"

#include <QCoreApplication>

#include <exception>
#include <filesystem>
#include <string>

namespace snv {

namespace {

// A recording the computation can read whose name carries recorder id and
// start time.
bool namedAndReadable(const std::string& fileName)
{
    try {
        TWAVInfo info;
        return TWAVReader::readWAVHeader(fileName, info) && info.canHandle() &&
               TWAVReader::hasHydrophoneFilename(fileName);
    } catch (const EFileError&) {
        return false;
    }
}

std::string lvxFileNameOf(const std::string& wavFileName)
{
    return std::filesystem::path(wavFileName).replace_extension(".lvx").string();
}

} // namespace

void TProjectCommands::processRecordings()
{
    TFileDialogSpec spec;
    spec.title = "Process";
    spec.filter = "Wav files|*.wav|Mpeg 3 files|*.mp3;*.mpeg3|All files|*.*";
    const std::vector<std::string> files = dialogs_.openFileNames(spec);
    if (files.empty())
        return;

    THydrophones& phones = state_.hydrophones();
    const double dt = state_.analysisOptions().timePeriod;
    TBusyGuard busy(steps_);
    TStateBatch batch(state_);
    // Recordings whose names carry recorder id and start time are computed at
    // once, several at a time; the others when their turn comes, after their
    // import dialog.  Messages, dialogs and results come in the order chosen.
    // The import dialog's check box for band spectra is hidden and always on.
    // A recording whose level file the project would refuse is never computed.
    TLevFileBatch levFiles(files.size(), levFileOptions(true));
    std::vector<bool> submitted(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (namedAndReadable(files[i]) && phones.canTakeLevFile(lvxFileNameOf(files[i]), dt, nullptr)) {
            levFiles.submit(i, {files[i], std::nullopt});
            submitted[i] = true;
        }
    bool lastComputed = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (steps_.stopRequested())
            return; // the window closes; the batch cancels what still runs
        if (!submitted[i]) {
            std::optional<TLevFileBatchItem> item;
            if (phones.canTakeLevFile(lvxFileNameOf(files[i]), dt, &failures_))
                item = chosenRecording(files[i]);
            if (!item) {
                lastComputed = false;
                levFiles.skip(i);
                continue;
            }
            levFiles.submit(i, std::move(*item));
        }
        lastComputed = true;
        if (THydrophone* phone = addBatchResult(levFiles, i))
            calibrateFromFolder(phone, files[i]);
    }
    // The flag tells about the last file only: each file's step clears it.
    if (lastComputed && !steps_.cancelFlag().isSet() && !steps_.stopRequested())
        loadLVXFiles({});
}

std::optional<TLevFileBatchItem> TProjectCommands::chosenRecording(const std::string& fileName)
{
    TWAVInfo info;
    bool readable = false;
    try {
        readable = TWAVReader::readWAVHeader(fileName, info) && info.canHandle();
    } catch (const EFileError&) {
        readable = false;
    }
    if (!readable) {
        steps_.cancelFlag().set(true);
        messages_.showError(isPresentButNotRegular(fileName) ? notRegularFileMessage(fileName)
                                                             : fileName + " is not a readable file and can't be processed.");
        return std::nullopt;
    }
    if (TWAVReader::hasHydrophoneFilename(fileName))
        return TLevFileBatchItem{fileName, std::nullopt};

    TWAVImportParams* form = forms_.WAVImportParams;
    if (!form) {
        steps_.cancelFlag().set(true);
        return std::nullopt;
    }
    const THydrophones& phones = state_.hydrophones();
    if (!phones.empty()) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < phones.count(); ++i)
            ids.push_back(phones[i].id());
        form->setSourceIds(ids);
    }
    form->setNumberOfChannels(info.channels);
    form->setFormat(state_.localFormat());
    if (dialogs_.execModal(*form) != QDialog::Accepted) {
        steps_.cancelFlag().set(true);
        return std::nullopt;
    }
    return TLevFileBatchItem{fileName, form->getParams()};
}

TLevFileOptions TProjectCommands::levFileOptions(bool calcSpectra) const
{
    return snv::levFileOptions(state_.analysisOptions(), calcSpectra, state_.medium(), state_.localFormat());
}

THydrophone* TProjectCommands::processWAVFile(const std::string& fileName, bool calcSpectra, const TWAVMeta* meta)
{
    if (!state_.hydrophones().canTakeLevFile(lvxFileNameOf(fileName), state_.analysisOptions().timePeriod,
                                             &failures_))
        return nullptr;
    std::vector<TLevFileBatchItem> items;
    items.push_back({fileName, meta ? std::optional<TWAVMeta>(*meta) : std::nullopt});
    TLevFileBatch levFiles(std::move(items), levFileOptions(calcSpectra), 1);
    return addBatchResult(levFiles, 0);
}

THydrophone* TProjectCommands::addBatchResult(TLevFileBatch& levFiles, std::size_t i)
{
    THydrophones& phones = state_.hydrophones();
    const std::string& fileName = levFiles.fileName(i);
    struct TAfterFile {
        ILongSteps& steps;
        ~TAfterFile() { steps.setCurrentFile({}); }
    } afterFile{steps_};

    // A level file the project would refuse is not worth adding.
    if (!phones.canTakeLevFile(lvxFileNameOf(fileName), state_.analysisOptions().timePeriod, &failures_))
        return nullptr;

    TLongStep step(steps_, "Reading data and calculating");
    steps_.setCurrentFile(fileName);
    step.progress().setPosition(0);
    QCoreApplication::processEvents();

    TLevFileBatchResult result = levFiles.take(i, step.cancel(), &step.progress());
    // Shown now, on this thread, as the computation alone would have shown them.
    for (const std::string& message : result.messages)
        messages_.showError(message);
    std::unique_ptr<TLevFile> levFile = std::move(result.levFile);
    if (result.cancelled || step.cancelled() || !levFile)
        return nullptr;

    step.setStepName("Writing LVX file");
    steps_.setCancelEnabled(false);
    QCoreApplication::processEvents();

    // Named before it is added, so that the recorder refuses a recording
    // that the project already holds instead of holding it twice.
    levFile->LVXFilename = lvxFileNameOf(fileName);
    // A recording processed again keeps the tags and the calibration of the
    // level file its new one replaces.
    const TCarriedOver carried = carryOverReplacedLevFile(*levFile);
    TLevFile* added = levFile.get();
    THydrophone* phone = phones.addLevFile(levFile, failures_);
    if (!phone || levFile)
        return nullptr; // refused, with a message; the level file goes
    const TKeptWork kept = keepCarriedOver(carried, *phone, phones.tags);
    if (kept.tags > 0 || kept.calibration || !kept.notKept.empty()) {
        step.setStepName(writingLevFileText(kept));
        log_.log(added->LVXFilename + " replaced: " + writingLevFileText(kept));
        QCoreApplication::processEvents();
    }
    try {
        added->writeXML(&phones.tags, phone->calibration.simpleXML());
        // Stored, its band levels are kept in single precision from now on.
        added->compactBands();
    } catch (const std::exception& e) {
        // The levels are in the project and shown; the recordings after this
        // one are still processed.
        messages_.showError("The level file could not be saved:\r\n" + std::string(e.what()));
    }
    return phone;
}

} // namespace snv
