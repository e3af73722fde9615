#include "ui/main/MainFrame.h"

#include "core/EventLog.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/main/ChartHelper.h"
#include "ui/main/Forms.h"
#include "ui/main/MyCalloutPanel.h"
#include "ui/main/NotesText.h"
#include "ui/main/ProgressBarProgress.h"
#include "ui/main/QtDateTime.h"
#include "ui/main/SonivelApplication.h"
#include "ui/main/StringGridHelper.h"
#include "ui/main/UserDialogs.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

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

QTableWidget* grid(QWidget* parent, const QStringList& headers)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    return table;
}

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

TTimeRange currentSelection;

TMainFrame::TMainFrame(QWidget* owner, IMyForm* delegateForm)
    : QWidget(owner)
{
    TLogScope scope("Create");
    if (!delegateForm)
        throw std::invalid_argument("Mainframe delegate cannot be null");
    delegate = delegateForm;

    createControls();
    connectCommands();
    setObjectName(QString()); // several frames may coexist
    projectName = "New Project";

    hydrophones = std::make_unique<THydrophones>();
    wr = std::make_unique<TWAVReader>();
    colourMaps = std::make_unique<TColourMaps>(TColourMap::defaultColourMaps());
    phoneIDtoSeriesIndex = std::make_unique<std::map<std::string, int>>();

    hint = new TMyCalloutPanel(chLev);
    hint->raise();
    weightingDesc = new TMyCalloutPanel(tvWeightings);
    weightingDesc->raise();

    tagToEdit = nullptr;
    cancel = std::make_unique<TWrappedBool>();

    TChartHelper::setStyle(*chSpectrumBands);
    TChartHelper::setLegendStyle(*chSpectrumBands);
    for (QCustomPlot* chart : {chLev, chSpectrogram}) {
        TChartHelper::setStyle(*chart);
        chart->setInteractions(chart->interactions() | QCP::iRangeDrag);
        chart->axisRect()->setRangeDrag(Qt::Horizontal);
    }
    chLev->xAxis2->setVisible(false);
    chLev->plotLayout()->setMargins(QMargins(10, 5, 3, 3));
    lbNoBandData->hide();
    pnProcessing->hide();
    pbLevel->hide();

    percentiles = TPercentiles{TPercentile::L10, TPercentile::L90};
    fillParameterList();

    AnalysisOptions = defaultAnalysisOptions;
    eventSettings = defaultEventSettings;
    lastAudioCallbackTime = nowMillis();

    updateWeightingList();
    fitLegendWidth();

    weightingsListWidth = 140;
    pnWeightings->hide();
    tagsListWidth = 140;

    updateLevelChartMargins();
    viewType = TViewType::kLevels;
    updateViewType();

    spectrogramParams.clear();
    chSpectrogram->hide();
    Splitter3->handle(1)->hide();

    // Never shown in this program.
    lbMedium->hide();
    miTools->setVisible(false);
    tcAnalysis->setTabVisible(tcAnalysis->indexOf(tiSetTimePeriod), false);
}

TMainFrame::~TMainFrame()
{
    // The engine objects go before the controls, in this order.
    cancel.reset();
    hydrophones.reset();
    wr.reset();
    phoneIDtoSeriesIndex.reset();
    colourMaps.reset();
    weighting = nullptr;
    weightingList.reset();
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
    auto* side = new QVBoxLayout(lyTagsWeightings);
    side->setContentsMargins(0, 0, 0, 0);
    pnWeightings = new QWidget(lyTagsWeightings);
    auto* weightings = new QVBoxLayout(pnWeightings);
    weightings->setContentsMargins(0, 0, 0, 0);
    tvWeightings = new QTreeWidget(pnWeightings);
    tvWeightings->setHeaderHidden(true);
    weightings->addWidget(tvWeightings);
    side->addWidget(pnWeightings);
    lyTagsWeightings->hide();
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
    chLev = new QCustomPlot(Splitter3);
    chLev->xAxis->setLabel(QStringLiteral("Time (secs)"));
    chLev->yAxis->setLabel(QStringLiteral("SPL (dB)"));
    chSpectrogram = new QCustomPlot(Splitter3);
    for (QCustomPlot* chart : {chLev, chSpectrogram})
        chart->setMinimumHeight(60);
    Splitter3->addWidget(chLev);
    Splitter3->addWidget(chSpectrogram);
    column->addWidget(Splitter3, 1);

    lbNoCharts = new QLabel(QStringLiteral("Process recordings or open level files to show their levels."),
                            pnMainChart);
    lbNoCharts->setAlignment(Qt::AlignCenter);
    lbNoCharts->setObjectName(QStringLiteral("lbNoCharts"));
    column->addWidget(lbNoCharts, 1);

    lyChartButtons = new QWidget(pnMainChart);
    lyChartButtons->setObjectName(QStringLiteral("lyChartButtons"));
    auto* buttons = new QHBoxLayout(lyChartButtons);
    buttons->setContentsMargins(55, 0, 2, 0);
    btShowLevels = new QPushButton(QStringLiteral("Time Trace"), lyChartButtons);
    btShowSpectrogram = new QPushButton(QStringLiteral("Spectrogram"), lyChartButtons);
    for (QPushButton* toggle : {btShowLevels, btShowSpectrogram}) {
        toggle->setCheckable(true); // stays pressed
        buttons->addWidget(toggle);
    }
    // The band spectrogram is not drawn yet: its toggle stays out of sight.
    btShowSpectrogram->hide();
    pbLevel = new QProgressBar(lyChartButtons);
    pbLevel->setOrientation(Qt::Vertical);
    pbLevel->setTextVisible(false);
    buttons->addStretch(1);
    buttons->addWidget(pbLevel);
    column->addWidget(lyChartButtons);
}

