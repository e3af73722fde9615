#include "ui/main/ChartButtons.h"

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

TChartButtons::TChartButtons(QWidget* parent) : QWidget(parent)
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
    for (QPushButton* analysis : {btFFT, btBandsTimeView, btEnergyVsTime})
        lyAnalysisButtons->addWidget(analysis);
    setSelectionExists(false);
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
}

void TChartButtons::setSideMargins(int left, int right)
{
    QMargins margins = layout()->contentsMargins();
    margins.setLeft(left);
    margins.setRight(right);
    layout()->setContentsMargins(margins);
}

void TChartButtons::setSelectionExists(bool exists)
{
    for (QPushButton* analysis : {btFFT, btBandsTimeView, btEnergyVsTime})
        analysis->setEnabled(exists);
}

} // namespace snv
