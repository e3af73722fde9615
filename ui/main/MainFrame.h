#pragma once

#include "core/AnalysisOptions.h"
#include "core/EventSettings.h"
#include "core/Percentile.h"
#include "core/Tag.h"
#include "core/TimeRange.h"
#include "core/WAVTypes.h"
#include "core/WrappedBool.h"
#include "dsp/LevelsStatistics.h"
#include "recordings/Hydrophones.h"
#include "recordings/LevFileList.h"
#include "recordings/LevFileBatch.h"
#include "recordings/ProjectTags.h"
#include "recordings/WAVReader.h"
#include "ui/main/LevelSeries.h"
#include "ui/main/MyForm.h"
#include "ui/main/ProjectState.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;

namespace snv {

class IProgress;
class TBandChartPanel;
class TBandTablePanel;
class TButtonHints;
class TChartButtons;
class TExportsPanel;
struct TFFTSelection;
class TLevelChartPanel;
class TMyCalloutPanel;
class TOverviewPanel;
class TPlaybackPanel;
class TProgressBarProgress;
class TSpectrogramView;
class TTagsPanel;
class TTimePeriodPanel;
class TWeightingsPanel;

// Which charts the frame shows.
enum class TViewType { kNoCharts, kLevels, kLevelsSpectrogram, kSpectrogram };

// The current local date-time in whole milliseconds since 1899-12-30: the
// stamp of the frame's throttles.
std::int64_t nowMillis();

// The workspace of one project.  It owns the project state and composes the
// panels that show it: the level chart with the chart buttons and the
// spectrogram's place above, the tabs (overview with legend, band chart,
// band table, time periods) below, the command buttons on top.  The
// frame's methods keep the steps that involve several panels: the
// selection refresh, the level chart's loading, the view layout.  Every long
// step runs behind the processing panel (see TLongStep).
class TMainFrame : public QWidget {
    Q_OBJECT
    // First, so that the references into it below are bound to a made state.
    std::unique_ptr<TProjectState> state_;

public:
    // Throws std::invalid_argument without a delegate.
    TMainFrame(QWidget* owner, IMyForm* delegate);
    ~TMainFrame() override;

    TProjectState& state() { return *state_; }
    const TProjectState& state() const { return *state_; }
    const TWeighting& weighting() const { return state_->weighting(); }

    void FrameShow();
    void FrameResize();
    void showProcessingPanel(bool show);

    // Sets the cancel flag and nothing else.
    void btCancelClick();
    void btAnalysisOptionsClick();
    void btCalibrateClick();
    // Empties the project: recorders, level files and tags.
    void btClearClick();

    // ---- Filling the project ------------------------------------------------

    // "Process": turns the chosen WAV recordings into level files, several at
    // once on the processor's cores, adds them in the order chosen and shows
    // them.
    void btOpenMultipleWAVClick();
    // Computes, adds and writes the level file of one recording; the recorder
    // that took it, or nullptr (unreadable, refused, cancelled).  Without
    // meta the recorder id and start time come from the file name.
    THydrophone* processWAVFile(const std::string& fileName, bool calcSpectra, const TWAVMeta* meta);
    // "Open": reads the chosen level files.
    void btOpenMultipleLEVClick();
    // Reads level files into their recorders with their calibration, then
    // redraws the project (also with no files).
    void loadLVXFiles(const std::vector<std::string>& files);
    // Applies every calibration file beside path whose name up to its first
    // '.' equals path's; true when one matched.  Only for a recorder that is
    // not calibrated.
    bool calibrateFromFolder(THydrophone* phone, const std::string& path);
    // Lets the user pick a calibration file for the recorder at index.
    void chooseCalFile(int index);
    // Calibrates the recorder from a .cal file and rewrites its level files.
    void calibratePhone(THydrophone* phone, const std::string& calFileName);

    // ---- Weightings and recalculation ---------------------------------------

    // The weightings of the current medium (built-in, then the user's folder)
    // and their tree; the first becomes the current weighting.
    void updateWeightingList();
    // Recomputes what depends on the selection and the weighting.
    void recalculate();
    // Enables the controls that need a time selection.
    void updateSelectionControls();
    // The medium label, the legend and the time-period table after a change
    // of layout or options.
    void updateButtonsandLabels();
    // A message box with the recorder's id, calibration, span and files.
    void showPhoneSummary(int index);
    // The name of the band chart's RMS statistic in the current medium.
    std::string bandParameterName() const;

    // ---- Selection and charts --------------------------------------------------

