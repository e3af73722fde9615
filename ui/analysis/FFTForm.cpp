/*
 * Computes FFT statistics of a selection on a background job and draws, for the recorder chosen in
 * a combo box, spectrum percentile curves over a sample density picture with its colour bar.
 * recalculate starts the job from the traces and the chosen length, overlap and window, under a
 * cancellable counting overlay with the output buttons disabled. calculationFinished keeps the
 * results in held_, passes them to the spectrogram form and draws them, keeping the drawn map in
 * shown_. A calculation ending without results sets canRecalculate_, which shows a warning and
 * makes the spectrogram ask first. Export and spectrogram read held_ and shown_.
 */
#include "ui/analysis/FFTForm.h"

#include "analysis/SpectralDensityExport.h"
#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/MessageBox.h"
#include "core/Percentile.h"
#include "ui/analysis/AnalysisControls.h"
#include "ui/analysis/BackgroundJob.h"
#include "ui/analysis/CalculatingOverlay.h"
#include "ui/analysis/FFTDensityPicture.h"
#include "ui/analysis/SpectrogramForm.h"
#include "ui/analysis/WidgetImageFile.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <memory>
#include <span>

namespace snv {

namespace {

// chosenSettings parses the chosen text with toInt, so each entry must be a plain number.
const QStringList lengthItems{"512", "1024", "2048", "4096", "8192", "16384"};
// chosenSettings drops the last character, the percent sign, before parsing.
const QStringList overlapItems{"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%"};
// chosenSettings casts the index to TWindowType, so this order is the one that cast relies on.
const QStringList windowItems{"Blackman-Harris", "Hamming", "Hanning", "Triangular", "Gaussian", "Rectangular"};

Qt::PenStyle percentilePenStyle(TPenStyle style)
{
    switch (style) {
    case TPenStyle::Dash: return Qt::DashLine;
    case TPenStyle::Dot: return Qt::DotLine;
    case TPenStyle::DashDot: return Qt::DashDotLine;
    case TPenStyle::Solid: break;
    }
    return Qt::SolidLine;
}

// Index i selects the colour and pen style of percentile i; the legend box and graph of the same
// index use the same pen, so they match.
QPen seriesPen(std::size_t i)
{
    QPen pen(QColor::fromRgba(percentileColours[i].second), 2);
    pen.setStyle(percentilePenStyle(percentilePenStyles[i].second));
    return pen;
}

// A short sample of the series' line for its legend check box.
QIcon lineIcon(const QPen& pen)
{
    QPixmap pixmap(28, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(pen);
    painter.drawLine(1, 6, 27, 6);
    return QIcon(pixmap);
}

// x / 27.0 runs from share 0 in the first column to 1 in the last, and every column is drawn,
// covering the whole pixmap.
QIcon gradientIcon(const TColourMap& colours)
{
    QPixmap pixmap(28, 12);
    QPainter painter(&pixmap);
    for (int x = 0; x < 28; ++x) {
        painter.setPen(densityDisplayColour(colours, x / 27.0));
        painter.drawLine(x, 0, x, 11);
    }
    return QIcon(pixmap);
}

std::string psdAxisTitle(TMedium medium)
{
    return medium == TMedium::Air ? "Power Spectral Density (dB re 20 µPa²/Hz)"
                                  : "Power Spectral Density (dB re 1 µPa²/Hz)";
}

// setCurrentText selects only a text that is among the items.
QComboBox* combo(const QStringList& items, const QString& selected, QWidget* parent)
{
    auto* box = fixedWidthCombo(parent);
    box->addItems(items);
    box->setCurrentText(selected);
    return box;
}

} // namespace

TFFTForm::TFFTForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs)
    : TAnalysisWindow(owner, messages, dialogs), colourMaps_(TColourMap::defaultColourMaps())
{
    setWindowTitle("FFT");
    resize(938, 630);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    lyScreenshot = new QWidget(this);
    lyScreenshot->setObjectName("lyScreenshot");
    auto* screenshotLayout = new QVBoxLayout(lyScreenshot);
    screenshotLayout->setContentsMargins(0, 0, 0, 0);
    screenshotLayout->addWidget(makeTopPanel());
    screenshotLayout->addWidget(makeChartPanel(), 1);
    layout->addWidget(lyScreenshot, 1);
    layout->addWidget(makeBottomRow());
    makeOverlay();
    connectControls();
    // Brings the legend panel in line with the Show Legend box, which starts checked.
    showLegendChanged();
}

QWidget* TFFTForm::makeTopPanel()
{
    auto* panel = new QWidget(this);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    const TSourceControls source = addSourceControls(*top, panel);
    cbHydrophones = source.hydrophones;
    lbWeighting = source.weighting;
    top->addStretch(1);
    btRecalculate = new QPushButton("Recalculate", panel);
    btRecalculate->setObjectName("btRecalculate");
    btRecalculate->hide();
    top->addWidget(btRecalculate);
    rows->addLayout(top);

    auto* windowing = new QHBoxLayout;
    cbColorMap = fixedWidthCombo(panel);
    cbColorMap->setMinimumContentsLength(12);
    cbLength = combo(lengthItems, "4096", panel);
    cbWinOverlap = combo(overlapItems, "50%", panel);
    cbWindow = combo(windowItems, windowItems.front(), panel);
    cbColorMap->setObjectName("cbColorMap");
    cbLength->setObjectName("cbLength");
    cbWinOverlap->setObjectName("cbWinOverlap");
    cbWindow->setObjectName("cbWindow");
    const std::pair<const char*, QComboBox*> pairs[] = {
        {"Color Map", cbColorMap}, {"Window Length", cbLength}, {"Window Overlap", cbWinOverlap},
        {"Window Type", cbWindow}};
    for (const auto& [text, box] : pairs) {
        windowing->addWidget(fixedWidthLabel(text, panel));
        windowing->addWidget(box);
        windowing->addSpacing(10);
    }
    windowing->addStretch(1);
    rows->addLayout(windowing);
    return panel;
}

QWidget* TFFTForm::makeChartPanel()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    chSpectrum = new QCustomPlot(panel);
    chSpectrum->setObjectName("chSpectrum");
    chSpectrum->setLocale(QLocale());
    TChartHelper::setStyle(*chSpectrum);
    chSpectrum->xAxis->setLabel("Frequency (Hz)");
    chSpectrum->yAxis->setLabel(QString::fromStdString(psdAxisTitle(input_.medium)));
    colourBar = new QCPColorScale(chSpectrum);
    colourBar->setObjectName("colourBar");
    chSpectrum->plotLayout()->addElement(0, 1, colourBar);
    colourBar->setType(QCPAxis::atRight);
    colourBar->setBarWidth(10);
    colourBar->axis()->setLabel("Sample Density (1/(Hz·dB))");
    colourBar->axis()->setNumberFormat("gb");
    colourBar->axis()->setNumberPrecision(2);
    colourBar->setRangeDrag(false);
    colourBar->setRangeZoom(false);
    auto* marginGroup = new QCPMarginGroup(chSpectrum);
    chSpectrum->axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, marginGroup);
    colourBar->setMarginGroup(QCP::msTop | QCP::msBottom, marginGroup);
    colourBar->setVisible(false);
    // Lets eventFilter hide the series info label when the mouse leaves the chart.
    chSpectrum->installEventFilter(this);
    row->addWidget(chSpectrum, 1);
    makeLegend();
    row->addWidget(pnLegend);
    return panel;
}

