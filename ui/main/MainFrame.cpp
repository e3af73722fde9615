/*
 * Builds one project frame: a project model, the command objects over it, and the panels that show
 * it, with the panels tied to the commands and to each other. Order matters during construction:
 * the weightings load first, the processing panel comes before the commands that run long steps
 * through it, the level chart before the spectrogram, and the band chart before the export
 * commands. On each model change that can alter which charts show, updateViewType picks the charts
 * and sizes the chart splitter, then resets the level chart's margins; in the combined view it
 * aligns them with the spectrogram so both time axes span the same pixels. Hint tags are attached
 * by control name once every panel exists.
 */
#include "ui/main/MainFrame.h"

#include "core/EventLog.h"
#include "core/Helper.h"
#include "recordings/SampleWindowBudget.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/ButtonHints.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/CommandBar.h"
#include "ui/main/ExportsPanel.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/PlaybackPanel.h"
#include "ui/main/ProcessingPanel.h"
#include "ui/main/SpectrogramView.h"
#include "ui/main/TagsPanel.h"
#include "ui/main/TimePeriodPanel.h"
#include "ui/main/WeightingsPanel.h"
#include "ui/project/AnalysisLaunches.h"
#include "ui/project/ExportCommands.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/RecorderCommands.h"
#include "ui/project/SelectionStatistics.h"
#include "ui/project/SettingsCommands.h"
#include "ui/project/TagCommands.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace snv {

namespace {

// The height in pixels that FrameShow gives the lower analysis tabs.
constexpr int bottomHeight = 375;
// The level chart's height in the splitter when only the spectrogram is shown.
constexpr int spectrogramOnlyLevelHeight = 20;

// The frame's look: the command bar in the house frame colour, grids with
// quiet headers, the processing panel as a raised card.
const char* const frameStyleSheet = R"(
#lyTopButtons { background: #1C355E; }
#lyTopButtons QPushButton {
    color: white; background: transparent; border: 1px solid rgba(255, 255, 255, 70);
    border-radius: 3px; padding: 5px 16px; min-width: 56px;
}
#lyTopButtons QPushButton:hover { background: #0065A1; }
#lyTopButtons QPushButton:pressed, #lyTopButtons QPushButton:checked { background: #00A19B; }
#lyTopButtons QPushButton:disabled { color: rgba(255, 255, 255, 90); border-color: rgba(255, 255, 255, 35); }
#lyChartButtons QPushButton {
    color: #1C355E; background: white; border: 1px solid #B8C2D0; border-radius: 3px; padding: 3px 12px;
}
#lyChartZoom QPushButton { padding: 2px 0px; font-weight: bold; }
#lyChartButtons QPushButton:checked { background: #0065A1; color: white; border-color: #0065A1; }
#lyChartButtons QPushButton:disabled { color: #9AA5B5; }
#pnMainChart, #lbNoCharts { background: white; }
#lbNoCharts { color: #5B6B82; }
QTableWidget { gridline-color: #E1E6ED; }
QHeaderView::section {
    background: #EEF2F7; color: #1C355E; border: none;
    border-right: 1px solid #D3DAE4; border-bottom: 1px solid #D3DAE4; padding: 3px 2px;
}
#pnProcessing { background: white; border: 1px solid #1C355E; border-radius: 4px; }
#pnProcessing QLabel { color: #1C355E; }
#pnProcessing QProgressBar { border: 1px solid #B8C2D0; border-radius: 2px; background: #F3F5F8; height: 14px; }
#pnProcessing QProgressBar::chunk { background: #0065A1; }
)";

} // namespace

std::int64_t nowMillis()
{
    // localNow is in days, so it is scaled to milliseconds and rounded half to even to a whole
    // count.
    return static_cast<std::int64_t>(roundHalfEven(localNow() * millisPerDay));
}

