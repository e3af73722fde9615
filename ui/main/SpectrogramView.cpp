#include "ui/main/SpectrogramView.h"

#include "core/DateTime.h"
#include "core/MemoryBudget.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"
#include "recordings/SpectrogramImage.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/HouseColours.h"
#include "ui/kit/MyCalloutPanel.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/main/ObjectNames.h"
#include "ui/project/LongStep.h"

#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace snv {

namespace {

constexpr int redrawIntervalMs = 200;
constexpr std::int64_t panRedrawMs = 100;
constexpr int colourBarWidth = 15;
constexpr int tagStripHeight = 10;
constexpr std::uint32_t selectionFill = 0xFFD3D3D3;
constexpr double selectionOpacity = 0.3;

std::int64_t redrawClockMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool sameRange(const TTimeRange& a, const TTimeRange& b)
{
    return a.startTime == b.startTime && a.endTime == b.endTime;
}

// A copy of ARGB pixels, row by row, as an image w x h.
QPixmap pixmapOf(const std::vector<std::uint32_t>& pixels, int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), w, h, w * 4, QImage::Format_ARGB32);
    return QPixmap::fromImage(image.copy());
}

void hideAxis(QCPAxis& axis)
{
    axis.setVisible(false);
    axis.grid()->setVisible(false);
}

} // namespace

std::vector<TSpectrogramAxisLabel> spacedFrequencyLabels(const std::vector<TSpectrogramAxisLabel>& labels,
                                                         double pixelsPerBand, double lineHeight)
{
    if (labels.size() < 2 || !(pixelsPerBand > 0))
        return labels;
    const double bandsApart = labels[1].value - labels[0].value;
    const double every = std::ceil(lineHeight / (bandsApart * pixelsPerBand));
    const std::size_t step = every > 1 ? static_cast<std::size_t>(std::min(every, double(labels.size()))) : 1;
    std::vector<TSpectrogramAxisLabel> spaced;
    for (std::size_t i = 0; i < labels.size(); i += step)
        spaced.push_back(labels[i]);
    return spaced;
}

TSpectrogramView::TSpectrogramView(QWidget* parent) : QWidget(parent)
{
    createChart();
    hint = new TMyCalloutPanel(chSpectrogram);
    hint->hide();
    tmUIUpdate = new QTimer(this);
    tmUIUpdate->setInterval(redrawIntervalMs);
    connect(tmUIUpdate, &QTimer::timeout, this, &TSpectrogramView::onTimer);
    tmUIUpdate->start();
    nameObjects({{colourBarRect, "colourBarRect"},
                 {selectionShade, "selectionShade"},
                 {hint, "hint"},
                 {tmUIUpdate, "tmUIUpdate"}});
}

TSpectrogramView::~TSpectrogramView() = default;