void TFFTForm::makeLegend()
{
    pnLegend = new QWidget(this);
    pnLegend->setObjectName("pnLegend");
    auto* column = new QVBoxLayout(pnLegend);
    column->setContentsMargins(4, 10, 4, 4);
    // One box per percentile, in the order of spectrumPercentiles, then the density box last;
    // connectControls, densityActive and drawDensity rely on that last position.
    for (std::size_t i = 0; i < std::size(spectrumPercentiles); ++i) {
        auto* box = new QCheckBox(pnLegend);
        box->setChecked(true);
        box->setIcon(lineIcon(seriesPen(i)));
        box->setIconSize(QSize(28, 12));
        box->setObjectName(QString("cbSeries%1").arg(i));
        legendBoxes.push_back(box);
        column->addWidget(box);
    }
    auto* density = new QCheckBox("Sample Density", pnLegend);
    density->setChecked(true);
    density->setIconSize(QSize(28, 12));
    density->setObjectName("cbDensity");
    legendBoxes.push_back(density);
    column->addWidget(density);
    column->addStretch(1);
}

void TFFTForm::makeOverlay()
{
    // Cancel keeps what is shown: the cancelled calculation's outcome still
    // arrives.
    coverWithOverlay(*chSpectrum).addCancelButton([this] { job().cancel(); });

    lbInfoText = new QLabel(chSpectrum);
    lbInfoText->setObjectName("lbInfoText");
    lbInfoText->setFrameShape(QFrame::Box);
    lbInfoText->setAutoFillBackground(true);
    lbInfoText->setMargin(4);
    lbInfoText->hide();
}

