// The project frame's roads into a project: processing recordings, opening
// level files, calibration files found or chosen, and clearing.

#include "ui/main/MainFrame.h"

#include "core/Errors.h"
#include "core/EventLog.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/PathText.h"
#include "core/RegularFile.h"
#include "recordings/Calibration.h"
#include "recordings/LevFile.h"
#include "recordings/ReplacedLevFile.h"
#include "recordings/WAVInfo.h"
#include "ui/dialogs/CalibrationForm.h"
#include "ui/dialogs/WAVImportParams.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/Forms.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/LongStep.h"
#include "ui/main/QtDateTime.h"
#include "ui/main/SpectrogramView.h"
#include "ui/main/TimePeriodPanel.h"
#include "ui/main/UserDialogs.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <filesystem>
#include <limits>

namespace snv {

namespace {

namespace fs = std::filesystem;

// NaN marks a filter that is off: levFileOptions puts it in highF or lowF when that filter's
// option is unchecked.
constexpr double filterOff = std::numeric_limits<double>::quiet_NaN();

std::string fileNameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string folderOf(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

// The name up to its first '.'.
std::string stemToFirstDot(const std::string& name)
{
    // When there is no dot, find returns npos and substr(0, npos) keeps the whole name. For
    // example, "H1.a.wav" gives "H1".
    return name.substr(0, name.find('.'));
}

std::string lowerCase(std::string text)
{
    // Only the ASCII letters A to Z change; every other byte stays as it is, so ".CAL" becomes
    // ".cal".
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isCalFileName(const std::string& name)
{
    // extension() takes the part from the last dot, so "x.backup.CAL" matches and "x.cal.bak" does
    // not.
    return lowerCase(fs::path(name).extension().string()) == ".cal";
}

std::string readTextOrEmpty(const std::string& fileName)
{
    try {
        // A file that cannot be read gives an empty string instead of an exception; calibratePhone
        // then treats it as holding no dot.
        return THelper::readFileToString(fileName);
    } catch (const EFileError&) {
        return {};
    }
}

// A recording the computation can read whose name carries recorder id and
// start time.
bool namedAndReadable(const std::string& fileName)
{
    try {
        TWAVInfo info;
        // True only when the header reads, the format can be handled and the name carries recorder
        // id and start time. An EFileError counts as false instead of escaping.
        return TWAVReader::readWAVHeader(fileName, info) && info.canHandle() &&
               TWAVReader::hasHydrophoneFilename(fileName);
    } catch (const EFileError&) {
        return false;
    }
}

std::string lvxFileNameOf(const std::string& wavFileName)
{
    // Only the last extension is replaced: "dir/a.b.wav" becomes "dir/a.b.lvx". This name is the
    // one canTakeLevFile checks and the one the level file is given.
    return fs::path(wavFileName).replace_extension(".lvx").string();
}

} // namespace

// ---- Process ----------------------------------------------------------------------

void TMainFrame::btOpenMultipleWAVClick()
{
    // The button is unchecked at once, so it does not stay pressed whether or not any files are
    // chosen.
    btOpenMultipleWAV->setChecked(false);
    TFileDialogSpec spec;
    spec.title = "Process";
    spec.filter = "Wav files|*.wav|Mpeg 3 files|*.mp3;*.mpeg3|All files|*.*";
    const std::vector<std::string> files = userDialogs().openFileNames(spec);
    if (files.empty())
        return;

    TFrameBusy busy(*this);
    // Reset here so that a stop request left from an earlier run does not end this one.
    stopBatch = false;
    // Recordings whose names carry recorder id and start time are computed at
    // once, several at a time; the others when their turn comes, after their
    // import dialog.  Messages, dialogs and results come in the order chosen.
    // The import dialog's check box for band spectra is hidden and always on.
    // A recording whose level file the project would refuse is never computed.
    TLevFileBatch batch(files.size(), levFileOptions(true));
    // Marks the indices sent to the batch in the first pass; the second loop handles the rest one
    // by one.
    std::vector<bool> submitted(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (namedAndReadable(files[i]) &&
            hydrophones->canTakeLevFile(lvxFileNameOf(files[i]), AnalysisOptions.timePeriod, false)) {
            batch.submit(i, {files[i], std::nullopt});
            submitted[i] = true;
        }
    bool lastComputed = false;
    // Walks the files in the order chosen. addBatchResult waits for each file's result, so
    // messages and results appear in that order even though computation runs ahead.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (stopBatch)
            return; // the window closes; the batch cancels what still runs
        if (!submitted[i]) {
            std::optional<TLevFileBatchItem> item;
            // A file not sent ahead reaches the import dialog only if the project would take its
            // level file; otherwise item stays empty and the file is skipped.
            if (hydrophones->canTakeLevFile(lvxFileNameOf(files[i]), AnalysisOptions.timePeriod))
                item = chosenRecording(files[i]);
            if (!item) {
                // A skipped file clears the flag, so when the last file is skipped the final
                // reload does not run.
                lastComputed = false;
                batch.skip(i);
                continue;
            }
            batch.submit(i, std::move(*item));
        }
        lastComputed = true;
        // A recording added to the project is then calibrated from any .cal file beside it that
        // shares its stem.
        if (THydrophone* phone = addBatchResult(batch, i))
            calibrateFromFolder(phone, files[i]);
    }
    // The flag tells about the last file only: each file's step clears it.
    if (lastComputed && !cancel->isSet() && !stopBatch)
        loadLVXFiles({});
}

// Gives the batch item for a recording that was not sent ahead, or nullopt. An unreadable file, a
// missing import form or a rejected dialog each set cancel and return nullopt. A name that carries
// id and time needs no dialog and gets no metadata.
std::optional<TLevFileBatchItem> TMainFrame::chosenRecording(const std::string& fileName)
{
    TWAVInfo info;
    bool readable = false;
    try {
        readable = TWAVReader::readWAVHeader(fileName, info) && info.canHandle();
    } catch (const EFileError&) {
        readable = false;
    }
    if (!readable) {
        // Setting cancel here also stops the final reload in btOpenMultipleWAVClick, which checks
        // the flag.
        cancel->set(true);
        showMessage(isPresentButNotRegular(fileName) ? notRegularFileMessage(fileName)
                                                     : fileName + " is not a readable file and can't be processed.");
        return std::nullopt;
    }
    if (TWAVReader::hasHydrophoneFilename(fileName))
        return TLevFileBatchItem{fileName, std::nullopt};

    TWAVImportParams* form = forms().WAVImportParams;
    if (!form) {
        cancel->set(true);
        return std::nullopt;
    }
    // Existing recorder ids are offered in the import dialog; with an empty project setSourceIds
    // is not called.
    if (!hydrophones->empty()) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < hydrophones->count(); ++i)
            ids.push_back((*hydrophones)[i].id());
        form->setSourceIds(ids);
    }
    // The channel count comes from the header read above.
    form->numberOfChannels = info.channels;
    if (userDialogs().execModal(*form) != QDialog::Accepted) {
        cancel->set(true);
        return std::nullopt;
    }
    // The dialog's parameters travel with the item, in place of what a name would have supplied.
    return TLevFileBatchItem{fileName, form->getParams()};
}

// Copies the analysis options into level-file options. An unchecked filter gets a NaN frequency,
// while its order is still copied.
TLevFileOptions TMainFrame::levFileOptions(bool calcSpectra) const
{
    const TAnalysisOptions& options = AnalysisOptions;
    TLevFileOptions o;
    o.dt = options.timePeriod;
    o.highF = options.highPass ? options.highPassFreq : filterOff;
    o.lowF = options.lowPass ? options.lowPassFreq : filterOff;
    o.HPfilterOrder = options.HPfilterOrder;
    o.LPfilterOrder = options.LPfilterOrder;
    o.calcSpectra = calcSpectra;
    o.minNumFreqsInBand = options.minNumFFTLinesInBand;
    return o;
}

void TMainFrame::showCurrentFile(const std::string& fileName)
{
    lbCurrentFile->setText(qstr(fileNameOf(fileName)) + QStringLiteral(":"));
    // Width is the text's width plus 10 pixels; hideCurrentFile sets it to 0 so the label takes no
    // room.
    lbCurrentFile->setFixedWidth(lbCurrentFile->fontMetrics().horizontalAdvance(lbCurrentFile->text()) + 10);
    lbCurrentFile->show();
}

void TMainFrame::hideCurrentFile()
{
    lbCurrentFile->clear();
    lbCurrentFile->setFixedWidth(0);
}

// Computes one recording as a batch of one item, with or without metadata. It returns nullptr when
// the project would refuse the level file; otherwise it returns whatever addBatchResult returns.
THydrophone* TMainFrame::processWAVFile(const std::string& fileName, bool calcSpectra, const TWAVMeta* meta)
{
    if (!hydrophones->canTakeLevFile(lvxFileNameOf(fileName), AnalysisOptions.timePeriod))
        return nullptr;
    std::vector<TLevFileBatchItem> items;
    items.push_back({fileName, meta ? std::optional<TWAVMeta>(*meta) : std::nullopt});
    TLevFileBatch batch(std::move(items), levFileOptions(calcSpectra), 1);
    return addBatchResult(batch, 0);
}

// Waits for item i's result, shows its messages, adds its level file to the project and writes the
// LVX file. It returns the recorder that took the file, or nullptr if nothing was added.
THydrophone* TMainFrame::addBatchResult(TLevFileBatch& batch, std::size_t i)
{
    const std::string& fileName = batch.fileName(i);
    struct TAfterFile {
        TMainFrame& frame;
        // The destructor hides the file label on every way out, including the early returns below.
        ~TAfterFile() { frame.hideCurrentFile(); }
    } afterFile{*this};

    // A level file the project would refuse is not worth adding.
    if (!hydrophones->canTakeLevFile(lvxFileNameOf(fileName), AnalysisOptions.timePeriod))
        return nullptr;

    TLongStep step(*this, "Reading data and calculating");
    showCurrentFile(fileName);
    progress().setPosition(0);
    // Lets the label and the bar redraw before take blocks.
    QCoreApplication::processEvents();

    TLevFileBatchResult result = batch.take(i, *cancel, &progress());
    // Shown now, on this thread, as the computation alone would have shown them.
    for (const std::string& message : result.messages)
        showMessage(message);
    std::unique_ptr<TLevFile> levFile = std::move(result.levFile);
    // A result cancelled by the batch or by the flag, or one without a level file, adds nothing.
    if (result.cancelled || cancel->isSet() || !levFile)
        return nullptr;

    step.setStepName("Writing LVX file");
    // The writing stage cannot be cancelled, so the Cancel button is disabled for it.
    btCancel->setEnabled(false);
    QCoreApplication::processEvents();

    // Named before it is added, so that the recorder refuses a recording
    // that the project already holds instead of holding it twice.
    levFile->LVXFilename = lvxFileNameOf(fileName);
    // A recording processed again keeps the tags and the calibration of the
    // level file its new one replaces.
    const TCarriedOver carried = carryOverReplacedLevFile(*levFile);
    // A raw pointer is kept because addLevFile takes the unique_ptr. After a success levFile is
    // left empty, so a levFile that still holds the file means it was refused.
    TLevFile* added = levFile.get();
    THydrophone* phone = hydrophones->addLevFile(levFile);
    if (!phone || levFile)
        return nullptr; // refused, with a message; the level file goes
    // Puts the carried tags and calibration on the new recorder and counts what was kept.
    const TKeptWork kept = keepCarriedOver(carried, *phone, hydrophones->tags);
    if (kept.tags > 0 || kept.calibration) {
        step.setStepName(writingLevFileText(kept));
        eventLog().log(added->LVXFilename + " replaced: " + writingLevFileText(kept));
        QCoreApplication::processEvents();
    }
    // Written after adding, so that the file holds the project's tags and the recorder's
    // calibration.
    added->writeXML(&hydrophones->tags, phone->calibration.simpleXML());
    return phone;
}

// ---- Open ---------------------------------------------------------------------------

void TMainFrame::btOpenMultipleLEVClick()
{
    TFileDialogSpec spec;
    spec.title = "Open";
    spec.filter = "lvx files|*.lvx";
    const std::vector<std::string> files = userDialogs().openFileNames(spec);
    if (!files.empty())
        loadLVXFiles(files);

    // These updates run even when the dialog is cancelled. The show buttons are switched on only
    // when the project holds recorders.
    if (!hydrophones->empty()) {
        setShowButton(chartButtons->btShowLevels, true);
        setShowButton(chartButtons->btShowSpectrogram, true);
    }
    updateViewType();
    setPeriodEdits();
    updateSelectionControls();
}

void TMainFrame::setPeriodEdits()
{
    timePeriods->setPeriodEdits(hydrophones->startTime(), hydrophones->endTime());
}

// Clears the selection and the level series, then loads each file and redraws. With an empty list
// the loop does nothing and only the redraw steps run.
void TMainFrame::loadLVXFiles(const std::vector<std::string>& files)
{
    pnMainChart->show();
    state_->clearSelection();
    levelChart->clearSeries();

    bool calibrationMissing = false;
    {
        TLongStep step(*this, "Loading LVX files.");
        // The bar counts files, one step per file.
        const double fileCount = static_cast<double>(files.size());
        progress().setPosition(0);
        progress().setMaximum(fileCount);
        int done = 0;
        for (const std::string& file : files) {
            // Given the project's tags so that tags stored in the file are read into them.
            std::unique_ptr<TLevFile> levFile = TLevFile::createFromXML(file, hydrophones->tags);
            // A file that could not be read has been reported by the reader;
            // the files after it are still loaded.
            if (!levFile->data.empty()) {
                // On success the project takes ownership of the level file.
                if (THydrophone* phone = hydrophones->addLevFile(levFile)) {
                    // Tries the CAL file named in the first level file, then the folder. A
                    // recorder is counted as missing only when neither works and its calibration
                    // is still not OK.
                    const bool read = phone->calibration.readFromCALFile(phone->levFile(0).CALFileName);
                    const bool found = calibrateFromFolder(phone, file);
                    if (!read && !found && !phone->calibration.isOK())
                        calibrationMissing = true;
                }
            }
            // Calibrating may have run a step of its own on the bar.
            progress().setMaximum(fileCount);
            progress().setPosition(++done);
            progress().processMessages();
            // Checked after each file; files already loaded stay in the project.
            if (cancel->isSet())
                break;
        }
        lbProcessing->hide();
    }

    // When any calibration is missing, no spectrogram recorder is picked here.
    if (calibrationMissing)
        showMessage("One or more calibration files could not be found.\r\n"
                    "The associated LVXs will be loaded as uncalibrated.");
    else
        pickSpectrogramPhone();

    hydrophones->generateColors();
    loadLevelChart(nowMillis());
    updateViewType();
    updateLegend(*hydrophones);
    state_->notifyTagsChanged(); // read with the level files
}

// Keeps the current spectrogram recorder. Otherwise it takes the first calibrated recorder in
// project order. It returns false when none is calibrated, which calibratePhone uses to hide the
// spectrogram button.
bool TMainFrame::pickSpectrogramPhone()
{
    if (hydrophones->activeSpectrogram())
        return true;
    for (std::size_t i = 0; i < hydrophones->count(); ++i) {
        THydrophone& phone = (*hydrophones)[i];
        if (phone.calibration.isOK()) {
            phone.activeSpectrogram = true;
            return true;
        }
    }
    return false;
}

// ---- Calibration ---------------------------------------------------------------------

bool TMainFrame::calibrateFromFolder(THydrophone* phone, const std::string& path)
{
    const std::string name = fileNameOf(path);
    // Does nothing for a null recorder, one already calibrated, or a name without a dot.
    if (!phone || phone->calibration.isOK() || name.find('.') == std::string::npos)
        return false;
    const std::string folder = folderOf(path);
    const std::string stem = stemToFirstDot(name);
    bool matched = false;
    // Stems are compared case-sensitively: for "H1.a.wav", "H1.cal" and "H1.b.CAL" match but
    // "h1.cal" does not. calibratePhone runs once for each match.
    for (const std::string& entry : THelper::GetFilenamesInDir(folder)) {
        if (!isCalFileName(entry) || stemToFirstDot(entry) != stem)
            continue;
        const std::string calFile = joinPath(folder, entry);
        std::error_code ec;
        // The error_code overload turns a failed status check into "not regular" instead of
        // throwing.
        if (!fs::is_regular_file(calFile, ec))
            continue;
        calibratePhone(phone, calFile);
        matched = true;
    }
    return matched;
}

void TMainFrame::chooseCalFile(int index)
{
    // An index outside the project's recorders is ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= hydrophones->count())
        return;
    TFileDialogSpec spec;
    spec.title = "Calibration file";
    spec.filter = "cal files|*.cal";
    spec.defaultExt = "cal";
    if (const std::optional<std::string> file = userDialogs().openFileName(spec))
        calibratePhone(&(*hydrophones)[static_cast<std::size_t>(index)], *file);
}

void TMainFrame::calibratePhone(THydrophone* phone, const std::string& calFileName)
{
    if (!phone)
        return;
    // Remembered so that a change of spectrogram recorder can be detected below.
    const THydrophone* const spectrogramBefore = hydrophones->activeSpectrogram();
    // A failed read shows a message, but the rest still runs so that buttons and views are
    // refreshed.
    if (!phone->calibration.readFromCALFile(calFileName))
        showMessage("A calibration file cannot be found.\r\nLVX will be loaded as uncalibrated.");

    // The LVX files are rewritten only when the CAL file's text holds a dot; an empty or
    // unreadable file skips this. Each of the recorder's level files gets the CAL name, then all
    // are saved.
    if (readTextOrEmpty(calFileName).find('.') != std::string::npos) {
        TLongStep step(*this, "Updating LVX files.", false);
        for (std::size_t i = 0; i < phone->count(); ++i)
            phone->levFileForEdit(i).CALFileName = calFileName;
        phone->saveAll(hydrophones->tags, &progress());
    }

    setShowButton(chartButtons->btShowLevels, true);
    setShowButton(chartButtons->btShowSpectrogram, true);
    // With no calibrated recorder there is no spectrogram to show.
    if (!pickSpectrogramPhone())
        setShowButton(chartButtons->btShowSpectrogram, false);

    showProcessingPanel(false);
    updateLegend(*hydrophones);
    recalculate();
    // The spectrogram shows calibrated levels: a recorder that has just
    // become the spectrogram's, or whose calibration changed, is loaded
    // now, so that it draws at once.
    if (THydrophone* shown = hydrophones->activeSpectrogram(); shown && (shown != spectrogramBefore || shown == phone))
        loadSpectrogram(nowMillis(), shown);
    updateViewType();
}

void TMainFrame::btCalibrateClick()
{
    // One calibration dialog for the window's life, so the last reference
    // signal is kept between showings.
    QWidget* owner = window();
    // Only a form parented directly on the window is found and reused.
    auto* form = owner->findChild<TCalibrationForm*>(QString(), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TCalibrationForm(owner);
    userDialogs().execModal(*form);
}

// ---- Clear ------------------------------------------------------------------------------

void TMainFrame::btClearClick()
{
    // The project data and tags are cleared first, then every view is emptied against the empty
    // project.
    hydrophones->clear();
    hydrophones->tags.clear();
    updateLegend(*hydrophones);
    levelChart->clearSeries();
    levelChart->chLev->replot();
    state_->spectrogramParams.clear();
    spectrogram->clear();
    updateBandChart({});
    updateLevelTables({});
    drawTags();
    drawEvents();
    setShowButton(chartButtons->btShowLevels, false);
    setShowButton(chartButtons->btShowSpectrogram, false);
    // Set before updateViewType so that it applies the no-charts state.
    viewType = TViewType::kNoCharts;
    updateViewType();
    tcAnalysis->setCurrentIndex(0);
    updateLevelChartMargins();
}

} // namespace snv