void TSpectrogramView::createChart()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    chSpectrogram = new QCustomPlot(this);
    chSpectrogram->setObjectName(QStringLiteral("chSpectrogram"));
    chSpectrogram->setFocusPolicy(Qt::ClickFocus);
    chSpectrogram->setMinimumHeight(60);
    column->addWidget(chSpectrogram);

    TChartHelper::setStyle(*chSpectrogram);
    chSpectrogram->setInteractions(QCP::Interactions());
    chSpectrogram->plotLayout()->setMargins(QMargins(5, 5, 5, 3));
    chSpectrogram->plotLayout()->setColumnSpacing(6);
    QCPAxisRect& plot = *chSpectrogram->axisRect();
    chSpectrogram->xAxis->grid()->setVisible(false);
    chSpectrogram->yAxis->grid()->setVisible(false);
    chSpectrogram->yAxis->setLabel(QStringLiteral("Frequency (Hz)"));
    chSpectrogram->yAxis->setSubTicks(false);
    chSpectrogram->yAxis->setTicker(QSharedPointer<QCPAxisTickerText>::create());
    chSpectrogram->xAxis->setRange(0, 1);
    TChartHelper::setTimeAxisFormat(*chSpectrogram, format_);

    colourBarRect = new QCPAxisRect(chSpectrogram, true);
    chSpectrogram->plotLayout()->addElement(0, 1, colourBarRect);
    colourBarRect->setMinimumSize(colourBarWidth, 0);
    colourBarRect->setMaximumSize(colourBarWidth, QWIDGETSIZE_MAX);
    colourBarRect->setRangeDrag(Qt::Orientations());
    colourBarRect->setRangeZoom(Qt::Orientations());
    for (QCPAxis* axis : colourBarRect->axes())
        hideAxis(*axis);
    QCPAxis& levels = *colourBarRect->axis(QCPAxis::atRight);
    levels.setVisible(true);
    levels.setTickLabels(true);
    levels.setBasePen(QPen(argbColour(houseFrameColour)));
    levels.setTickPen(QPen(argbColour(houseFrameColour)));
    levels.setSubTickPen(QPen(argbColour(houseFrameColour)));
    levels.setTickLabelColor(argbColour(houseFrameColour));
    levels.setLabelColor(argbColour(houseFrameColour));
    levels.setLabel(qstr(spectrogramLevelTitle(nullptr)));
    // Image and scale share their top and bottom edges.
    auto* edges = new QCPMarginGroup(chSpectrogram);
    plot.setMarginGroup(QCP::msTop | QCP::msBottom, edges);
    colourBarRect->setMarginGroup(QCP::msTop | QCP::msBottom, edges);

    selectionShade = new QCPItemRect(chSpectrogram);
    selectionShade->setClipToAxisRect(true);
    selectionShade->setPen(Qt::NoPen);
    QColor shade = argbColour(selectionFill);
    shade.setAlphaF(selectionOpacity);
    selectionShade->setBrush(shade);
    for (QCPItemPosition* corner : {selectionShade->topLeft, selectionShade->bottomRight}) {
        corner->setAxisRect(&plot);
        corner->setAxes(chSpectrogram->xAxis, chSpectrogram->yAxis);
        corner->setTypeX(QCPItemPosition::ptPlotCoords);
        corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    selectionShade->setVisible(false);

    connect(chSpectrogram, &QCustomPlot::afterLayout, this, &TSpectrogramView::paintImages);
    connect(chSpectrogram, &QCustomPlot::mousePress, this, &TSpectrogramView::onMousePress);
    connect(chSpectrogram, &QCustomPlot::mouseMove, this, &TSpectrogramView::onMouseMove);
    connect(chSpectrogram, &QCustomPlot::mouseRelease, this, &TSpectrogramView::onMouseRelease);
    connect(chSpectrogram, &QCustomPlot::mouseWheel, this, &TSpectrogramView::onWheel);
    chSpectrogram->installEventFilter(this);
}

// ---- Following a project state ---------------------------------------------------

void TSpectrogramView::connectTo(TProjectState& state, ILongSteps& steps)
{
    format_ = state.localFormat();
    setRecorders(&state.hydrophones());
    setWeighting(&state.weighting());
    setColourMap(state.colourMaps().find("ROYGBIV"));
    connect(&state, &TProjectState::changed, this, [this, &state, &steps](TStateChanges what) {
        guarded([&] {
            if (what & TStateChange::Weighting)
                setWeighting(&state.weighting());
            // A tag the hint names may have changed or gone; the next move shows it again.
            if (what & TStateChange::Tags)
                hint->hide();
            if (what & (TStateChange::Recorders | TStateChange::RecorderLooks))
                followSpectrogramRecorder(state, steps, what & TStateChange::Recorders);
            if (what & (TStateChange::SelectionDragged | TStateChange::SelectionMade))
                setSelection(state.shownSelection());
            if (what & TStateChange::ShownSpan)
                setDisplayTimeRange(state.displayTimeRange());
        });
    });
    connect(this, &TSpectrogramView::timeSelected, &state, [&state](TTimeRange range) {
        guarded([&] { state.setSelection(range); });
    });
    connect(this, &TSpectrogramView::selectionChanging, &state, [&state](TTimeRange range) {
        range.checkReverse();
        state.dragSelection(range);
    });
    connect(this, &TSpectrogramView::selectionAbandoned, &state, [&state] { state.abandonDrag(); });
    connect(this, &TSpectrogramView::displayRangeChanged, &state,
            [&state](TTimeRange range) { state.setDisplayTimeRange(range); });
    connect(this, &TSpectrogramView::selectAllRequested, &state, [this, &state] {
        guarded([&] {
            TStateBatch batch(state);
            state.setDisplayTimeRange(displayTimeRange_);
            state.setSelection(displayTimeRange_);
        });
    });
}

