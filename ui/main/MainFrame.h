#pragma once

#include "ui/main/AppServices.h"
#include "ui/main/MyForm.h"
#include "ui/project/ProjectState.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QSplitter;
class QTabWidget;

namespace snv {

class TAnalysisLaunches;
class TBandChartPanel;
class TBandTablePanel;
class TButtonHints;
class TChartButtons;
class TCommandBar;
class TExportCommands;
class TExportsPanel;
class TLevelChartPanel;
class TOverviewPanel;
class TPlaybackPanel;
class TProcessingPanel;
class TProjectCommands;
class TRecorderCommands;
class TSelectionStatistics;
class TSettingsCommands;
class TSpectrogramView;
class TTagCommands;
class TTagsPanel;
class TTimePeriodPanel;
class TWeightingsPanel;

// Which charts the frame shows.
enum class TViewType { kNoCharts, kLevels, kLevelsSpectrogram, kSpectrogram };

// The view a state asks for: levels when "Time Trace" is on and a recorder
// shows a series, the spectrogram when "Spectrogram" is on and a recorder is
// the spectrogram recorder.
TViewType viewTypeOf(const TProjectState& state);

// The current local date-time in whole milliseconds since 1899-12-30: the
// stamp of the frame's throttles.
std::int64_t nowMillis();

// The workspace of one project, as views over one model.  The frame owns the
// project state, the selection statistics derived from it, the processing
// panel through which long steps show themselves, and the commands that act
// on the state (processing and opening, settings, tags, exports, the
// analysis windows, the legend's recorder actions).  It builds the panels
// and lays them out: the command bar on top, the level chart over the
// spectrogram with the chart buttons, the tabs (overview with legend, band
// chart, band table, time periods) with the export column, the tags and
// weightings columns.  Every panel follows the state and the statistics by
// itself; the frame only arranges which charts show.
class TMainFrame : public QWidget {
    Q_OBJECT
public:
    // Throws std::invalid_argument without a delegate.  The services and the
    // program-wide settings outlive the frame.
    TMainFrame(QWidget* owner, IMyForm* delegate, TAppServices& services, TProgramSettings& settings);
    ~TMainFrame() override;

    void FrameShow();
    void FrameResize();

    // True while a long step or a command of several runs.
    bool longStepRunning() const;
    // The window is to close: the running step is cancelled and a command of
    // several steps stops after it.
    void stopRunningSteps();

    const std::string& projectName() const { return projectName_; }
    void setProjectName(const std::string& name) { projectName_ = name; }
    IMyForm* delegate() const { return delegate_; }
    TViewType viewType() const { return viewType_; }

    // The model.
    TProjectState& state() { return *state_; }
    const TProjectState& state() const { return *state_; }
    TSelectionStatistics& statistics() { return *statistics_; }
    const TWeighting& weighting() const { return state_->weighting(); }

    // The commands.
    TProjectCommands& projectCommands() { return *projectCommands_; }
    TSettingsCommands& settingsCommands() { return *settingsCommands_; }
    TTagCommands& tagCommands() { return *tagCommands_; }
    TExportCommands& exportCommands() { return *exportCommands_; }
    TAnalysisLaunches& analysisLaunches() { return *analysisLaunches_; }
    TRecorderCommands& recorderCommands() { return *recorderCommands_; }

    // The panels.
    TProcessingPanel& processing() { return *processing_; }
    TCommandBar& commandBar() { return *commandBar_; }
    TLevelChartPanel& levelChart() { return *levelChart_; }
    TChartButtons& chartButtons() { return *chartButtons_; }
    TPlaybackPanel& playback() { return *playback_; }
    TSpectrogramView& spectrogram() { return *spectrogram_; }
    // The spectrogram view's place under the level chart.
    QWidget& spectrogramPlace() { return *pnSpectrogram_; }
    QTabWidget& tabs() { return *tcAnalysis_; }
    TOverviewPanel& overview() { return *overview_; }
    TBandChartPanel& bandChart() { return *bandChart_; }
    TBandTablePanel& bandTable() { return *bandTable_; }
    TTimePeriodPanel& timePeriods() { return *timePeriods_; }
    TExportsPanel& exports() { return *exports_; }
    TTagsPanel& tagsPanel() { return *tagsPanel_; }
    TWeightingsPanel& weightings() { return *weightings_; }
    TButtonHints& hints() { return *hints_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createModel();
    void createPanels();
    void createCharts(QWidget* parent);
    void createTabs(QWidget* parent);
    void createSideColumns(QWidget* parent);
    void connectPanels();
    void installButtonHints();

    // Lays out the charts for what the state asks to show.
    void onStateChanged(TStateChanges what);
    void updateViewType();
    void updateLevelChartMargins();
    void alignLevelChartWithSpectrogram();
    bool alignLevelChartMargins();

    std::string projectName_ = "New Project";
    IMyForm* delegate_ = nullptr;
    TAppServices& services_;
    TViewType viewType_ = TViewType::kLevels;

    std::unique_ptr<TProjectState> state_;
    QWidget* lyContent_ = nullptr; // every control but the processing panel
    TProcessingPanel* processing_ = nullptr;
    std::unique_ptr<TSelectionStatistics> statistics_;
    std::unique_ptr<TProjectCommands> projectCommands_;
    std::unique_ptr<TSettingsCommands> settingsCommands_;
    std::unique_ptr<TTagCommands> tagCommands_;
    std::unique_ptr<TAnalysisLaunches> analysisLaunches_;
    std::unique_ptr<TExportCommands> exportCommands_;
    std::unique_ptr<TRecorderCommands> recorderCommands_;

    TCommandBar* commandBar_ = nullptr;
    QSplitter* spMainBottom_ = nullptr; // the chart panel above, the tabs below
    QWidget* pnMainChart_ = nullptr;
    QSplitter* Splitter3_ = nullptr; // level chart above, spectrogram below
    QLabel* lbNoCharts_ = nullptr;   // fills the chart panel while it shows no chart
    TLevelChartPanel* levelChart_ = nullptr;
    QWidget* pnSpectrogram_ = nullptr;
    TSpectrogramView* spectrogram_ = nullptr;
    TChartButtons* chartButtons_ = nullptr;
    TPlaybackPanel* playback_ = nullptr;
    QTabWidget* tcAnalysis_ = nullptr;
    TOverviewPanel* overview_ = nullptr;
    TBandChartPanel* bandChart_ = nullptr;
    TBandTablePanel* bandTable_ = nullptr;
    TTimePeriodPanel* timePeriods_ = nullptr;
    TExportsPanel* exports_ = nullptr;
    QWidget* lyTagsWeightings_ = nullptr;
    TTagsPanel* tagsPanel_ = nullptr;
    TWeightingsPanel* weightings_ = nullptr;
    TButtonHints* hints_ = nullptr;
};

} // namespace snv
