// The Signal tab of the calibration dialog: loading the reference recording,
// its chart of 10 ms levels and the calibration window dragged on it.

#include "ui/dialogs/CalibrationForm.h"

#include "core/MessageBox.h"
#include "recordings/LevFileOptions.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/FailureReports.h"
#include "ui/kit/ProgressBarProgress.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/kit/UserDialogs.h"

#include <qcustomplot.h>

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace snv {

namespace {

// Each level covers 10 ms; plotSamples also uses this to turn a level's index into seconds.
constexpr double referencePeriod = 0.01; // s
// Both filters are off; these orders are passed with the options as they are.
constexpr int filterOrder = 6;
constexpr int minimumLinesInBand = 9;
// dB: a steady tone is drawn as the flat line it is, not as magnified noise.
constexpr double minimumLevelSpan = 10;

// The reference level series: short periods, no pre-filter, no spectra.
TLevFileOptions referenceOptions(const TFormatSettings& format)
{
    // Only the user's format is taken from outside; every other option is fixed for the reference.
    TLevFileOptions options;
    options.format = format;
    options.dt = referencePeriod;
    options.highF = filterOff;
    options.lowF = filterOff;
    options.HPfilterOrder = filterOrder;
    options.LPfilterOrder = filterOrder;
    options.calcSpectra = false;
    options.minNumFreqsInBand = minimumLinesInBand;
    return options;
}

QDoubleSpinBox* signalNumberBox(QWidget* parent, double minimum, double maximum, double value, int decimals)
{
    // Pixels; narrower than the 120-pixel boxes of the short-form tabs.
    constexpr int width = 90;
    return calibrationNumberBox(parent, minimum, maximum, value, decimals, width);
}

QLabel* italicLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

TFileDialogSpec referenceOpenSpec()
{
    TFileDialogSpec spec;
    spec.title = "Load Reference Signal";
    spec.filter = "WAV files|*.wav|All files|*.*";
    spec.defaultExt = "wav";
    return spec;
}

// Clears the flag however the computation ends.
class TComputingGuard {
public:
    // Sets the flag on construction and clears it on destruction, so an exception thrown by the
    // load still clears computing_. Copying is deleted so the clearing runs once.
    explicit TComputingGuard(std::function<void(bool)> set) : set_(std::move(set)) { set_(true); }
    ~TComputingGuard() { set_(false); }
    TComputingGuard(const TComputingGuard&) = delete;
    TComputingGuard& operator=(const TComputingGuard&) = delete;

private:
    std::function<void(bool)> set_;
};

} // namespace

QWidget* TCalibrationForm::makeSignalTab()
{
    auto* page = new QWidget(tcTabs);
    tcTabs->addTab(page, QStringLiteral("Signal"));

    // This text is replaced by refreshLoadClearState at each showing.
    btLoadFile = new QPushButton(QStringLiteral("Load signal"), page);
    lbCalibration = italicLabel(QStringLiteral("Click on chart to select calibration window"), page);

    chSamples = new QCustomPlot(page);
    chSamples->setMinimumHeight(220);
    TChartHelper::setStyle(*chSamples);
    chSamples->xAxis->setLabel(QStringLiteral("Time (s)"));
    chSamples->yAxis->setLabel(QStringLiteral("Uncalibrated level (dB)"));
    srSamples = chSamples->addGraph();
    TFastLineSeriesHelper::setStyle(*srSamples);
    // x in seconds, y as a fraction of the axis rectangle, so the shade always spans the chart's
    // full height whatever the level range.
    selectionShade = new QCPItemRect(chSamples);
    selectionShade->topLeft->setTypeX(QCPItemPosition::ptPlotCoords);
    selectionShade->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    selectionShade->bottomRight->setTypeX(QCPItemPosition::ptPlotCoords);
    selectionShade->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    selectionShade->setPen(Qt::NoPen);
    selectionShade->setBrush(QColor(0, 0, 0, 77)); // black at 30 %
    selectionShade->setSelectable(false);
    selectionShade->setVisible(false);

    // A child of the chart, overlaid on it; setComputing centres it each time a load starts.
    lyCalculating = new QFrame(chSamples);
    lyCalculating->setFrameShape(QFrame::StyledPanel);
    lyCalculating->setAutoFillBackground(true);
    lbCalculating = new QLabel(QStringLiteral("Calculating..."), lyCalculating);
    lbCalculating->setAlignment(Qt::AlignCenter);
    pbCalculating = new QProgressBar(lyCalculating);
    pbCalculating->setTextVisible(false);
    auto* calculating = new QVBoxLayout(lyCalculating);
    calculating->addWidget(lbCalculating);
    calculating->addWidget(pbCalculating);
    lyCalculating->resize(240, 70);
    lyCalculating->hide();

    lyInputs = new QWidget(page);
    lbLevel = new QLabel(QStringLiteral("Input sound level (dB)"), lyInputs);
    // 0 to 1000 dB with one decimal, 94 dB by default.
    nbLevel = signalNumberBox(lyInputs, 0, 1000, 94, 1);
    btCreateCALFile = createCalFileButton(lyInputs);
    lbCalibrationFreq = new QLabel(QStringLiteral("Calibration Frequency (Hz)"), lyInputs);
    // Hidden by FormShow.
    nbCalibrationFreq = signalNumberBox(lyInputs, 0, 100000, 0, 2);
    auto* inputs = new QHBoxLayout(lyInputs);
    inputs->setContentsMargins(0, 0, 0, 0);
    inputs->addWidget(lbLevel);
    inputs->addWidget(nbLevel);
    inputs->addWidget(lbCalibrationFreq);
    inputs->addWidget(nbCalibrationFreq);
    inputs->addWidget(btCreateCALFile);
    inputs->addStretch(1);

    lbInfo = italicLabel(QString(), page);
    lbInfo->setAlignment(Qt::AlignCenter);
    lbInfo->setWordWrap(true);
    lbInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(btLoadFile);
    top->addWidget(lbCalibration);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(chSamples, 1);
    layout->addWidget(lyInputs);
    layout->addWidget(lbInfo);

    connect(btLoadFile, &QPushButton::clicked, this, [this] { guarded([this] { btLoadFileClick(); }); });
    connect(btCreateCALFile, &QPushButton::clicked, this, [this] { guarded([this] { btCreateCALFileClick(); }); });
    // The handlers receive the x position in pixels and convert it with xPixelToValue; the lambda
    // captures the event by reference and runs at once.
    connect(chSamples, &QCustomPlot::mousePress, this,
            [this](QMouseEvent* event) { guarded([&] { chSamplesMouseDown(event->position().x()); }); });
    connect(chSamples, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { guarded([&] { chSamplesMouseMove(event->position().x()); }); });
    connect(chSamples, &QCustomPlot::mouseRelease, this,
            [this](QMouseEvent* event) { guarded([&] { chSamplesMouseUp(event->position().x()); }); });
    return page;
}

void TCalibrationForm::btLoadFileClick()
{
    // Ignored while a reference is being computed.
    if (computing_)
        return;
    if (toggleLoadClear) {
        // Cancelled or failed: the dialog stays (or closes) without a reference.
        if (!loadReference())
            return;
    } else {
        // Clearing only empties the chart and hides the shade; levFile and the selection stay.
        clearPlot();
    }
    // The state flips only after a successful load or a clear.
    toggleLoadClear = !toggleLoadClear;
    refreshLoadClearState();
}

bool TCalibrationForm::loadReference()
{
    // Cancelling the file choice rejects the whole dialog.
    const std::optional<std::string> fileName = dialogs_.openFileName(referenceOpenSpec());
    if (!fileName) {
        reject();
        return false;
    }
    // The old reference and selection are dropped before the load, so a failed load leaves none.
    timeSelection.clear();
    levFile.reset();
    clearPlot();
    {
        TComputingGuard guard([this](bool on) { setComputing(on); });
        // The load's progress is shown on pbCalculating.
        TProgressBarProgress progress(pbCalculating, nullptr);
        TFailureReports failures(messages_);
        try {
            levFile = TLevFile::createFromWavFilename(*fileName, nullptr, wr, referenceOptions(format_), cancel,
                                                      &progress, failures);
        } catch (const std::exception&) {
            // The reader is cleared whether the load returns or throws.
            wr.clear();
            throw;
        }
        wr.clear();
    }
    // A null result means the load did not produce a series; the state stays at no reference.
    if (!levFile)
        return false;
    plotSamples();
    return true;
}

void TCalibrationForm::setComputing(bool computing)
{
    computing_ = computing;
    // Loading again, switching tabs and OK are blocked while computing; the Cancel button is
    // already hidden by FormShow.
    btLoadFile->setEnabled(!computing);
    tcTabs->tabBar()->setEnabled(!computing);
    btOk->setEnabled(!computing);
    if (computing) {
        pbCalculating->setValue(0);
        // Centred in the chart: in a 600 by 300 chart the 240 by 70 frame goes to (180, 115).
        lyCalculating->move((chSamples->width() - lyCalculating->width()) / 2,
                            (chSamples->height() - lyCalculating->height()) / 2);
        lyCalculating->raise();
        lyCalculating->show();
    } else {
        lyCalculating->hide();
    }
}

void TCalibrationForm::plotSamples()
{
    TFastLineSeriesHelper::setAltStyle(*srSamples);
    QPen pen = srSamples->pen();
    pen.setWidthF(1);
    srSamples->setPen(pen);
    if (levFile) {
        // NaN levels are skipped and leave gaps; level 250 is plotted at 2.5 s.
        for (int i = 0; i < levFile->dataLength(); ++i) {
            const double leq = levFile->data[static_cast<std::size_t>(i)].Leq;
            if (!std::isnan(leq))
                srSamples->addData(i * referencePeriod, leq);
        }
    }
    // The axes are rescaled only when something was plotted; the level axis then gets steps over
    // at least 10 dB when steppedAxisRange returns any.
    if (!srSamples->data()->isEmpty()) {
        chSamples->rescaleAxes();
        const QCPRange levels = chSamples->yAxis->range();
        if (const auto steps = steppedAxisRange(levels.lower, levels.upper, minimumLevelSpan))
            applyAxisSteps(*chSamples->yAxis, *steps);
    }
    // A kept selection is shaded again over the new series.
    showSelection();
}

void TCalibrationForm::clearPlot()
{
    srSamples->data()->clear();
    selectionShade->setVisible(false);
    chSamples->replot();
}

// The calibration window shaded over the chart, as dragged.
void TCalibrationForm::showSelection()
{
    // The shade is drawn only when a selection exists and something is plotted.
    const bool shown = timeSelection.exists() && !srSamples->data()->isEmpty();
    selectionShade->setVisible(shown);
    if (shown) {
        selectionShade->topLeft->setCoords(timeSelection.startTime, 0);
        selectionShade->bottomRight->setCoords(timeSelection.endTime, 1);
    }
    chSamples->replot();
}

void TCalibrationForm::chSamplesMouseDown(double x)
{
    // Only the start is set here; the end follows the moves and the release.
    timeSelection.startTime = TChartHelper::xPixelToValue(*chSamples, x);
    mbDown = true;
    lbInfo->clear();
}

void TCalibrationForm::chSamplesMouseMove(double x)
{
    // Moves without a press on the chart are ignored.
    if (!mbDown)
        return;
    timeSelection.endTime = TChartHelper::xPixelToValue(*chSamples, x);
    showSelection();
}

void TCalibrationForm::chSamplesMouseUp(double x)
{
    if (!mbDown)
        return;
    timeSelection.endTime = TChartHelper::xPixelToValue(*chSamples, x);
    showSelection();
    // Ends the drag; later moves no longer change the selection.
    mbDown = false;
}

} // namespace snv
