#include "ui/main/MainFrame.h"

#include "core/EventLog.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/ToolsForm.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ExportsPanel.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/Forms.h"
#include "ui/main/MyCalloutPanel.h"
#include "ui/main/NotesText.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/PlaybackPanel.h"
#include "ui/main/ProgressBarProgress.h"
#include "ui/main/QtDateTime.h"
#include "ui/main/SonivelApplication.h"
#include "ui/main/SpectrogramView.h"
#include "ui/main/TimePeriodPanel.h"
#include "ui/main/UserDialogs.h"
#include "ui/main/WeightingsPanel.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>

namespace snv {

namespace {

constexpr int processingPanelWidth = 600;
constexpr int processingPanelHeight = 120;
constexpr int bottomHeight = 375;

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


// Runs a command from a control, so that an error is reported and no
// exception reaches Qt.
template <typename Frame, typename Method>
auto command(Frame* frame, Method method)
{
    return [frame, method] { guarded([frame, method] { (frame->*method)(); }); };
}

} // namespace

std::int64_t nowMillis()
{
    return static_cast<std::int64_t>(roundHalfEven(localNow() * millisPerDay));
}

TMainFrame::TMainFrame(QWidget* owner, IMyForm* delegateForm)
    : QWidget(owner),
      state_(std::make_unique<TProjectState>()),
      hydrophones(&state_->hydrophones()),
      AnalysisOptions(state_->analysisOptions),
      eventSettings(state_->eventSettings)
{
    TLogScope scope("Create");
    if (!delegateForm)
        throw std::invalid_argument("Mainframe delegate cannot be null");
    delegate = delegateForm;

    createControls();
    connectCommands();
    connectPanels();
    connectWeightings();
    installSpectrogramView(new TSpectrogramView);
    installTagsPanel();
    installButtonHints();
    setObjectName(QString()); // several frames may coexist
    projectName = "New Project";

    wr = std::make_unique<TWAVReader>();
    weightingDesc = weightings->weightingDesc;

    tagToEdit.reset();
    cancel = std::make_unique<TWrappedBool>();
    pnProcessing->hide();

    percentiles = TPercentiles{TPercentile::L10, TPercentile::L90};
    bandChart->fillParameterList(currentMedium);
    lastAudioCallbackTime = nowMillis();

    updateWeightingList();

    tagsListWidth = 140;

    updateButtonsandLabels();
    updateLevelChartMargins();
    viewType = TViewType::kLevels;
    updateViewType();

    state_->spectrogramParams.clear();
    pnSpectrogram->hide();

    // Never shown in this program.
    lbMedium->hide();
    miTools->setVisible(false);
    tcAnalysis->setTabVisible(tcAnalysis->indexOf(timePeriods), false);
}

TMainFrame::~TMainFrame()
{
    // The panels go while the state they show still exists.
    delete lyContent;
    lyContent = nullptr;
    cancel.reset();
    wr.reset();
}

void TMainFrame::createControls()
{
    lyContent = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(lyContent);

    auto* content = new QVBoxLayout(lyContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    createTopButtons(lyContent);
    content->addWidget(lyTopButtons);

    auto* body = new QHBoxLayout;
    spMainBottom = new QSplitter(Qt::Vertical, lyContent);
    spMainBottom->setChildrenCollapsible(false);
    createCharts(spMainBottom);
    createTabs(spMainBottom);
    body->addWidget(spMainBottom, 1);

    lyTagsWeightings = new QWidget(lyContent);
    auto* side = new QHBoxLayout(lyTagsWeightings);
    side->setContentsMargins(0, 0, 0, 0);
    weightings = new TWeightingsPanel(*state_, this, lyTagsWeightings);
    pnWeightings = weightings->pnWeightings;
    tvWeightings = weightings->tvWeightings;
    side->addWidget(weightings);
    body->addWidget(lyTagsWeightings);
    body->setContentsMargins(4, 4, 4, 4);
    content->addLayout(body, 1);

    createProcessingPanel();
    progress_ = std::make_unique<TProgressBarProgress>(pb, lbProcessing);
    setStyleSheet(QString::fromUtf8(frameStyleSheet));
}

void TMainFrame::createTopButtons(QWidget* parent)
{
    lyTopButtons = new QWidget(parent);
    lyTopButtons->setObjectName(QStringLiteral("lyTopButtons"));
    lyTopButtons->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(lyTopButtons);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    btAnalysisOptions = new QPushButton(QStringLiteral("Set up"), lyTopButtons);
    btOpenMultipleWAV = new QPushButton(QStringLiteral("Process"), lyTopButtons);
    btOpenMultipleWAV->setCheckable(true); // stays pressed until its command releases it
    btCalibrate = new QPushButton(QStringLiteral("Calibrate"), lyTopButtons);
    btOpenMultipleLEV = new QPushButton(QStringLiteral("Open"), lyTopButtons);
    btClear = new QPushButton(QStringLiteral("Clear"), lyTopButtons);
    lbMedium = new QLabel(QStringLiteral("Water"), lyTopButtons);
    btBurger = new QPushButton(QStringLiteral("☰"), lyTopButtons);
    for (QPushButton* button : {btAnalysisOptions, btOpenMultipleWAV, btCalibrate, btOpenMultipleLEV, btClear})
        row->addWidget(button);
    row->addWidget(lbMedium);
    row->addStretch(1);
    row->addWidget(btBurger);

    puBurger = new QMenu(this);
    miHelp = puBurger->addAction(QStringLiteral("Help"));
    miHelp->setVisible(false);
    miAbout = puBurger->addAction(QStringLiteral("About"));
    miPercentiles = puBurger->addAction(QStringLiteral("Notes"));
    miOptions = puBurger->addAction(QStringLiteral("Options"));
    miTools = puBurger->addAction(QStringLiteral("Tools"));
}

void TMainFrame::createProcessingPanel()
{
    pnProcessing = new QFrame(this);
    pnProcessing->setObjectName(QStringLiteral("pnProcessing"));
    pnProcessing->setFrameShape(QFrame::StyledPanel);
    pnProcessing->setAutoFillBackground(true);
    pnProcessing->resize(processingPanelWidth, processingPanelHeight);
    auto* panel = new QVBoxLayout(pnProcessing);
    pnProgress = new QWidget(pnProcessing);
    panel->addWidget(pnProgress);

    auto* progress = new QVBoxLayout(pnProgress);
    auto* labels = new QHBoxLayout;
    lbCurrentFile = new QLabel(pnProgress);
    lbProcessing = new QLabel(pnProgress);
    labels->addWidget(lbCurrentFile);
    labels->addWidget(lbProcessing, 1);
    progress->addLayout(labels);
    pb = new QProgressBar(pnProgress);
    pb->setTextVisible(false);
    progress->addWidget(pb);
    auto* buttons = new QHBoxLayout;
    btCancel = new QPushButton(QStringLiteral("Cancel"), pnProgress);
    buttons->addStretch(1);
    buttons->addWidget(btCancel);
    progress->addLayout(buttons);
}

void TMainFrame::createCharts(QWidget* parent)
{
    pnMainChart = new QWidget(parent);
    pnMainChart->setObjectName(QStringLiteral("pnMainChart"));
    pnMainChart->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(pnMainChart);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    Splitter3 = new QSplitter(Qt::Vertical, pnMainChart);
    Splitter3->setChildrenCollapsible(false);
    levelChart = new TLevelChartPanel(*state_, Splitter3);
    pnSpectrogram = new QWidget(Splitter3);
    pnSpectrogram->setMinimumHeight(20);
    auto* spectrogramPlace = new QVBoxLayout(pnSpectrogram);
    spectrogramPlace->setContentsMargins(0, 0, 0, 0);
    Splitter3->addWidget(levelChart);
    Splitter3->addWidget(pnSpectrogram);
    column->addWidget(Splitter3, 1);

    lbNoCharts = new QLabel(QStringLiteral("Process recordings or open level files to show their levels."),
                            pnMainChart);
    lbNoCharts->setAlignment(Qt::AlignCenter);
    lbNoCharts->setObjectName(QStringLiteral("lbNoCharts"));
    column->addWidget(lbNoCharts, 1);

    chartButtons = new TChartButtons(pnMainChart);
    column->addWidget(chartButtons);
    playback = new TPlaybackPanel(chartButtons);
    chartButtons->lyAudio->addWidget(playback);
    playback->setProject(hydrophones);
}

void TMainFrame::createTabs(QWidget* parent)
{
    auto* lyBottom = new QWidget(parent);
    auto* bottomRow = new QHBoxLayout(lyBottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    tcAnalysis = new QTabWidget(lyBottom);
    overview = new TOverviewPanel(*state_, tcAnalysis);
    tcAnalysis->addTab(overview, QStringLiteral("Selection Overview"));
    bandChart = new TBandChartPanel(tcAnalysis);
    tcAnalysis->addTab(bandChart, QStringLiteral("Chart"));
    bandTable = new TBandTablePanel(*state_, tcAnalysis);
    tcAnalysis->addTab(bandTable, QStringLiteral("Table"));
    timePeriods = new TTimePeriodPanel(*state_, tcAnalysis);
    tcAnalysis->addTab(timePeriods, QStringLiteral("Time Periods"));
    bottomRow->addWidget(tcAnalysis, 1);
    exports = new TExportsPanel(*this, lyBottom);
    bottomRow->addWidget(exports);
}

void TMainFrame::connectCommands()
{
    connect(btCancel, &QPushButton::clicked, this, command(this, &TMainFrame::btCancelClick));
    connect(btAnalysisOptions, &QPushButton::clicked, this, command(this, &TMainFrame::btAnalysisOptionsClick));
    connect(btOpenMultipleWAV, &QPushButton::clicked, this, command(this, &TMainFrame::btOpenMultipleWAVClick));
    connect(btCalibrate, &QPushButton::clicked, this, command(this, &TMainFrame::btCalibrateClick));
    connect(btOpenMultipleLEV, &QPushButton::clicked, this, command(this, &TMainFrame::btOpenMultipleLEVClick));
    connect(btClear, &QPushButton::clicked, this, command(this, &TMainFrame::btClearClick));
    connect(btBurger, &QPushButton::clicked, this, command(this, &TMainFrame::btBurgerClick));
    connect(miAbout, &QAction::triggered, this, command(this, &TMainFrame::miAboutClick));
    connect(miPercentiles, &QAction::triggered, this, command(this, &TMainFrame::miPercentilesClick));
    connect(miOptions, &QAction::triggered, this, command(this, &TMainFrame::miOptionsClick));
    connect(miTools, &QAction::triggered, this, command(this, &TMainFrame::miToolsClick));
}

// Who refreshes whom: the panels write user input into the state or raise a
// signal; the state's signals redraw what shows it; the frame runs the steps
// that span panels (statistics for the tables and the band chart).
void TMainFrame::connectPanels()
{
    TChartButtons& buttons = *chartButtons;
    connect(buttons.btZoomIn, &QPushButton::clicked, this, command(this, &TMainFrame::btZoomInClick));
    connect(buttons.btZoomOut, &QPushButton::clicked, this, command(this, &TMainFrame::btZoomOutClick));
    connect(buttons.btResetZoom, &QPushButton::clicked, this, command(this, &TMainFrame::btResetZoomClick));
    connect(buttons.btSelectionZoom, &QPushButton::clicked, this, command(this, &TMainFrame::btSelectionZoomClick));
    connect(buttons.btClearTimeSelection, &QPushButton::clicked, this,
            command(this, &TMainFrame::btClearTimeSelectionClick));
    connect(buttons.btShowLevels, &QPushButton::clicked, this, command(this, &TMainFrame::btShowLevelsMouseUp));
    connect(buttons.btShowSpectrogram, &QPushButton::clicked, this,
            command(this, &TMainFrame::btShowSpectrogramMouseUp));
    connectAnalysisButtons();

    TLevelChartPanel& chart = *levelChart;
    connect(&chart, &TLevelChartPanel::selectionMade, this, command(this, &TMainFrame::refreshSelectionViews));
    connect(&chart, &TLevelChartPanel::selectAllRequested, this, command(this, &TMainFrame::chartsSelectAll));
    connect(&chart, &TLevelChartPanel::afterDraw, this, [this] {
        drawTagStrip();
        updateTagsList();
        drawEvents();
        drawTimeSelection(noPlayTime);
    });
    connect(&chart, &TLevelChartPanel::rangePanned, this, [this] { chLevScroll(); });
    connect(&chart, &TLevelChartPanel::panFinished, this, [this] {
        if (spectrogramShown())
            drawSpectrogram(nowMillis());
    });

    connect(playback, &TPlaybackPanel::playHeadMoved, this, [this](double t) { drawTimeSelection(t); });
    connect(state_.get(), &TProjectState::selectionChanged, this, [this] { drawTimeSelection(noPlayTime); });
    connect(state_.get(), &TProjectState::displayRangeChanged, &chart, &TLevelChartPanel::showDisplayRange);

    connect(overview, &TOverviewPanel::legendPressed, this,
            [this](int row, int column) { guarded([&] { sgLegendMouseDown(row, column); }); });
    connect(bandChart, &TBandChartPanel::parameterChosen, this,
            [this] { guarded([this] { updateBandChart(selectionRefresh()); }); });
    connect(bandChart, &TBandChartPanel::autoAxisToggled, this,
            [this] { guarded([this] { updateBandChart(selectionRefresh()); }); });
    connect(tcAnalysis, &QTabWidget::currentChanged, this, [this] {
        if (tcAnalysis->currentWidget() == timePeriods)
            guarded([this] { tiSetTimePeriodClick(); });
    });
    connect(timePeriods, &TTimePeriodPanel::recalculateRequested, this,
            command(this, &TMainFrame::updateSetTimePeriod));
    connect(timePeriods, &TTimePeriodPanel::rowChosen, this,
            [this](int row) { guarded([&] { sgSetTimePeriodSelectCell(row); }); });
}

void TMainFrame::FrameShow()
{
    TLogScope scope("FrameShow");
    levelChart->mbDown = false;
    lbProcessing->hide();
    lbCurrentFile->hide();
    showProcessingPanel(false);
    tcAnalysis->setCurrentWidget(overview);
    const int total = spMainBottom->height();
    spMainBottom->setSizes({std::max(0, total - bottomHeight), bottomHeight});
    updateLevelSeriesVisibility();
    for (QTableWidget* table : {overview->sgLegend, bandTable->sgBands, overview->sgLevelsOverall})
        table->setRowCount(0);
    updateSelectionControls();
    playback->FrameShow();
}

void TMainFrame::FrameResize()
{
    const int total = spMainBottom->height();
    const int chart = height() / 2;
    spMainBottom->setSizes({chart, std::max(0, total - chart)});
    updateViewType();
    if (pnProcessing->isVisible())
        placeProcessingPanel();
}

void TMainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TMainFrame::placeProcessingPanel()
{
    const int w = width() / 2;
    const int h = pnProcessing->height();
    pnProcessing->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void TMainFrame::showProcessingPanel(bool show)
{
    if (show) {
        placeProcessingPanel();
        pnProcessing->show();
        pnProcessing->raise();
    } else {
        pnProcessing->hide();
        pnProcessing->resize(processingPanelWidth, processingPanelHeight);
        lbCurrentFile->hide();
        lbProcessing->hide();
    }
    QCoreApplication::processEvents();
}

IProgress& TMainFrame::progress()
{
    return *progress_;
}

void TMainFrame::btCancelClick()
{
    cancel->set(true);
}

void TMainFrame::btAnalysisOptionsClick()
{
    TAnalysisOptionsForm* form = forms().AnalysisOptionsForm;
    if (!form)
        return;
    form->setValues(AnalysisOptions, eventSettings);
    if (userDialogs().execModal(*form) == QDialog::Accepted) {
        AnalysisOptions = form->analysisOptions();
        eventSettings = form->eventSettings();
        defaultAnalysisOptions = AnalysisOptions;
        defaultEventSettings = eventSettings;
        saveSettings();
    }
    drawEvents();
    updateSelectionControls();
    updateButtonsandLabels();
}

void TMainFrame::btBurgerClick()
{
    // Left edge: the button's right edge minus the widest item minus 6; top:
    // the button's bottom minus 1.
    const QPoint inWindow = btBurger->mapTo(window(), QPoint(btBurger->width(), btBurger->height()));
    const QPointF at(inWindow.x() - puBurger->sizeHint().width() - 6, inWindow.y() - 1);
    puBurger->popup(delegate->ClientToScreen(at).toPoint());
}

void TMainFrame::miAboutClick()
{
    showMessage(aboutText());
}

void TMainFrame::miPercentilesClick()
{
    showMessage(notesText());
}

void TMainFrame::miOptionsClick()
{
    TUserOptionsForm* form = forms().UserOptionsForm;
    if (!form)
        return;
    TUserOptions options;
    options.showHints = showHints;
    options.weightingsPath = fileLocations.WeightingsPath;
    options.medium = currentMedium;
    options.dayNight = dayNightDefinition;
    form->setValues(options);
    form->lbMedium->hide();
    form->cbMedium->hide();
    if (userDialogs().execModal(*form) != QDialog::Accepted)
        return;
    options = form->values();
    showHints = options.showHints;
    fileLocations.WeightingsPath = options.weightingsPath;
    currentMedium = options.medium;
    dayNightDefinition = options.dayNight;
    updateWeightingList(); // the folder may have changed
    // Everything that shows a level follows the new current weighting,
    // the level chart and the spectrogram included.
    recalculate();
    saveSettings();
    updateButtonsandLabels();
}

void TMainFrame::miToolsClick()
{
    // The converter keeps nothing between runs; its result means nothing here.
    if (TToolsForm* form = forms().ToolsForm)
        userDialogs().execModal(*form);
}

} // namespace snv