TViewType viewTypeOf(const TProjectState& state)
{
    const THydrophones& phones = state.hydrophones();
    // A chart counts only when it has something to show and its toggle is on: the levels need a
    // visible series, the spectrogram an active one. Both give the combined view, and neither
    // gives kNoCharts.
    const bool levels = phones.anyVisibleSeries() && state.levelsShown();
    const bool spectrogram = phones.activeSpectrogram() != nullptr && state.spectrogramShown();
    if (levels && spectrogram)
        return TViewType::kLevelsSpectrogram;
    if (levels)
        return TViewType::kLevels;
    if (spectrogram)
        return TViewType::kSpectrogram;
    return TViewType::kNoCharts;
}

TMainFrame::TMainFrame(QWidget* owner, IMyForm* delegateForm, TAppServices& services,
                       TProgramSettings& settings)
    : QWidget(owner), services_(services),
      state_(std::make_unique<TProjectState>(settings, services.log, services.messages))
{
    TLogScope scope(services_.log, "Create");
    if (!delegateForm)
        throw std::invalid_argument("Mainframe delegate cannot be null");
    delegate_ = delegateForm;

    createModel();
    createPanels();
    connectPanels();
    installButtonHints();
    setObjectName(QString()); // several frames may coexist
    // A style sheet set on the frame applies to its children, so each frame carries its own copy.
    setStyleSheet(QString::fromUtf8(frameStyleSheet));

    // Lays out the charts from the model once, before any change signal arrives.
    updateViewType();
    // Never shown in this program.
    tcAnalysis_->setTabVisible(tcAnalysis_->indexOf(timePeriods_), false);
}

TMainFrame::~TMainFrame()
{
    // The panels go while the model they show still exists.
    delete lyContent_;
    lyContent_ = nullptr;
}

// The model and the commands over it; the processing panel first, through
// which they run their long steps.
void TMainFrame::createModel()
{
    // The weightings of the medium first: everything that shows a level
    // reads the current one.
    const TProgramSettings& settings = state_->programSettings();
    state_->loadWeightings(settings.currentMedium, settings.fileLocations.WeightingsPath);
    // Every panel lives inside lyContent_, so disabling that one widget disables them all (the
    // long-step guards do this).
    lyContent_ = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(lyContent_);
    processing_ = new TProcessingPanel(this, lyContent_);

    // Each command object takes the model and the panels by reference; the panels, children of
    // lyContent_, are deleted in the destructor before these members go.
    statistics_ = std::make_unique<TSelectionStatistics>(*state_, *processing_);
    projectCommands_ = std::make_unique<TProjectCommands>(*state_, *processing_, services_.log, services_.messages,
                                                          services_.dialogs, services_.forms);
    settingsCommands_ = std::make_unique<TSettingsCommands>(*state_, services_.messages, services_.dialogs,
                                                            services_.forms);
    tagCommands_ = std::make_unique<TTagCommands>(*state_, *processing_, services_.messages, services_.dialogs,
                                                  services_.forms);
    analysisLaunches_ = std::make_unique<TAnalysisLaunches>(*state_, *processing_, services_.messages,
                                                            services_.dialogs, services_.forms);
}

void TMainFrame::createPanels()
{
    auto* content = new QVBoxLayout(lyContent_);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    commandBar_ = new TCommandBar(*state_, *projectCommands_, *settingsCommands_, *delegate_, services_.messages,
                                  services_.dialogs, services_.forms, lyContent_);
    content->addWidget(commandBar_);

    auto* body = new QHBoxLayout;
    spMainBottom_ = new QSplitter(Qt::Vertical, lyContent_);
    // No pane can be dragged down to nothing.
    spMainBottom_->setChildrenCollapsible(false);
    createCharts(spMainBottom_);
    createTabs(spMainBottom_);
    body->addWidget(spMainBottom_, 1);
    // createSideColumns creates lyTagsWeightings_, which the next line adds, so these two lines
    // cannot swap.
    createSideColumns(lyContent_);
    body->addWidget(lyTagsWeightings_);
    body->setContentsMargins(4, 4, 4, 4);
    content->addLayout(body, 1);
}

