#pragma once

#include "core/AnalysisOptions.h"
#include "core/ColourMap.h"
#include "core/EventSettings.h"
#include "core/Percentile.h"
#include "core/Tag.h"
#include "core/TimeRange.h"
#include "core/WrappedBool.h"
#include "ui/main/MyForm.h"

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QAction;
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
    void btOpenMultipleWAVClick();
    void btCalibrateClick();
    void btOpenMultipleLEVClick();
    void btClearClick();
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
    TTimeRange displayTimeRange;
    IMyForm* delegate = nullptr;
    float tagsListWidth = 140;
    float weightingsListWidth = 140;
    std::string projectName;
    std::unique_ptr<std::map<std::string, int>> phoneIDtoSeriesIndex;
    std::unique_ptr<TColourMaps> colourMaps;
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
    QWidget* lyChartButtons;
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

    QWidget* lyTagsWeightings;
    QWidget* pnWeightings;
    QTreeWidget* tvWeightings;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TLongStep;

    void createControls();
    void createTopButtons(QWidget* parent);
    void createProcessingPanel();
    void createCharts(QWidget* parent);
    void createTabs(QWidget* parent);
    void connectCommands();
    void fillParameterList();
    void placeProcessingPanel();

    std::unique_ptr<TProgressBarProgress> progress_;
    int longStepDepth_ = 0;
};

} // namespace snv