QWidget* TFFTForm::makeBottomRow()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    cbLogFreq = new QCheckBox("Log frequency", panel);
    cbLogFreq->setObjectName("cbLogFreq");
    cbShowLegend = new QCheckBox("Show Legend", panel);
    cbShowLegend->setObjectName("cbShowLegend");
    lyScreenshot->setMinimumHeight(360);
    cbShowLegend->setChecked(true);
    lbWarning = new QLabel("No Warnings", panel);
    lbWarning->setObjectName("lbWarning");
    lbWarning->setStyleSheet("color: crimson; font-size: 14px;");
    lbWarning->hide();
    btLevelsToFile = new QPushButton("Export Data to File", panel);
    btLevelsToFile->setObjectName("btLevelsToFile");
    btSaveImage = new QPushButton("Save to Image File", panel);
    btSaveImage->setObjectName("btSaveImage");
    btSpectrogram = new QPushButton("Spectrogram", panel);
    btSpectrogram->setObjectName("btSpectrogram");
    row->addWidget(cbLogFreq);
    row->addWidget(cbShowLegend);
    row->addWidget(lbWarning, 1);
    row->addWidget(btLevelsToFile);
    row->addWidget(btSaveImage);
    row->addWidget(btSpectrogram);
    return panel;
}

void TFFTForm::connectControls()
{
    // allowUpdate_ is false while windowShown sets up the boxes, so those changes start no
    // calculation.
    const auto whenAllowed = [this] {
        if (allowUpdate_)
            recalculate();
    };
    connect(cbHydrophones, &QComboBox::currentIndexChanged, this, whenAllowed);
    connect(cbColorMap, &QComboBox::currentIndexChanged, this, whenAllowed);
    for (QComboBox* box : {cbLength, cbWindow, cbWinOverlap})
        connect(box, &QComboBox::currentIndexChanged, this, &TFFTForm::settingChanged);
    connect(cbLogFreq, &QCheckBox::toggled, this, [this] { recalculate(); });
    connect(cbShowLegend, &QCheckBox::toggled, this, &TFFTForm::showLegendChanged);
    connect(btRecalculate, &QPushButton::clicked, this, &TFFTForm::recalculate);
    // i + 1 stops before the last box, the density one, which recalculates instead of only
    // toggling a graph.
    for (std::size_t i = 0; i + 1 < legendBoxes.size(); ++i)
        connect(legendBoxes[i], &QCheckBox::toggled, this, &TFFTForm::seriesToggled);
    connect(legendBoxes.back(), &QCheckBox::toggled, this, [this] { recalculate(); });
    // A click on a graph shows its name next to the cursor.
    connect(chSpectrum, &QCustomPlot::plottableClick, this,
            [this](QCPAbstractPlottable* p, int, QMouseEvent* e) {
                if (auto* graph = qobject_cast<QCPGraph*>(p))
                    showSeriesInfo(graph, e->pos());
            });
    connect(btLevelsToFile, &QPushButton::clicked, this, &TFFTForm::levelsToFileClick);
    connect(btSaveImage, &QPushButton::clicked, this, &TFFTForm::saveImageClick);
    connect(btSpectrogram, &QPushButton::clicked, this, &TFFTForm::spectrogramClick);
}

