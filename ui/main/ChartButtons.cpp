#include "ui/main/ChartButtons.h"

#include "ui/kit/SonivelApplication.h"
#include "ui/main/ChartZoom.h"
#include "ui/main/ObjectNames.h"
#include "ui/project/AnalysisLaunches.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace snv {

namespace {

QPushButton* button(const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    return b;
}

} // namespace

TChartButtons::TChartButtons(TProjectState& state, TAnalysisLaunches& launches, QWidget* parent)
    : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("lyChartButtons"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(55, 0, 2, 0);

    lyChartZoom = new QWidget(this);
    lyChartZoom->setObjectName(QStringLiteral("lyChartZoom"));
    auto* zoom = new QHBoxLayout(lyChartZoom);
    zoom->setContentsMargins(0, 0, 0, 0);
    zoom->setSpacing(2);
    btZoomIn = button(QStringLiteral("+"), QStringLiteral("Zoom in"), lyChartZoom);
    btZoomOut = button(QStringLiteral("-"), QStringLiteral("Zoom out"), lyChartZoom);
    btResetZoom = button(QStringLiteral("↻"), QStringLiteral("Show the whole project"), lyChartZoom);
    btSelectionZoom = button(QStringLiteral("↔"), QStringLiteral("Zoom to the selection"), lyChartZoom);
    for (QPushButton* b : {btZoomIn, btZoomOut, btResetZoom, btSelectionZoom}) {
        b->setFixedWidth(30);
        zoom->addWidget(b);
    }
    row->addWidget(lyChartZoom);
    row->addSpacing(12);

    btShowLevels = new QPushButton(QStringLiteral("Time Trace"), this);
    btShowSpectrogram = new QPushButton(QStringLiteral("Spectrogram"), this);
    for (QPushButton* toggle : {btShowLevels, btShowSpectrogram}) {
        toggle->setCheckable(true);
        row->addWidget(toggle);
    }
    lyAnalysisButtons = new QHBoxLayout;
    row->addLayout(lyAnalysisButtons);
    btFFT = button(QStringLiteral("FFT"), QStringLiteral("Fast Fourier Transform analysis"), this);
    btBandsTimeView = button(QStringLiteral("Bands"), QStringLiteral("Third-octave band analysis"), this);
    btEnergyVsTime = button(QStringLiteral("Exposure"), QStringLiteral("Exposure analysis"), this);
    for (QPushButton* analysis : {btFFT, btBandsTimeView, btEnergyVsTime}) {
        lyAnalysisButtons->addWidget(analysis);
        analysis->setEnabled(false);
    }
    btClearTimeSelection = new QPushButton(QStringLiteral("Clear"), this);
    btClearTimeSelection->hide();
    row->addWidget(btClearTimeSelection);
    row->addStretch(1);
    lyAudio = new QHBoxLayout;
    row->addLayout(lyAudio);
    pbLevel = new QProgressBar(this);
    pbLevel->setOrientation(Qt::Vertical);
    pbLevel->setTextVisible(false);
    pbLevel->hide();
    row->addWidget(pbLevel);
    lyChartZoom->hide();
    nameObjects({{btZoomIn, "btZoomIn"},
                 {btZoomOut, "btZoomOut"},
                 {btResetZoom, "btResetZoom"},
                 {btSelectionZoom, "btSelectionZoom"},
                 {btShowLevels, "btShowLevels"},
                 {btShowSpectrogram, "btShowSpectrogram"},
                 {lyAnalysisButtons, "lyAnalysisButtons"},
                 {btFFT, "btFFT"},
                 {btBandsTimeView, "btBandsTimeView"},
                 {btEnergyVsTime, "btEnergyVsTime"},
                 {btClearTimeSelection, "btClearTimeSelection"},
                 {lyAudio, "lyAudio"},
                 {pbLevel, "pbLevel"}});

    const auto run = [this](void (TChartButtons::*handler)()) {
        return [this, handler] { guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(btZoomIn, &QPushButton::clicked, this, run(&TChartButtons::btZoomInClick));
    connect(btZoomOut, &QPushButton::clicked, this, run(&TChartButtons::btZoomOutClick));
    connect(btResetZoom, &QPushButton::clicked, this, run(&TChartButtons::btResetZoomClick));
    connect(btSelectionZoom, &QPushButton::clicked, this, run(&TChartButtons::btSelectionZoomClick));
    connect(btClearTimeSelection, &QPushButton::clicked, this, run(&TChartButtons::btClearTimeSelectionClick));
    connect(btShowLevels, &QPushButton::toggled, this, [this](bool on) { state_.setLevelsShown(on); });
    connect(btShowSpectrogram, &QPushButton::toggled, this, [this](bool on) { state_.setSpectrogramShown(on); });
    connect(btFFT, &QPushButton::clicked, this, [&launches] { guarded([&] { launches.fft(); }); });
    connect(btBandsTimeView, &QPushButton::clicked, this, [&launches] { guarded([&] { launches.bands(); }); });
    connect(btEnergyVsTime, &QPushButton::clicked, this, [&launches] { guarded([&] { launches.exposure(); }); });
    connect(&state_, &TProjectState::changed, this, [this](TStateChanges what) { onStateChanged(what); });
}

void TChartButtons::onStateChanged(TStateChanges what)
{
    if (what & TStateChange::SelectionMade) {
        const bool exists = state_.selection().exists();
        for (QPushButton* analysis : {btFFT, btBandsTimeView, btEnergyVsTime})
            analysis->setEnabled(exists);
    }
    if (what & TStateChange::Recorders)
        lyChartZoom->setVisible(!state_.hydrophones().empty());
    if (what & TStateChange::ViewToggles) {
        btShowLevels->setChecked(state_.levelsShown());
        btShowSpectrogram->setChecked(state_.spectrogramShown());
    }
    // A toggle with nothing to show takes no clicks.
    if (what & TStateChange::RecorderLooks) {
        btShowLevels->setEnabled(state_.hydrophones().anyVisibleSeries());
        btShowSpectrogram->setEnabled(state_.hydrophones().activeSpectrogram() != nullptr);
    }
}

void TChartButtons::btZoomInClick()
{
    if (state_.hydrophones().anyCalibrated())
        state_.setDisplayTimeRange(zoomInRange(state_.displayTimeRange(), state_.selection()));
}

void TChartButtons::btZoomOutClick()
{
    if (state_.hydrophones().anyCalibrated())
        state_.setDisplayTimeRange(zoomOutRange(state_.displayTimeRange(), state_.selection()));
}

void TChartButtons::btResetZoomClick()
{
    const THydrophones& phones = state_.hydrophones();
    if (phones.anyCalibrated())
        state_.setDisplayTimeRange(TTimeRange(phones.startTime(), phones.endTime()));
}

void TChartButtons::btSelectionZoomClick()
{
    if (state_.hydrophones().anyCalibrated() && state_.selection().exists())
        state_.setDisplayTimeRange(state_.selection());
}

void TChartButtons::btClearTimeSelectionClick()
{
    state_.clearSelection();
}

void TChartButtons::addAudioControls(QWidget& controls) { lyAudio->addWidget(&controls); }

void TChartButtons::setSideMargins(int left, int right)
{
    QMargins margins = layout()->contentsMargins();
    margins.setLeft(left);
    margins.setRight(right);
    layout()->setContentsMargins(margins);
}

} // namespace snv