void TSpectrogramView::followSpectrogramRecorder(TProjectState& state, ILongSteps& steps, bool force)
{
    const THydrophone* phone = state.hydrophones().activeSpectrogram();
    const std::string id = phone ? phone->id() : std::string();
    if (!force && id == loadedRecorder_)
        return;
    if (phone) {
        TLongStep step(steps, "Loading Spectrogram Data", false);
        loadSpectrogram(phone, &step.progress());
    } else {
        loadSpectrogram(nullptr, nullptr);
    }
    if (state.displayTimeRange().exists())
        setDisplayTimeRange(state.displayTimeRange());
    setSelection(state.shownSelection());
    drawSpectrogram();
}

// ---- Setters -----------------------------------------------------------------

void TSpectrogramView::setRecorders(const THydrophones* hydrophones)
{
    hydrophones_ = hydrophones;
    if (!hydrophones_)
        hint->hide();
}

void TSpectrogramView::loadSpectrogram(const THydrophone* recorder, IProgress* progress)
{
    params_.weighting = weighting_ ? &*weighting_ : nullptr;
    if (recorder && hydrophones_) {
        try {
            params_.loadCache(*hydrophones_, recorder->id(), progress);
        } catch (const ENotEnoughMemory&) {
            // Refused before it was made: nothing is drawn, and the message
            // goes to the user.
            loadedRecorder_.clear();
            drawSpectrogram();
            emit spectrogramLoaded(QString());
            throw;
        }
        loadedRecorder_ = recorder->id();
    } else {
        params_.numTimeSlices = 0;
        params_.clear();
        loadedRecorder_.clear();
    }
    if (!params_.cache.empty())
        displayTimeRange_ = TTimeRange(params_.cacheStartTime, params_.cacheEndTime);
    drawSpectrogram();
    emit spectrogramLoaded(qstr(loadedRecorder_));
}

void TSpectrogramView::setDisplayTimeRange(const TTimeRange& range)
{
    displayTimeRange_ = range;
    if (redrawClockMillis() - lastDrawMillis_ >= panRedrawMs)
        drawSpectrogram();
}

void TSpectrogramView::setSelection(const TTimeRange& selection)
{
    selection_ = selection;
    showSelection();
    chSpectrogram->replot(QCustomPlot::rpQueuedReplot);
}

void TSpectrogramView::setWeighting(const TWeighting* weighting)
{
    if (weighting)
        weighting_ = *weighting;
    else
        weighting_.reset();
    drawSpectrogram();
}

void TSpectrogramView::setColourMap(const TColourMap* colourMap)
{
    params_.colourMap = colourMap;
    drawSpectrogram();
}

void TSpectrogramView::clear()
{
    params_.clear();
    loadedRecorder_.clear();
    drawSpectrogram();
}

// ---- Drawing -------------------------------------------------------------------

void TSpectrogramView::drawSpectrogram()
{
    lastDrawMillis_ = redrawClockMillis();
    drawnTimeRange_ = displayTimeRange_;
    imageStale_ = true;
    if (!isVisible())
        return;
    ++drawCount_;
    params_.weighting = weighting_ ? &*weighting_ : nullptr;
    params_.calcMinMaxWeightedLevs();

    chSpectrogram->yAxis->setRange(params_.bands.minBandInd() - 0.5, params_.bands.maxBandInd() + 0.5);
    setFrequencyLabels();

    QCPAxis& levels = *colourBarRect->axis(QCPAxis::atRight);
    levels.setLabel(qstr(spectrogramLevelTitle(weighting_ ? &*weighting_ : nullptr)));
    const bool hasLevels = params_.maxWeightedLev > params_.minWeightedLev;
    levels.setTickLabels(hasLevels);
    if (hasLevels)
        levels.setRange(params_.minWeightedLev, params_.maxWeightedLev);

    if (displayTimeRange_.exists())
        chSpectrogram->xAxis->setRange(displayTimeRange_.startTime, displayTimeRange_.endTime);
    TChartHelper::setTimeAxisFormat(*chSpectrogram, format_);
    showSelection();
    chSpectrogram->replot();
    // The pause before the next drawing runs from the end of this one, so a
    // drawing slower than the pause is not followed by another at once.
    lastDrawMillis_ = redrawClockMillis();
}