// ---- input and showing ---------------------------------------------------------

void TFFTForm::inputChanged()
{
    // Refilling without the blocker would start a calculation per index change before the window
    // is shown.
    const QSignalBlocker blocker(cbHydrophones);
    cbHydrophones->clear();
    for (const std::string& id : input_.recorderIds)
        cbHydrophones->addItem(QString::fromStdString(id));
}

bool TFFTForm::canShowAndInit() const
{
    // The window is shown only when at least one recorder was analysed.
    return !input_.analysedIds.empty();
}

void TFFTForm::windowShown()
{
    // Both setCurrentIndex and fillColourMapBox can emit index changes; with the flag off they
    // start nothing and the single recalculate below does the work.
    allowUpdate_ = false;
    if (cbHydrophones->count() > 0)
        cbHydrophones->setCurrentIndex(0);
    fillColourMapBox(*cbColorMap, colourMaps_);
    allowUpdate_ = true;
    chSpectrum->yAxis->setLabel(QString::fromStdString(psdAxisTitle(input_.medium)));
    for (std::size_t i = 0; i < std::size(spectrumPercentiles); ++i)
        legendBoxes[i]->setText(QString::fromStdString(percentileName(spectrumPercentiles[i], input_.medium)));
    // The results of the earlier input are dropped here and in the spectrogram form, so neither
    // shows them against the new input.
    held_.reset();
    if (TSpectrogramForm* form = spectrogram())
        form->setResults(nullptr);
    clearDisplay();
    recalculate();
    lbWeighting->setText("Linear weighting");
}

void TFFTForm::calculationDropped()
{
    // A dropped job never reaches calculationFinished, so the buttons it disabled are enabled
    // here.
    enableOutputButtons();
}

// ---- calculation -----------------------------------------------------------------

TFFTAnalysisSettings TFFTForm::chosenSettings() const
{
    TFFTAnalysisSettings s;
    // For example "4096" gives N = 4096, "50%" gives overlapPercent 50, and a window index of -1
    // becomes 0.
    s.N = cbLength->currentText().toInt();
    s.windowType = static_cast<TWindowType>(std::max(0, cbWindow->currentIndex()));
    s.overlapPercent = cbWinOverlap->currentText().chopped(1).toInt();
    return s;
}

void TFFTForm::recalculate()
{
    // The running job is dropped first so only the newest calculation can report.
    dropCalculation();
    canRecalculate_ = false;
    overlay().showCounting("Calculating FFTs...");
    disableOutputButtons();
    job().start<TFFTCalculationResult>(
        [traces = input_.traces, settings = chosenSettings()](const TWrappedBool& cancel,
                                                              const TBackgroundJob::TProgress& progress) {
            return fftWindowCalculation(traces, settings, cancel, progress);
        },
        [this](TFFTCalculationResult& result) { calculationFinished(result); });
    updateRecalculateState();
    showLegendChanged();
}

void TFFTForm::calculationFinished(const TFFTCalculationResult& result)
{
    overlay().hide();
    // Only a completed outcome with results replaces held_; a cancelled or failed one keeps what
    // is shown.
    if (result.outcome == TFFTOutcome::Completed && result.results) {
        held_ = result.results;
        if (TSpectrogramForm* form = spectrogram())
            form->setResults(held_);
        drawSpectra(held_);
        emit calculationCompleted();
    } else {
        if (result.outcome == TFFTOutcome::Short)
            messages().showError("Not enough data");
        else if (!result.message.empty())
            messages().showError(result.message);
        // Marks the held results as not matching the settings, so the warning shows and the
        // spectrogram asks before using them.
        canRecalculate_ = true;
    }
    // Runs on every path, undoing disableOutputButtons from recalculate.
    enableOutputButtons();
    updateRecalculateState();
}

void TFFTForm::settingChanged()
{
    canRecalculate_ = true;
    updateRecalculateState();
    recalculate();
}