void TMainFrame::createCharts(QWidget* parent)
{
    pnMainChart_ = new QWidget(parent);
    pnMainChart_->setObjectName(QStringLiteral("pnMainChart"));
    pnMainChart_->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(pnMainChart_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Holds the level chart above the spectrogram pane; updateViewType sets their sizes.
    Splitter3_ = new QSplitter(Qt::Vertical, pnMainChart_);
    Splitter3_->setChildrenCollapsible(false);
    levelChart_ = new TLevelChartPanel(*state_, *processing_, Splitter3_);
    pnSpectrogram_ = new QWidget(Splitter3_);
    pnSpectrogram_->setMinimumHeight(20);
    auto* spectrogramPlace = new QVBoxLayout(pnSpectrogram_);
    spectrogramPlace->setContentsMargins(0, 0, 0, 0);
    // After the level chart: its cache loads after the levels are read.
    spectrogram_ = new TSpectrogramView(pnSpectrogram_);
    spectrogramPlace->addWidget(spectrogram_);
    spectrogram_->connectTo(*state_, *processing_);
    Splitter3_->addWidget(levelChart_);
    Splitter3_->addWidget(pnSpectrogram_);
    column->addWidget(Splitter3_, 1);
    // Stays hidden until updateViewType finds a spectrogram to show.
    pnSpectrogram_->hide();

    // Shown instead of the charts when neither chart has anything to show.
    lbNoCharts_ = new QLabel(QStringLiteral("Process recordings or open level files to show their levels."),
                             pnMainChart_);
    lbNoCharts_->setAlignment(Qt::AlignCenter);
    lbNoCharts_->setObjectName(QStringLiteral("lbNoCharts"));
    column->addWidget(lbNoCharts_, 1);

    chartButtons_ = new TChartButtons(*state_, *analysisLaunches_, pnMainChart_);
    column->addWidget(chartButtons_);
    // The playback panel is a child of the chart button row and joins its audio controls.
    playback_ = new TPlaybackPanel(chartButtons_, services_.audio, services_.messages, defaultSampleWindowBudgetBytes);
    chartButtons_->addAudioControls(*playback_);
    playback_->connectTo(*state_);
}

void TMainFrame::createTabs(QWidget* parent)
{
    auto* lyBottom = new QWidget(parent);
    auto* bottomRow = new QHBoxLayout(lyBottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    tcAnalysis_ = new QTabWidget(lyBottom);
    // The band chart first: the exports save its image.
    bandChart_ = new TBandChartPanel(*state_, *statistics_, tcAnalysis_);
    exportCommands_ = std::make_unique<TExportCommands>(*state_, *statistics_, *processing_, *bandChart_,
                                                       services_.clipboard, services_.messages, services_.dialogs,
                                                       services_.forms);
    // Made after the project and export commands, which it takes by reference.
    recorderCommands_ = std::make_unique<TRecorderCommands>(*state_, *projectCommands_, *exportCommands_,
                                                            services_.messages, services_.dialogs, services_.forms);
    overview_ = new TOverviewPanel(*state_, *statistics_, tcAnalysis_);
    bandTable_ = new TBandTablePanel(*state_, *statistics_, tcAnalysis_);
    // Added as a tab like the others but hidden by the constructor.
    timePeriods_ = new TTimePeriodPanel(*state_, *processing_, services_.clipboard, services_.messages, tcAnalysis_);
    tcAnalysis_->addTab(overview_, QStringLiteral("Selection Overview"));
    tcAnalysis_->addTab(bandChart_, QStringLiteral("Chart"));
    tcAnalysis_->addTab(bandTable_, QStringLiteral("Table"));
    tcAnalysis_->addTab(timePeriods_, QStringLiteral("Time Periods"));
    bottomRow->addWidget(tcAnalysis_, 1);
    exports_ = new TExportsPanel(*state_, *exportCommands_, lyBottom);
    bottomRow->addWidget(exports_);
}

void TMainFrame::createSideColumns(QWidget* parent)
{
    lyTagsWeightings_ = new QWidget(parent);
    auto* side = new QHBoxLayout(lyTagsWeightings_);
    side->setContentsMargins(0, 0, 0, 0);
    tagsPanel_ = new TTagsPanel(*state_, *tagCommands_, lyTagsWeightings_);
    side->addWidget(tagsPanel_);
    weightings_ = new TWeightingsPanel(*state_, services_.forms, this, lyTagsWeightings_);
    side->addWidget(weightings_);
}

// What ties a panel to a command or to another panel: the legend's presses
// go to the recorder commands, the charts' tag strips open the tag menu,
// whose commands let the level chart pan again; both time axes line up.
void TMainFrame::connectPanels()
{
    connect(overview_, &TOverviewPanel::legendPressed, this,
            [this](int row, int column) { guarded([&] { recorderCommands_->legendPressed(row, column); }); });
    connect(levelChart_, &TLevelChartPanel::tagStripPressed, tagsPanel_, &TTagsPanel::openTagMenu);
    connect(spectrogram_, &TSpectrogramView::tagMenuRequested, tagsPanel_, &TTagsPanel::openTagMenu);
    connect(tagsPanel_, &TTagsPanel::tagMenuDone, levelChart_, &TLevelChartPanel::allowPanning);
    // A spectrogram replot can move its plot area, so the level chart is realigned after each one.
    connect(&spectrogram_->plot(), &QCustomPlot::afterReplot, this, [this] { alignLevelChartWithSpectrogram(); });
    // Model changes reach onStateChanged together with the set of what changed.
    connect(state_.get(), &TProjectState::changed, this, [this](TStateChanges what) { onStateChanged(what); });
}

void TMainFrame::FrameShow()
{
    TLogScope scope(services_.log, "FrameShow");
    // Resets the frame to its starting look: any chart drag is dropped, the processing panel is
    // hidden and the overview tab is made current.
    levelChart_->abandonDrag();
    processing_->showPanel(false);
    tcAnalysis_->setCurrentWidget(overview_);
    const int total = spMainBottom_->height();
    // The tabs get bottomHeight and the charts the rest; for example a 900 px splitter gives 525
    // and 375.
    spMainBottom_->setSizes({std::max(0, total - bottomHeight), bottomHeight});
    updateViewType();
    overview_->clearGrids();
    bandTable_->clearGrid();
    playback_->FrameShow();
}

void TMainFrame::FrameResize()
{
    const int total = spMainBottom_->height();
    // Every resize splits at half the frame's height and gives the tabs what remains: a frame of
    // 800 with a splitter of 760 gives 400 and 360. A position set by dragging the splitter holds
    // only until the next resize.
    const int chart = height() / 2;
    spMainBottom_->setSizes({chart, std::max(0, total - chart)});
    updateViewType();
}

void TMainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

bool TMainFrame::longStepRunning() const
{
    // A frame counts as running a step while its processing panel is busy.
    return processing_->busy();
}

void TMainFrame::stopRunningSteps()
{
    processing_->requestStop();
}

// ---- Laying out the charts -----------------------------------------------------------

void TMainFrame::onStateChanged(TStateChanges what)
{
    // Only changes to the recorders, their looks or the view toggles can change which charts show.
    if (what & (TStateChange::Recorders | TStateChange::RecorderLooks | TStateChange::ViewToggles))
        updateViewType();
    // With no recorders left, the first tab, the overview, is made current.
    if ((what & TStateChange::Recorders) && state_->hydrophones().empty())
        tcAnalysis_->setCurrentIndex(0);
}

void TMainFrame::updateViewType()
{
    // Read before the new view is applied, so that a spectrogram that is only now appearing gets a
    // fresh even split below.
    const bool spectrogramWasHidden = pnSpectrogram_->isHidden() || levelChart_->isHidden();
    viewType_ = viewTypeOf(*state_);
    const bool anyChart = viewType_ != TViewType::kNoCharts;
    const bool spectrogram = viewType_ == TViewType::kSpectrogram || viewType_ == TViewType::kLevelsSpectrogram;

    pnMainChart_->show();
    QCustomPlot& chLev = levelChart_->plot();
    levelChart_->setVisible(anyChart);
    Splitter3_->setVisible(anyChart);
    lbNoCharts_->setVisible(!anyChart);
    pnSpectrogram_->setVisible(spectrogram);
    // The level chart's y axis hides when only the spectrogram shows, and its x axis shows only
    // when the levels are the only chart.
    chLev.yAxis->setVisible(viewType_ != TViewType::kSpectrogram);
    chLev.xAxis->setVisible(viewType_ == TViewType::kLevels);
    levelChart_->setHintsAllowed(viewType_ != TViewType::kSpectrogram);

    const int height = pnMainChart_->height();
    const int buttons = chartButtons_->height();
    switch (viewType_) {
    case TViewType::kSpectrogram:
        // For example, a height of 600 with a 40 px button row gives 20 and 540.
        Splitter3_->setSizes({spectrogramOnlyLevelHeight, std::max(0, height - 20 - buttons)});
        break;
    case TViewType::kLevelsSpectrogram: {
        const int handle = Splitter3_->handleWidth();
        QList<int> sizes = Splitter3_->sizes();
        const int lower = sizes.size() > 1 ? sizes[1] : 0;
        // Reset to halves when the spectrogram has just appeared or its pane is out of range, that
        // is taller than height − 60 or shorter than a fifth of the height. At height 600 a lower
        // pane of 560 or 100 is reset and 300 is kept; with a 5 px handle and 40 px of buttons,
        // each half is (600 − 5 − 40) / 2 = 277.
        if (spectrogramWasHidden || lower > height - 60 || lower < static_cast<int>(std::lround(0.2 * height))) {
            const int half = std::max(0, (height - handle - buttons) / 2);
            Splitter3_->setSizes({half, half});
        }
        break;
    }
    case TViewType::kLevels:
        break;
    case TViewType::kNoCharts:
        // With no charts shown, the tag panel is closed.
        tagsPanel_->setOpen(false);
        break;
    }
    updateLevelChartMargins();
}

void TMainFrame::updateLevelChartMargins()
{
    // Only under the spectrogram does the level chart take its side margins
    // from another chart (alignLevelChartMargins).
    QCustomPlot& chLev = levelChart_->plot();
    QCPAxisRect& rect = *chLev.axisRect();
    // The layout margins, the rect's margins and its automatic sides are saved, so a replot is
    // asked for only when one of them changed.
    const QMargins layoutBefore = chLev.plotLayout()->margins();
    const QMargins rectBefore = rect.margins();
    const QCP::MarginSides autoBefore = rect.autoMargins();
    // All sides go back to automatic first, so leaving the combined view drops the aligned left
    // and right margins.
    rect.setAutoMargins(QCP::msAll);
    switch (viewType_) {
    case TViewType::kSpectrogram:
        levelChart_->setSideMargins(56, 32);
        break;
    case TViewType::kLevels:
        levelChart_->setSideMargins(9, 3);
        break;
    case TViewType::kLevelsSpectrogram:
        levelChart_->setSideMargins(9, 64);
        break;
    case TViewType::kNoCharts:
        break;
    }
    // The right margin of the chart buttons is 64 while the spectrogram pane shows, and 2
    // otherwise.
    chartButtons_->setSideMargins(55, pnSpectrogram_->isVisible() ? 64 : 2);
    if (viewType_ == TViewType::kLevelsSpectrogram)
        alignLevelChartMargins();
    // Margins as they were need no drawing (a load has just drawn the chart).
    const bool manualBefore = !(autoBefore & (QCP::msLeft | QCP::msRight));
    // The rect's own margins are compared only when they were manual before, since the layout sets
    // automatic ones.
    if (chLev.plotLayout()->margins() != layoutBefore || rect.autoMargins() != autoBefore ||
        (manualBefore && rect.margins() != rectBefore))
        levelChart_->requestReplot();
}

void TMainFrame::alignLevelChartWithSpectrogram()
{
    // The level chart is replotted only when its margins moved, so a spectrogram replot that
    // leaves the plot area in place costs no level replot.
    if (alignLevelChartMargins())
        levelChart_->requestReplot();
}

// With the spectrogram under the level chart, both time axes span the same
// pixels, so that a time stands at one x on both.  The level chart follows
// the spectrogram's plot area (which leaves room for its colour bar).  True
// when the margins changed.
bool TMainFrame::alignLevelChartMargins()
{
    QCustomPlot& levels = levelChart_->plot();
    QCPAxisRect& levelsRect = *levels.axisRect();
    // Only the combined view with a visible spectrogram is aligned.
    if (viewType_ != TViewType::kLevelsSpectrogram || !spectrogram_->isVisible())
        return false;
    QCustomPlot& image = spectrogram_->plot();
    const QRect imageRect = image.axisRect()->rect();
    // The spectrogram plot area's left and right edges, mapped to the screen and back into the
    // level chart, give the x pixels both axes must span.
    const int left = levels.mapFromGlobal(image.mapToGlobal(imageRect.topLeft())).x();
    const int right = levels.mapFromGlobal(image.mapToGlobal(imageRect.topRight())).x();
    const QRect outer = levelsRect.outerRect();
    QMargins margins = levelsRect.margins();
    // Measured from the level rect's outer rect: an outer rect from 0 to 799 and an image area
    // from 60 to 735 give margins of 60 and 64.
    const int leftMargin = left - outer.left();
    const int rightMargin = outer.right() - right;
    // With a left margin of 0 or less, a negative right margin or an empty span, nothing changes.
    if (leftMargin <= 0 || rightMargin < 0 || right <= left)
        return false;
    const bool manual = !(levelsRect.autoMargins() & (QCP::msLeft | QCP::msRight));
    // Margins that are already manual and equal need no change, so the chart is not replotted.
    if (manual && margins.left() == leftMargin && margins.right() == rightMargin)
        return false;
    // Left and right become manual while top and bottom stay automatic.
    levelsRect.setAutoMargins(QCP::msTop | QCP::msBottom);
    margins.setLeft(leftMargin);
    margins.setRight(rightMargin);
    levelsRect.setMargins(margins);
    return true;
}

// ---- Hints ----------------------------------------------------------------------------

void TMainFrame::installButtonHints()
{
    hints_ = new TButtonHints(this, state_->programSettings());
    // Each control by its name in its panel.
    const struct {
        QWidget* panel;
        const char* control;
        int tag;
    } tagged[] = {
        {commandBar_, "btOpenMultipleWAV", 1},
        {commandBar_, "btCalibrate", 2},
        {commandBar_, "btOpenMultipleLEV", 3},
        {commandBar_, "btClear", 4},
        {chartButtons_, "btFFT", 5},
        {chartButtons_, "btBandsTimeView", 6},
        {chartButtons_, "btEnergyVsTime", 7},
        {chartButtons_, "btClearTimeSelection", 8},
        {tagsPanel_, "btTags", 9},
        {tagsPanel_, "btAddTag", 10},
        {tagsPanel_, "btEditTag", 11},
        {weightings_, "btWeightings", 12},
        {commandBar_, "btBurger", 13},
        {commandBar_, "btAnalysisOptions", 14},
        {weightings_, "btWeightingAdd", 15},
        {weightings_, "btWeightingsEdit", 16},
        {chartButtons_, "btZoomIn", 17},
        {chartButtons_, "btZoomOut", 18},
        {chartButtons_, "btResetZoom", 19},
        {chartButtons_, "btSelectionZoom", 20},
        {chartButtons_, "btShowLevels", 21},
        {chartButtons_, "btShowSpectrogram", 22},
        {chartButtons_, "pbLevel", 23}, // the row's own, found before the playback panel's
        {playback_, "btPlay", 24},
        {playback_, "btLoop", 25},
        {exports_, "btExport", 26},
    };
    // Each control is looked up by object name inside its panel, and a missing name throws
    // logic_error, so renaming a listed control makes frame construction fail.
    for (const auto& [panel, control, tag] : tagged) {
        auto* widget = panel->findChild<QWidget*>(QString::fromLatin1(control));
        if (!widget)
            throw std::logic_error(std::string("No control named ") + control);
        hints_->attach(widget, tag);
    }
}

} // namespace snv