bool TSpectrogramView::setFrequencyLabels()
{
    std::vector<TSpectrogramAxisLabel> labels;
    if (!params_.cache.empty()) {
        const double bands = params_.bands.bandsLength();
        const double pixelsPerBand = chSpectrogram->axisRect()->height() / bands;
        const double lineHeight = QFontMetricsF(chSpectrogram->yAxis->tickLabelFont()).height();
        labels = spacedFrequencyLabels(spectrogramFrequencyLabels(params_.bands, format_), pixelsPerBand, lineHeight);
    }
    QMap<double, QString> ticks;
    for (const TSpectrogramAxisLabel& label : labels)
        ticks.insert(label.value, qstr(label.text));
    auto ticker = chSpectrogram->yAxis->ticker().dynamicCast<QCPAxisTickerText>();
    if (ticker->ticks() == ticks)
        return false;
    ticker->setTicks(ticks);
    return true;
}

void TSpectrogramView::paintImages()
{
    const QRect plot = chSpectrogram->axisRect()->rect();
    const QRect bar = colourBarRect->rect();
    if (!imageStale_ && plot.size() == imageSize_ && bar.size() == barSize_)
        return;
    // A new height may give the frequency labels more or less room; they
    // show from the next drawing on.
    if (plot.height() != imageSize_.height() && setFrequencyLabels())
        chSpectrogram->replot(QCustomPlot::rpQueuedReplot);
    ++paintCount_;
    imageStale_ = false;
    imageSize_ = plot.size();
    barSize_ = bar.size();
    spectrogramPixels(params_, drawnTimeRange_, plot.height(), plot.width(), pixels_);
    chSpectrogram->axisRect()->setBackground(pixmapOf(pixels_, plot.width(), plot.height()), true,
                                             Qt::IgnoreAspectRatio);
    if (params_.colourMap && params_.maxWeightedLev > params_.minWeightedLev) {
        colourScalePixels(*params_.colourMap, bar.height(), bar.width(), pixels_);
        colourBarRect->setBackground(pixmapOf(pixels_, bar.width(), bar.height()), true, Qt::IgnoreAspectRatio);
    } else {
        colourBarRect->setBackground(QBrush(Qt::white));
    }
}

void TSpectrogramView::showSelection()
{
    const bool shown = selection_.exists();
    selectionShade->setVisible(shown);
    if (!shown)
        return;
    selectionShade->topLeft->setCoords(selection_.startTime, 0);
    selectionShade->bottomRight->setCoords(selection_.endTime, 1);
}

void TSpectrogramView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    drawSpectrogram();
}

void TSpectrogramView::onTimer()
{
    if (isVisible() && !sameRange(drawnTimeRange_, displayTimeRange_))
        drawSpectrogram();
}

// ---- Mouse and keys ----------------------------------------------------------------

double TSpectrogramView::timeAtX(double x) const { return TChartHelper::xPixelToValue(*chSpectrogram, x); }

bool TSpectrogramView::anyCalibrated() const { return hydrophones_ && hydrophones_->anyCalibrated(); }

void TSpectrogramView::setShownRange(const TTimeRange& range)
{
    displayTimeRange_ = range;
    if (range.exists())
        chSpectrogram->xAxis->setRange(range.startTime, range.endTime);
    emit displayRangeChanged(range);
}