void TFFTForm::updateRecalculateState()
{
    btRecalculate->setEnabled(canRecalculate_);
    lbWarning->setText(canRecalculate_ ? "Warning: Recalculation of spectra may be required" : "No Warnings");
    lbWarning->setVisible(canRecalculate_);
}

// ---- drawing ---------------------------------------------------------------------------

TSpectrogramForm* TFFTForm::spectrogram() const
{
    return spectrogramForm_;
}

const TColourMap& TFFTForm::chosenColourMap() const
{
    // A name not in colourMaps_ falls back to the default ROYGBIV map, looked up once and kept in
    // a static.
    if (const TColourMap* map = colourMaps_.find(cbColorMap->currentText().toStdString()))
        return *map;
    static const TColourMap fallback = *TColourMap::defaultColourMaps().find("ROYGBIV");
    return fallback;
}

bool TFFTForm::densityActive() const
{
    return legendBoxes.back()->isChecked();
}

void TFFTForm::clearDisplay()
{
    shown_.reset();
    chSpectrum->clearGraphs();
    series_.clear();
    chSpectrum->axisRect()->setBackground(QPixmap());
    colourBar->setVisible(false);
    lbInfoText->hide();
    chSpectrum->replot();
}

void TFFTForm::drawSpectra(const TFFTResultSetPtr& results)
{
    const TFFTTraceResult* trace = results->find(cbHydrophones->currentText().toStdString());
    const int N = results->settings.N;
    // No trace for the current name, or no map from it, gives nullopt.
    std::optional<TSpectralDensityMap> map = trace ? spectralDensityMap(*trace, N) : std::nullopt;
    if (!map) {
        // Nothing to show for this recorder: no curves of another one under its name.
        clearDisplay();
        return;
    }
    clearDisplay();
    shown_ = std::move(map);
    const bool logFreq = cbLogFreq->isChecked();
    // Graphs are added in percentile order, so series_[i] pairs with legendBoxes[i] in
    // seriesToggled.
    for (std::size_t i = 0; i < std::size(spectrumPercentiles); ++i) {
        QCPGraph* graph = chSpectrum->addGraph();
        TLineSeriesHelper::setStyle(*graph);
        graph->setPen(seriesPen(i));
        graph->setName(legendBoxes[i]->text());
        QVector<double> xs, ys;
        for (const TSeriesPoint& p : percentileSeries(trace->statistics, spectrumPercentiles[i], N, trace->fs, logFreq)) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        graph->setData(xs, ys, true);
        graph->setVisible(legendBoxes[i]->isChecked());
        series_.push_back(graph);
    }
    auto* x = chSpectrum->xAxis;
    if (logFreq) {
        x->setScaleType(QCPAxis::stLogarithmic);
        x->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
        // A log axis cannot start at 0, so it starts at the first bin: fs = 48000 and N = 4096
        // give 11.72 Hz to 24000 Hz; the linear axis spans 0 to 24000 Hz.
        x->setRange(trace->fs / N, trace->fs / 2);
    } else {
        x->setScaleType(QCPAxis::stLinear);
        x->setTicker(QSharedPointer<QCPAxisTicker>::create());
        x->setRange(0, trace->fs / 2);
    }
    // The background picture fills the axis rect ignoring aspect, so the y range is set to the
    // map's extent, lo to lo + rows, to keep picture and curves aligned.
    chSpectrum->yAxis->setRange(shown_->lo, shown_->lo + shown_->rows);
    drawDensity(*shown_, densityActive());
    chSpectrum->replot();
}

void TFFTForm::drawDensity(const TSpectralDensityMap& map, bool painted)
{
    const TColourMap& colours = chosenColourMap();
    // The icon follows the colour map even when the density is not painted.
    legendBoxes.back()->setIcon(gradientIcon(colours));
    if (!painted) {
        chSpectrum->axisRect()->setBackground(QPixmap());
        colourBar->setVisible(false);
        return;
    }
    const TArgbImage picture = densityImage(map, colours, cbLogFreq->isChecked(), true);
    chSpectrum->axisRect()->setBackground(densityPixmap(picture), true, Qt::IgnoreAspectRatio);
    colourBar->setGradient(densityGradient(colours));
    // A maximum of 0 would give an empty range, so the bar then spans 0 to 1.
    colourBar->setDataRange(QCPRange(0, map.maxPD > 0 ? map.maxPD : 1));
    colourBar->setVisible(true);
}