    // The statistics of every recorder over the selection behind the
    // processing panel ("Processing data."); empty without a selection.
    std::vector<TLevelsStatistics> selectionRefresh(bool withEvents = true);
    // The selection refresh with both tables and the band chart.
    void refreshSelectionViews();
    // Makes range the selection (turned round when backwards) and refreshes.
    void selectTimeRange(const TTimeRange& range);
    // Rebuilds the level chart: an Lpk and an Leq series for every
    // calibrated recorder.
    void loadLevelChart(std::int64_t drawMillis);
    // Which series are shown, and the shown span.
    void updateLevelSeriesVisibility();
    // Derives viewType from the recorders and the toggles and lays out the charts.
    void updateViewType();
    void updateLevelChartMargins();
    void alignLevelChartWithSpectrogram();
    // The band chart of a selection's statistics (one per recorder).
    void updateBandChart(const std::vector<TLevelsStatistics>& stats);
    // The selection's shading and, while audio plays, the play head.
    void drawTimeSelection(double playTime);
    static constexpr double noPlayTime = std::numeric_limits<double>::quiet_NaN();
    // Selects the shown span.
    void chartsSelectAll();
    void btZoomInClick();
    void btZoomOutClick();
    void btResetZoomClick();
    void btSelectionZoomClick();
    // Clears the selection and refreshes ("Clear", kept hidden).
    void btClearTimeSelectionClick();
    // The shown span was dragged: the spectrogram follows at most every 100 ms.
    void chLevScroll();
    void btShowLevelsMouseUp();
    void btShowSpectrogramMouseUp();
    void lyChartButtonsResize();

    // ---- The spectrogram ------------------------------------------------------------

    // Asks the spectrogram view to load the recorder's cache (nullptr: none)
    // behind the processing panel, then to show the state's range and
    // selection.
    void loadSpectrogram(std::int64_t drawMillis, THydrophone* phone);
    void drawSpectrogram(std::int64_t drawMillis);

    // ---- Analysis windows ------------------------------------------------------

    // "FFT": asks about a selection longer than 10 minutes before anything is
    // read, offers to locate recordings that have moved, then opens the FFT
    // window on the selection.
    void btFFTClick();
    // Opens the FFT window on what was found in the selection.
    void showFFTForm(const TFFTSelection& found);
    // Lets the user locate each level file's recording and rewrites the level
    // file with the new name; false when any dialog was cancelled.
    bool locateMissingWAVFiles(TLevFileList& levFiles);
    void btBandsTimeViewClick();
    void btEnergyVsTimeClick();

    // ---- Legend and tables -----------------------------------------------------

    // One legend row per recorder.
    void updateLegend(const THydrophones& phones);
    void updateLevelTables(const std::vector<TLevelsStatistics>& stats);
    void updateSetTimePeriod();
    void sgLegendMouseDown(int row, int column);
    void toggleLevelSeries(int row, bool leq);
    void toggleSpectrogram(int row);
    void choosePhoneColour(int row);
    // Writes the selection of the recorder at index to a chosen WAV file.
    void exportPhoneWAV(int index);
    void cbShowWeightedChange();
    void sgSetTimePeriodSelectCell(int row);
    void tiSetTimePeriodClick();

    // ---- Tags ------------------------------------------------------------------------

    // The tag strip on the level chart and the tag list, after tags changed.
    void drawTags();
    // Only the strip, after every drawing of the level chart.
    void drawTagStrip();
    // The frame shows no event symbols: nothing to draw.
    void drawEvents();
    // The list's bold selected entry; enabled while a chart shows.
    void updateTagsList();
    // "Tags": opens or closes the tags panel.
    void btTagsClick();
    // "Add": names the selection as a tag, one per level file it meets.
    void btAddTagClick();
    // "Edit": the name, comment and exclusion of the selected entry's tag.
    void btEditTagClick();
    // "Save" (kept hidden): rewrites every level file with the tags.
    void btSaveTagsClick();
    // An entry was clicked: its tag's time becomes the selection.
    void ltTagsClick();
    // The tag menu of a right press in a tag strip at a time.
    void openTagMenu(double time, QPoint globalPos);
    void miSelectClick();
    void miEditTagClick();
    void miDeleteTagClick();
    // "Add tag" is kept hidden and does nothing.
    void miAddTagClick() {}
    void btBurgerClick();
    void miAboutClick();
    void miPercentilesClick();
    void miOptionsClick();
    // "Tools" (kept hidden): the batch converter of measurement folders.
    void miToolsClick();