void TSpectrogramView::onMousePress(QMouseEvent* event)
{
    if (!anyCalibrated())
        return;
    const QPointF at = event->position();
    if (event->button() == Qt::LeftButton) {
        selecting_ = true;
        selectionBeforeDrag_ = selection_;
        selection_ = TTimeRange(timeAtX(at.x()), timeAtX(at.x()));
        showSelection();
    } else if (event->button() == Qt::RightButton) {
        panning_ = true;
        panStartX_ = at.x();
        panStartRange_ = displayTimeRange_;
        lastDrawMillis_ = redrawClockMillis();
        if (at.y() < chSpectrogram->axisRect()->top() + tagStripHeight) {
            const double time = timeAtX(at.x());
            if (hydrophones_->tags.tagAtTime(time)) {
                // The menu takes the release: no pan is left running after
                // it, and no hint stays behind.
                panning_ = false;
                hint->hide();
                emit tagMenuRequested(time, event->globalPosition().toPoint());
            }
        }
    }
}

void TSpectrogramView::onMouseMove(QMouseEvent* event)
{
    const QPointF at = event->position();
    // A move without the left button held: its release was lost.
    if (selecting_ && !(event->buttons() & Qt::LeftButton))
        abandonDrag();
    if (selecting_) {
        selection_.endTime = timeAtX(at.x());
        showSelection();
        chSpectrogram->replot(QCustomPlot::rpQueuedReplot);
        emit selectionChanging(selection_);
    }
    if (panning_ && (event->buttons() & Qt::RightButton)) {
        setShownRange(spectrogramPan(panStartRange_, at.x() - panStartX_, chSpectrogram->axisRect()->width()));
        if (redrawClockMillis() - lastDrawMillis_ > panRedrawMs)
            drawSpectrogram();
        else
            chSpectrogram->replot(QCustomPlot::rpQueuedReplot);
    }
    showHint(at.x(), at.y());
}

void TSpectrogramView::onMouseRelease(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (event->button() == Qt::LeftButton && selecting_) {
        selecting_ = false;
        selection_.endTime = timeAtX(at.x());
        selection_.checkReverse();
        showSelection();
        chSpectrogram->replot(QCustomPlot::rpQueuedReplot);
        emit timeSelected(selection_);
    } else if (event->button() == Qt::RightButton && panning_) {
        panning_ = false;
        drawSpectrogram();
    }
}

void TSpectrogramView::abandonDrag()
{
    if (!selecting_)
        return;
    selecting_ = false;
    selection_ = selectionBeforeDrag_;
    showSelection();
    chSpectrogram->replot(QCustomPlot::rpQueuedReplot);
    emit selectionAbandoned();
}

void TSpectrogramView::onWheel(QWheelEvent* event)
{
    if (!anyCalibrated() || !displayTimeRange_.exists())
        return;
    const double centre = timeAtX(event->position().x());
    setShownRange(spectrogramWheelZoom(displayTimeRange_, centre, event->angleDelta().y()));
    drawSpectrogram();
}

void TSpectrogramView::showHint(double x, double y)
{
    const TTag* tag = anyCalibrated() ? hydrophones_->tags.tagAtTime(timeAtX(x)) : nullptr;
    if (!tag || std::isnan(x)) {
        hint->hide();
        return;
    }
    const QString time = qstr(formatDateTime("yyyy/mm/dd hh:nn:ss", timeAtX(x), format_));
    const QString comment = (tag->exclude ? QStringLiteral("(Excluded) ") : QString()) + qstr(tag->comment);
    hint->setWith(time, qstr(tag->name), comment, x, y);
    hint->show();
    hint->raise();
}

bool TSpectrogramView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chSpectrogram && event->type() == QEvent::KeyPress) {
        if (isSelectAllKey(*static_cast<QKeyEvent*>(event))) {
            emit selectAllRequested();
            return true;
        }
    }
    if (watched == chSpectrogram && event->type() == QEvent::Leave)
        hint->hide();
    if (watched == chSpectrogram && (event->type() == QEvent::Hide || event->type() == QEvent::FocusOut))
        abandonDrag();
    return QWidget::eventFilter(watched, event);
}

} // namespace snv