void TFFTForm::seriesToggled()
{
    // Only visibility changes; no recalculation and no new data.
    for (std::size_t i = 0; i < series_.size(); ++i)
        series_[i]->setVisible(legendBoxes[i]->isChecked());
    chSpectrum->replot();
}

void TFFTForm::showLegendChanged()
{
    pnLegend->setVisible(cbShowLegend->isChecked());
}

void TFFTForm::showSeriesInfo(QCPGraph* graph, const QPoint& at)
{
    lbInfoText->setText(graph->name());
    lbInfoText->adjustSize();
    // The label is centred horizontally on the click point, its top at the click.
    lbInfoText->move(at.x() - lbInfoText->width() / 2, at.y());
    lbInfoText->show();
    lbInfoText->raise();
}

bool TFFTForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chSpectrum && event->type() == QEvent::Leave)
        lbInfoText->hide();
    return QDialog::eventFilter(watched, event);
}

void TFFTForm::disableOutputButtons()
{
    for (QPushButton* b : {btLevelsToFile, btSpectrogram, btSaveImage})
        b->setEnabled(false);
}

void TFFTForm::enableOutputButtons()
{
    for (QPushButton* b : {btLevelsToFile, btSpectrogram, btSaveImage})
        b->setEnabled(true);
}

// ---- outputs ---------------------------------------------------------------------------

void TFFTForm::levelsToFileClick()
{
    // Exporting needs both the held results and a drawn map; the trace is looked up by the drawn
    // map's recorder, not by the combo's current text.
    if (!held_ || !shown_)
        return;
    const TFFTTraceResult* trace = held_->find(shown_->hydrophoneId);
    if (!trace)
        return;
    TFileDialogSpec spec;
    spec.title = "Export Data to File";
    spec.filter = "Text files|*.txt|All files|*.*";
    spec.defaultExt = "txt";
    spec.overwritePrompt = true;
    const std::optional<std::string> file = dialogs().saveFileName(spec);
    if (!file)
        return;
    // The whole window is disabled while the export runs on the other thread, so no control can
    // change held_ or shown_ meanwhile.
    setEnabled(false);
    const TFFTResultSetPtr results = held_;
    // The export reads these local copies of the results pointer and the map.
    const TSpectralDensityMap map = *shown_;
    try {
        runJobOffUIThread(
            [&] { exportSpectralDensity(*file, results->settings, *trace, map, input_.format); });
        setEnabled(true);
    } catch (const EFileError& e) {
        setEnabled(true);
        messages().showError(e.what());
    }
}

void TFFTForm::saveImageClick()
{
    saveWidgetImage(*lyScreenshot, "Save to Image File", messages(), dialogs());
}

void TFFTForm::spectrogramClick()
{
    TSpectrogramForm* form = spectrogram();
    if (!held_ || !form)
        return;
    // canRecalculate_ means the last calculation ended without results, so held_ comes from an
    // earlier one; the user decides whether to show it.
    if (canRecalculate_ &&
        !messages().askYesNo(
            "Spectrum calculation parameters have changed. Do you still wish to display the Spectrograph?"))
        return;
    TFFTSpectrogramInput input;
    input.timeRange = input_.timeRange;
    input.medium = input_.medium;
    input.format = input_.format;
    // The spectrogram gets every non-empty recorder name from the combo, in its order.
    for (int i = 0; i < cbHydrophones->count(); ++i)
        if (!cbHydrophones->itemText(i).isEmpty())
            input.recorderIds.push_back(cbHydrophones->itemText(i).toStdString());
    input.results = held_;
    form->setInput(std::move(input));
    form->execute();
}

} // namespace snv
