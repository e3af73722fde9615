#pragma once

#include "core/AnalysisOptions.h"
#include "core/ColourMap.h"
#include "core/EventSettings.h"
#include "core/Percentile.h"
#include "core/Tag.h"
#include "core/TimeRange.h"
#include "core/WAVTypes.h"
#include "core/WrappedBool.h"
#include "dsp/LevelsStatistics.h"
#include "dsp/WeightingList.h"
#include "recordings/Hydrophones.h"
#include "recordings/LevFileBatch.h"
#include "recordings/WAVReader.h"
#include "ui/main/GridCellDelegate.h"
#include "ui/main/MyForm.h"
#include "ui/main/SpectrogramParams.h"

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDateEdit;
class QTimeEdit;
class QCustomPlot;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace snv {

class IProgress;
class TMyCalloutPanel;
class TProgressBarProgress;

// Which charts the frame shows.
enum class TViewType { kNoCharts, kLevels, kLevelsSpectrogram, kSpectrogram };

// The current local date-time in whole milliseconds since 1899-12-30: the
// stamp of the frame's throttles.
std::int64_t nowMillis();

// The program's one time selection: loading level files clears it; the
// tables, charts, exports and analysis windows read it.
extern TTimeRange currentSelection;

// The workspace of one project: level chart and spectrogram above, the tables
// and the band chart in tabs below, the command buttons on top.  Every long
// step runs behind the processing panel (see TLongStep).
class TMainFrame : public QWidget {
    Q_OBJECT
public:
    // Throws std::invalid_argument without a delegate.
    TMainFrame(QWidget* owner, IMyForm* delegate);
    ~TMainFrame() override;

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
    // A message box with the recorder's id, calibration, span and files.
    void showPhoneSummary(int index);

    // ---- Charts ------------------------------------------------------------------

    // Rebuilds the level chart: an Lpk and an Leq series for every
    // calibrated recorder.
    void loadLevelChart(std::int64_t drawMillis);
    // Which series are shown, and the shown span.
    void updateLevelSeriesVisibility();
    // Derives viewType from the recorders and the toggles and lays out the charts.
    void updateViewType();
    void updateLevelChartMargins();
    // The band chart of a selection's statistics (one per recorder).
    void updateBandChart(const std::vector<TLevelsStatistics>& stats);
    // The time axis's format and title follow the shown span at every drawing.
    void chLevBeforeDrawAxes();
    void btShowLevelsMouseUp();
    void btShowSpectrogramMouseUp();

    // ---- Legend and tables -----------------------------------------------------

    // One legend row per recorder.
    void updateLegend(const THydrophones& phones);
    void updateLevelTables(const std::vector<TLevelsStatistics>& stats);
    void sgLegendMouseDown(int row, int column);
    void toggleLevelSeries(int row, bool leq);

    // ---- Tags ------------------------------------------------------------------------

    void drawTags();
    void drawEvents();
    void btBurgerClick();
    void miAboutClick();
    void miPercentilesClick();
    void miOptionsClick();

    // True while a long step runs behind the processing panel.
    bool longStepRunning() const { return longStepDepth_ > 0; }
    // The processing panel's progress bar and step label for a long step.
    IProgress& progress();

    // State.
    bool mbDown = false;
    bool mbUp = false;
    TMyCalloutPanel* hint = nullptr;
    TMyCalloutPanel* weightingDesc = nullptr;
    TTag* tagToEdit = nullptr;
    std::unique_ptr<TWrappedBool> cancel;
    TPercentiles percentiles;
    std::int64_t lastAudioCallbackTime = 0;
    float chLevMouseX = 0;
    float chLevMouseY = 0;
    float chSpectrogramMouseX = 0;
    float chSpectrogramMouseY = 0;
    TViewType viewType = TViewType::kLevels;
    TSpectrogramParams spectrogramParams;
    TTimeRange displayTimeRange;
    IMyForm* delegate = nullptr;
    float tagsListWidth = 140;
    float weightingsListWidth = 140;
    std::string projectName;
    std::unique_ptr<THydrophones> hydrophones;
    std::unique_ptr<TWAVReader> wr;
    std::unique_ptr<std::map<std::string, int>> phoneIDtoSeriesIndex;
    std::unique_ptr<TColourMaps> colourMaps;
    std::unique_ptr<TWeightingList> weightingList;
    TWeighting* weighting = nullptr; // an item of weightingList
    TAnalysisOptions AnalysisOptions;
    TEventSettings eventSettings;

    // Controls.  lyContent holds every control but the processing panel.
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
    QSplitter* Splitter3;
    QCustomPlot* chLev;
    QCustomPlot* chSpectrogram;
    QLabel* lbNoCharts; // fills the chart panel while it shows no chart
    QWidget* lyChartButtons;
    QPushButton* btShowLevels;      // "Time Trace"
    QPushButton* btShowSpectrogram; // "Spectrogram"
    QProgressBar* pbLevel;

    QWidget* lyBottom;
    QTabWidget* tcAnalysis;
    QWidget* tiSelectionOverview;
    QTableWidget* sgLegend;
    QTableWidget* sgLevelsOverall;
    QWidget* tiChart;
    QCustomPlot* chSpectrumBands;
    QLabel* lbNoBandData;
    QListWidget* ltParameters;
    QWidget* tiTable;
    QTableWidget* sgBands;
    QWidget* tiSetTimePeriod;
    QTableWidget* sgSetTimePeriod;
    QWidget* pnSetTimePeriod;
    QDateEdit* deStartDate;
    QTimeEdit* teStartTime;
    QDateEdit* deEndDate;
    QTimeEdit* teEndTime;

    QWidget* lyTagsWeightings;
    QWidget* pnWeightings;
    QTreeWidget* tvWeightings;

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
    void fillParameterList();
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
    TGridCellLook legendCellLook(int row, int column) const;
    // The legend as wide as its shown columns.
    void fitLegendWidth();

    std::unique_ptr<TProgressBarProgress> progress_;
    int longStepDepth_ = 0;
};

} // namespace snv