void TMainFrame::createTabs(QWidget* parent)
{
    lyBottom = new QWidget(parent);
    auto* bottom = new QVBoxLayout(lyBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    tcAnalysis = new QTabWidget(lyBottom);
    bottom->addWidget(tcAnalysis);

    tiSelectionOverview = new QWidget(tcAnalysis);
    auto* overview = new QHBoxLayout(tiSelectionOverview);
    sgLegend = grid(tiSelectionOverview, {QStringLiteral("RMS"), QStringLiteral("Peak"), QStringLiteral("Spectrogram"),
                                          QStringLiteral("Name"), QStringLiteral("Sample Size"),
                                          QStringLiteral("Calibration"), QStringLiteral("Info"), QString()});
    sgLegend->setItemDelegate(new TGridCellDelegate(
        [this](int row, int column) { return legendCellLook(row, column); }, sgLegend));
    sgLegend->setShowGrid(false);
    sgLegend->horizontalHeader()->setHighlightSections(false);
    sgLegend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgLevelsOverall = grid(tiSelectionOverview, {QStringLiteral("Tag"), QStringLiteral("Start Time"),
                                                 QStringLiteral("End Time"), QStringLiteral("Duration (secs)")});
    int column = 0;
    for (int width : {30, 30, 65, 80, 65, 90, 30, 85})
        sgLegend->setColumnWidth(column++, width);
    // Columns as wide as their headers where the font needs it.
    for (int flag : {0, 1, 2, 4, 6})
        TStringGridHelper::sizeColumnToHeader(*sgLegend, flag, sgLegend->columnWidth(flag));
    sgLevelsOverall->setColumnWidth(0, 30);
    sgLevelsOverall->setColumnWidth(3, 88);
    overview->addWidget(sgLegend, 0, Qt::AlignLeft);
    overview->addWidget(sgLevelsOverall, 1);
    tcAnalysis->addTab(tiSelectionOverview, QStringLiteral("Selection Overview"));

    tiChart = new QWidget(tcAnalysis);
    auto* chart = new QHBoxLayout(tiChart);
    auto* chartArea = new QGridLayout;
    chSpectrumBands = new QCustomPlot(tiChart);
    chSpectrumBands->xAxis->setLabel(QStringLiteral("Frequency (Hz)"));
    chSpectrumBands->yAxis->setLabel(QStringLiteral("Sound Pressure Level (dB)"));
    lbNoBandData = new QLabel(QStringLiteral("No band data to show"), tiChart);
    lbNoBandData->setAlignment(Qt::AlignCenter);
    chartArea->addWidget(chSpectrumBands, 0, 0);
    chartArea->addWidget(lbNoBandData, 0, 0);
    ltParameters = new QListWidget(tiChart);
    ltParameters->setMaximumWidth(120);
    chart->addLayout(chartArea, 1);
    chart->addWidget(ltParameters);
    tcAnalysis->addTab(tiChart, QStringLiteral("Chart"));

    tiTable = new QWidget(tcAnalysis);
    auto* table = new QVBoxLayout(tiTable);
    sgBands = grid(tiTable, {});
    table->addWidget(sgBands);
    tcAnalysis->addTab(tiTable, QStringLiteral("Table"));

    tiSetTimePeriod = new QWidget(tcAnalysis);
    auto* periods = new QHBoxLayout(tiSetTimePeriod);
    sgSetTimePeriod = grid(tiSetTimePeriod, {QStringLiteral("Source"), QStringLiteral("Start Time"),
                                             QStringLiteral("End Time"), QStringLiteral("Duration (secs)")});
    periods->addWidget(sgSetTimePeriod, 1);
    pnSetTimePeriod = new QWidget(tiSetTimePeriod);
    auto* edits = new QFormLayout(pnSetTimePeriod);
    deStartDate = new QDateEdit(pnSetTimePeriod);
    teStartTime = new QTimeEdit(pnSetTimePeriod);
    deEndDate = new QDateEdit(pnSetTimePeriod);
    teEndTime = new QTimeEdit(pnSetTimePeriod);
    edits->addRow(QStringLiteral("Start Date"), deStartDate);
    edits->addRow(QStringLiteral("Start Time"), teStartTime);
    edits->addRow(QStringLiteral("End Date"), deEndDate);
    edits->addRow(QStringLiteral("End Time"), teEndTime);
    periods->addWidget(pnSetTimePeriod);
    tcAnalysis->addTab(tiSetTimePeriod, QStringLiteral("Time Periods"));
}

void TMainFrame::connectCommands()
{
    connect(btCancel, &QPushButton::clicked, this, command(this, &TMainFrame::btCancelClick));
    connect(btAnalysisOptions, &QPushButton::clicked, this, command(this, &TMainFrame::btAnalysisOptionsClick));
    connect(btOpenMultipleWAV, &QPushButton::clicked, this, command(this, &TMainFrame::btOpenMultipleWAVClick));
    connect(btCalibrate, &QPushButton::clicked, this, command(this, &TMainFrame::btCalibrateClick));
    connect(btOpenMultipleLEV, &QPushButton::clicked, this, command(this, &TMainFrame::btOpenMultipleLEVClick));
    connect(btClear, &QPushButton::clicked, this, command(this, &TMainFrame::btClearClick));
    connect(btShowLevels, &QPushButton::clicked, this, command(this, &TMainFrame::btShowLevelsMouseUp));
    connect(btShowSpectrogram, &QPushButton::clicked, this, command(this, &TMainFrame::btShowSpectrogramMouseUp));
    connect(chLev, &QCustomPlot::beforeReplot, this, [this] { chLevBeforeDrawAxes(); });
    connect(sgLegend, &QTableWidget::cellPressed, this,
            [this](int row, int column) { guarded([&] { sgLegendMouseDown(row, column); }); });
    connect(btBurger, &QPushButton::clicked, this, command(this, &TMainFrame::btBurgerClick));
    connect(miAbout, &QAction::triggered, this, command(this, &TMainFrame::miAboutClick));
    connect(miPercentiles, &QAction::triggered, this, command(this, &TMainFrame::miPercentilesClick));
    connect(miOptions, &QAction::triggered, this, command(this, &TMainFrame::miOptionsClick));
}

void TMainFrame::fillParameterList()
{
    ltParameters->clear();
    for (TPercentile p : allPercentiles) {
        auto* item = new QListWidgetItem(qstr(percentileName(p, currentMedium)), ltParameters);
        item->setData(Qt::UserRole, ord(p));
    }
    new QListWidgetItem(QStringLiteral("SEL"), ltParameters);
    ltParameters->setCurrentRow(0);
}

void TMainFrame::FrameShow()
{
    TLogScope scope("FrameShow");
    mbDown = false;
    lbProcessing->hide();
    lbCurrentFile->hide();
    showProcessingPanel(false);
    tcAnalysis->setCurrentWidget(tiSelectionOverview);
    const int total = spMainBottom->height();
    spMainBottom->setSizes({std::max(0, total - bottomHeight), bottomHeight});
    updateLevelSeriesVisibility();
    for (QTableWidget* table : {sgLegend, sgBands, sgLevelsOverall})
        table->setRowCount(0);
    updateSelectionControls();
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
    if (userDialogs().execModal(*form) != QDialog::Accepted)
        return;
    AnalysisOptions = form->analysisOptions();
    eventSettings = form->eventSettings();
    defaultAnalysisOptions = AnalysisOptions;
    defaultEventSettings = eventSettings;
    saveSettings();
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
    recalculate();
    saveSettings();
}

} // namespace snv