    // True while a long step runs behind the processing panel.
    bool longStepRunning() const { return longStepDepth_ > 0; }
    // The processing panel's progress bar and step label for a long step.
    IProgress& progress();

signals:
    void spectrogramLoadRequested(std::int64_t drawMillis, THydrophone* phone);
    void spectrogramDrawRequested(std::int64_t drawMillis);

public:
    // The project and what the frame's own steps use.
    THydrophones* hydrophones;           // the state's recorders
    TAnalysisOptions& AnalysisOptions;   // the state's
    TEventSettings& eventSettings;       // the state's
    std::optional<TTagRef> tagToEdit; // the tag the tag menu was opened on
    std::unique_ptr<TWrappedBool> cancel;
    // Set when the window is to close: a running batch stops after its step.
    bool stopBatch = false;
    TPercentiles percentiles;
    std::int64_t lastAudioCallbackTime = 0;
    TViewType viewType = TViewType::kLevels;
    IMyForm* delegate = nullptr;
    float tagsListWidth = 140;
    std::string projectName;
    std::unique_ptr<TWAVReader> wr;
    TMyCalloutPanel* weightingDesc = nullptr;

    // The panels.
    TLevelChartPanel* levelChart;
    TChartButtons* chartButtons;
    TPlaybackPanel* playback;
    QWidget* pnSpectrogram; // the spectrogram view's place
    TSpectrogramView* spectrogram;
    TOverviewPanel* overview;
    TBandChartPanel* bandChart;
    TBandTablePanel* bandTable;
    TTimePeriodPanel* timePeriods;
    TExportsPanel* exports; // the export column beside the tabs
    TTagsPanel* tagsPanel = nullptr;
    TWeightingsPanel* weightings;
    TButtonHints* hints; // the callout that names what a button does

    // The frame's own controls.  lyContent holds every control but the
    // processing panel.
    QWidget* lyContent;
    QWidget* lyTopButtons;
    QPushButton* btAnalysisOptions;
    QPushButton* btOpenMultipleWAV;
    QPushButton* btCalibrate;
    QPushButton* btOpenMultipleLEV;
    QPushButton* btClear;
    QLabel* lbMedium;
    QPushButton* btBurger;
    QMenu* puBurger;
    QAction* miHelp;
    QAction* miAbout;
    QAction* miPercentiles;
    QAction* miOptions;
    QAction* miTools;

    QFrame* pnProcessing;
    QWidget* pnProgress;
    QLabel* lbCurrentFile;
    QLabel* lbProcessing;
    QProgressBar* pb;
    QPushButton* btCancel;

    QSplitter* spMainBottom; // the chart panel above, the tabs below
    QWidget* pnMainChart;
    QSplitter* Splitter3;    // level chart above, spectrogram below
    QLabel* lbNoCharts;      // fills the chart panel while it shows no chart
    QTabWidget* tcAnalysis;

    QWidget* lyTagsWeightings;
    QWidget* pnWeightings;     // the weightings panel's
    QTreeWidget* tvWeightings; // the weightings panel's

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TLongStep;
    friend class TFrameBusy;

    void createControls();
    void createTopButtons(QWidget* parent);
    void createProcessingPanel();
    void createCharts(QWidget* parent);
    void createTabs(QWidget* parent);
    void connectCommands();
    void connectPanels();
    void connectWeightings();
    void installButtonHints();
    // Puts the spectrogram view under the level chart, offers its toggle and
    // ties it to the state's signals and the frame's requests.
    void installSpectrogramView(TSpectrogramView* view);
    void connectSpectrogram();
    // Puts the tags panel beside the charts and ties it to the state and the
    // charts' tag strips.
    void installTagsPanel();
    // After tags changed: the strip, the list, and the statistics of the
    // selection (an excluded tag changes them, a tag's name shows in them).
    void onTagsChanged();
    // The tag dialog over a tag of the project; its name, comment and
    // exclusion are saved on OK.
    void editTagWithForm(const TTagRef& ref);
    // Reports level files that could not be rewritten.
    void reportTagSaveFailures(const std::string& failures);
    void onSpectrogramLoadRequested(THydrophone* phone);
    // What a rebuild of the level chart starts from.  A new project shows
    // its whole span and loads the spectrogram's cache.  The same project
    // under another weighting or calibration keeps the span the user zoomed
    // to (the whole span when none is shown yet), and its spectrogram cache
    // (a weighting only recolours it).
    enum class TChartRebuild { kNewProject, kSameProject };
    // The level chart of every calibrated recorder.
    void rebuildLevelChart(std::int64_t drawMillis, TChartRebuild rebuild);
    void connectAnalysisButtons();
    void transferSelectionLevels(TLevelMaps& levs);
    template <class TLevelsForm>
    void showLevelsForm(TLevelsForm* form, bool periodsSpan);
    void placeProcessingPanel();
    void showCurrentFile(const std::string& fileName);
    void hideCurrentFile();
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
    void setShowButton(QPushButton* button, bool pressed);
    void setPeriodEdits();
    bool spectrogramShown() const;
    // The series of every calibrated recorder, read on workers.
    std::vector<TRecorderLevels> readLevels();

    std::unique_ptr<TProgressBarProgress> progress_;
    int longStepDepth_ = 0;
};

} // namespace snv
