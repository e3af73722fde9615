#include "ui/main/LevelChartPanel.h"

#include "core/DateTime.h"
#include "core/FormatSettings.h"
#include "recordings/Hydrophones.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/MyCalloutPanel.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/main/ChartOverlay.h"
#include "ui/main/ObjectNames.h"
#include "ui/main/ChartZoom.h"
#include "ui/main/TagStrip.h"
#include "ui/project/LevelReading.h"
#include "ui/project/LongStep.h"

#include <qcustomplot.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

constexpr std::uint32_t selectionShade = 0x4D000000; // black at 0.3 opacity
constexpr std::uint32_t playHeadColour = 0xFFFFFF00;

QColor levelColour(const TAlphaColorF& c)
{
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

} // namespace

TLevelChartPanel::TLevelChartPanel(TProjectState& state, ILongSteps& steps, QWidget* parent)
    : QWidget(parent), state_(state), steps_(steps)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chLev = new QCustomPlot(this);
    layout->addWidget(chLev);
    TChartHelper::setStyle(*chLev);
    chLev->xAxis->setLabel(QStringLiteral("Time (secs)"));
    chLev->yAxis->setLabel(QStringLiteral("SPL (dB)"));
    chLev->xAxis2->setVisible(false);
    chLev->plotLayout()->setMargins(QMargins(10, 5, 3, 3));
    chLev->setMinimumHeight(60);
    chLev->setMouseTracking(true);
    chLev->setFocusPolicy(Qt::StrongFocus);
    chLev->setNoAntialiasingOnDrag(true);
    // Dense level lines: drawn without antialiasing, which costs most of a replot.
    chLev->setNotAntialiasedElements(QCP::aePlottables);
    chLev->setPlottingHint(QCP::phFastPolylines, true);
    chLev->installEventFilter(this);

    imTags = new TChartOverlay(chLev);
    imTimeSelection = new TChartOverlay(chLev);
    hint = new TMyCalloutPanel(chLev);
    nameObjects({{chLev, "chLev"}, {imTags, "imTags"}, {imTimeSelection, "imTimeSelection"}, {hint, "hint"}});
    hint->raise();

    connect(chLev, &QCustomPlot::beforeReplot, this, [this] {
        // A replot made now serves the requested one too.
        replotRequested_ = false;
        ++replots_;
        if (chLev->graphCount() > 0)
            TChartHelper::setTimeAxisFormat(*chLev, state_.localFormat());
        chooseSeriesDetail();
    });
    connect(chLev, &QCustomPlot::afterReplot, this, [this] {
        drawTags();
        drawTimeSelection();
    });
    connect(&state_, &TProjectState::changed, this,
            [this](TStateChanges what) { guarded([&] { onStateChanged(what); }); });
}

void TLevelChartPanel::onStateChanged(TStateChanges what)
{
    const bool reloading = what & (TStateChange::Recorders | TStateChange::Weighting);
    if (what & TStateChange::Recorders) {
        reload();
    } else if (what & TStateChange::Weighting) {
        // The weighted levels are read again; the shown span stays.
        TLongStep step(steps_, "Processing charts.");
        reload();
    }
    // A reload has drawn the series' looks and the shown span already.
    if (!reloading && (what & (TStateChange::RecorderLooks | TStateChange::ViewToggles)))
        applySeriesLooks();
    if (!reloading && (what & TStateChange::ShownSpan))
        showDisplayRange();
    if (what & TStateChange::Tags) {
        drawTags();
        // A tag the hint names may have changed or gone; the next move shows it again.
        hint->hide();
    }
    if (what & (TStateChange::SelectionDragged | TStateChange::SelectionMade | TStateChange::PlayPosition |
                TStateChange::RecorderLooks | TStateChange::ViewToggles))
        drawTimeSelection();
}

void TLevelChartPanel::requestReplot()
{
    // QCustomPlot's own queued replot would still run after a replot made
    // meanwhile, drawing the whole chart twice.
    if (replotRequested_)
        return;
    replotRequested_ = true;
    QTimer::singleShot(0, this, [this] {
        if (replotRequested_)
            chLev->replot();
    });
}

void TLevelChartPanel::reload()
{
    ++reloads_;
    clearSeries();
    const THydrophones& phones = state_.hydrophones();
    TLevelExtent extent;
    for (TRecorderLevels& recorder : readRecorderLevels(phones, state_.weighting(), takeSpareLevels(), steps_)) {
        extent.lo = std::min(extent.lo, recorder.extent.lo);
        extent.hi = std::max(extent.hi, recorder.extent.hi);
        addRecorderSeries(phones[recorder.index], std::move(recorder));
    }
    applySeriesLooks();
    TChartHelper::setTimeAxisFormat(*chLev, state_.localFormat());
    setLevelAxis(extent);
    showDisplayRange();
    chLev->replot();
}

void TLevelChartPanel::chartsSelectAll()
{
    const TTimeRange shown = bottomAxisRange();
    TStateBatch batch(state_);
    state_.setDisplayTimeRange(shown);
    state_.setSelection(shown);
    mbDown_ = false;
}

void TLevelChartPanel::clearSeries()
{
    seriesData_.clear();
    chLev->clearGraphs();
    seriesIndexes_.clear();
    spare_ = std::move(loaded_);
    loaded_.clear();
}

std::vector<TRecorderLevels> TLevelChartPanel::takeSpareLevels()
{
    std::vector<TRecorderLevels> spare = std::move(spare_);
    spare_.clear();
    return spare;
}

void TLevelChartPanel::addRecorderSeries(const THydrophone& phone, TRecorderLevels levels)
{
    const std::string id = phone.id();
    QCPGraph* peak = chLev->addGraph();
    peak->setName(qstr(id + ":Lpk"));
    seriesIndexes_[id + ":Lpk"] = chLev->graphCount() - 1;
    QCPGraph* rms = chLev->addGraph();
    rms->setName(qstr(id + ":Leq"));
    seriesIndexes_[id + ":Leq"] = chLev->graphCount() - 1;
    for (QCPGraph* graph : {peak, rms}) {
        TFastLineSeriesHelper::setStyle(*graph);
        graph->setLineStyle(QCPGraph::lsStepLeft);
        graph->setAdaptiveSampling(true);
    }
    QPen rmsPen = rms->pen();
    rmsPen.setColor(levelColour(phone.color));
    rmsPen.setWidthF(1.5);
    rms->setPen(rmsPen);
    QPen peakPen = peak->pen();
    peakPen.setColor(levelColour(phone.colorPk()));
    peakPen.setWidthF(1);
    peak->setPen(peakPen);
    peak->setVisible(phone.visibleLpk);
    rms->setVisible(phone.visibleLeq);
    loaded_.push_back(std::move(levels));
    addSeries(peak, loaded_.size() - 1, true);
    addSeries(rms, loaded_.size() - 1, false);
}

void TLevelChartPanel::addSeries(QCPGraph* graph, std::size_t recorder, bool peak)
{
    TSeriesData data;
    data.graph = graph;
    data.recorder = recorder;
    data.peak = peak;
    seriesData_.push_back(data);
}

std::optional<int> TLevelChartPanel::seriesIndex(const std::string& seriesName) const
{
    const auto it = seriesIndexes_.find(seriesName);
    if (it == seriesIndexes_.end())
        return std::nullopt;
    return it->second;
}

const TLevelTrace* TLevelChartPanel::seriesTrace(const std::string& seriesName) const
{
    const auto it = seriesIndexes_.find(seriesName);
    if (it == seriesIndexes_.end())
        return nullptr;
    for (const TSeriesData& data : seriesData_)
        if (data.graph == chLev->graph(it->second)) {
            const TRecorderLevels& levels = loaded_[data.recorder];
            return data.peak ? &levels.peak : &levels.rms;
        }
    return nullptr;
}

void TLevelChartPanel::chooseSeriesDetail()
{
    const QCPRange range = chLev->xAxis->range();
    const int width = chLev->axisRect()->width();
    for (TSeriesData& data : seriesData_) {
        if (!data.graph->visible()) {
            data.drawnWidth = -1; // drawn afresh when shown
            continue;
        }
        if (data.drawnWidth == width && data.drawnRange == range)
            continue;
        const TRecorderLevels& levels = loaded_[data.recorder];
        TLevelSeriesPoints points;
        traceDrawPoints(data.peak ? levels.peak : levels.rms, range.lower, range.upper, width, points);
        data.graph->data()->set(points.data, true);
        data.drawnRange = range;
        data.drawnWidth = width;
    }
}

void TLevelChartPanel::setLevelAxis(const TLevelExtent& extent)
{
    if (const auto range = levelAxisRange(extent))
        chLev->yAxis->setRange(range->first, range->second);
}

void TLevelChartPanel::applySeriesLooks()
{
    const THydrophones& phones = state_.hydrophones();
    const bool levelsShown = state_.levelsShown();
    const bool linear = state_.weighting().linear;
    for (std::size_t i = 0; i < phones.count(); ++i) {
        const THydrophone& phone = phones[i];
        if (!phone.calibration.isOK())
            continue;
        const std::string id = phone.id();
        if (auto it = seriesIndexes_.find(id + ":Leq"); it != seriesIndexes_.end()) {
            QCPGraph* rms = chLev->graph(it->second);
            QPen pen = rms->pen();
            pen.setColor(levelColour(phone.color));
            rms->setPen(pen);
            rms->setVisible(levelsShown && phone.visibleLeq);
        }
        if (auto it = seriesIndexes_.find(id + ":Lpk"); it != seriesIndexes_.end()) {
            QCPGraph* peak = chLev->graph(it->second);
            QPen pen = peak->pen();
            pen.setColor(levelColour(phone.colorPk()));
            peak->setPen(pen);
            peak->setVisible(levelsShown && phone.visibleLpk && linear);
        }
    }
    requestReplot();
}

bool TLevelChartPanel::hasActiveSeries() const
{
    for (int i = 0; i < chLev->graphCount(); ++i)
        if (chLev->graph(i)->visible())
            return true;
    return false;
}

void TLevelChartPanel::showDisplayRange()
{
    const TTimeRange& range = state_.displayTimeRange();
    if (range.exists())
        chLev->xAxis->setRange(range.startTime, range.endTime);
    TChartHelper::setTimeAxisFormat(*chLev, state_.localFormat());
    requestReplot();
}

void TLevelChartPanel::setSideMargins(int left, int right)
{
    QMargins margins = chLev->plotLayout()->margins();
    margins.setLeft(left);
    margins.setRight(right);
    chLev->plotLayout()->setMargins(margins);
}

TTimeRange TLevelChartPanel::bottomAxisRange() const
{
    return TChartHelper::bottomAxisTimeRange(*chLev);
}

void TLevelChartPanel::drawTimeSelection()
{
    imTimeSelection->clearMarks();
    const QCPRange x = chLev->xAxis->range();
    const QRect plot = chLev->axisRect()->rect();
    const TTimeRange& selection = state_.shownSelection();
    if (state_.hydrophones().anyCalibrated() && selection.exists() && hasActiveSeries()) {
        if (const auto span = clampedPixelSpan(selection.startTime, selection.endTime, x.lower, x.upper,
                                               plot.left(), plot.width()))
            imTimeSelection->setShade(span->x1, span->x2, plot.top(), plot.bottom() + 1,
                                      QColor::fromRgba(selectionShade));
    }
    if (!hasActiveSeries())
        return;
    if (const auto at = clampedPixel(state_.playPosition(), x.lower, x.upper, plot.left(), plot.width()))
        imTimeSelection->setPlayHead(*at, plot.top(), plot.bottom() + 1, QColor::fromRgba(playHeadColour));
}

void TLevelChartPanel::drawTags()
{
    const QCPRange x = chLev->xAxis->range();
    const QRect plot = chLev->axisRect()->rect();
    std::vector<TOverlayBand> bands;
    for (const TTagStripBand& band : tagStripBands(state_.tags(), x.lower, x.upper, plot.left(), plot.width())) {
        // A tag of less than a pixel still shows.
        const double x2 = std::max(band.x2, band.x1 + 1);
        bands.push_back({QRectF(QPointF(band.x1, plot.top() - 1), QPointF(x2, plot.top() + tagStripDepth)),
                         QColor::fromRgba(band.excluded ? excludedTagStripColour : tagStripColour)});
    }
    imTags->setBands(std::move(bands));
}

double TLevelChartPanel::xPixelToValue(double x) const
{
    return TChartHelper::xPixelToValue(*chLev, x);
}

bool TLevelChartPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != chLev)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        chLevMouseDown(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        chLevMouseMove(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        chLevMouseUp(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Leave:
        chLevMouseLeave();
        break;
    case QEvent::Hide:
    case QEvent::FocusOut:
        abandonDrag();
        break;
    case QEvent::Wheel:
        chLevMouseWheel(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::KeyPress:
        chLevKeyDown(static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TLevelChartPanel::chLevMouseDown(QMouseEvent* event)
{
    if (!state_.hydrophones().anyCalibrated())
        return;
    const QPointF at = event->position();
    if (event->button() == Qt::LeftButton) {
        const double t = xPixelToValue(at.x());
        mbDown_ = true;
        panAllowed_ = true;
        state_.dragSelection(TTimeRange(t, t));
    } else if (event->button() == Qt::RightButton) {
        if (at.y() < chLev->axisRect()->top() + tagStripDepth) {
            panAllowed_ = false;
            // The tag menu takes over; the hint would outlive its command.
            hint->hide();
            emit tagStripPressed(xPixelToValue(at.x()), event->globalPosition().toPoint());
        } else if (panAllowed_) {
            panning_ = true;
            panStartX_ = at.x();
            panStartRange_ = bottomAxisRange();
        }
    }
}

void TLevelChartPanel::chLevMouseMove(QMouseEvent* event)
{
    const QPointF at = event->position();
    chLevMouseX_ = static_cast<float>(at.x());
    chLevMouseY_ = static_cast<float>(at.y());
    // A move without the left button held: its release was lost (let go
    // outside the window, or taken by another window).
    if (mbDown_ && !(event->buttons() & Qt::LeftButton))
        abandonDrag();
    if (mbDown_)
        state_.dragSelection(TTimeRange(dragStart(), xPixelToValue(at.x())));
    if (panning_ && (event->buttons() & Qt::RightButton))
        panTo(at.x());
    updateHint(at.x(), at.y());
}

void TLevelChartPanel::chLevMouseUp(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !mbUp_ && mbDown_) {
        const TTimeRange selection(dragStart(), xPixelToValue(event->position().x()));
        mbDown_ = false;
        state_.setSelection(selection);
    }
    panning_ = false;
    mbDown_ = false;
    mbUp_ = false;
}

void TLevelChartPanel::chLevMouseLeave()
{
    abandonDrag();
    hint->hide();
}

void TLevelChartPanel::abandonDrag()
{
    if (!mbDown_)
        return;
    mbDown_ = false;
    state_.abandonDrag();
}

double TLevelChartPanel::dragStart() const
{
    const std::optional<TTimeRange>& dragged = state_.draggedSelection();
    return dragged ? dragged->startTime : state_.selection().startTime;
}

void TLevelChartPanel::chLevMouseWheel(QWheelEvent* event)
{
    if (!state_.hydrophones().anyCalibrated())
        return;
    const double t = xPixelToValue(chLevMouseX_);
    state_.setDisplayTimeRange(wheelZoomRange(state_.displayTimeRange(), t, event->angleDelta().y()));
}

// On the press, as every program's shortcuts act.
void TLevelChartPanel::chLevKeyDown(QKeyEvent* event)
{
    if (isSelectAllKey(*event))
        guarded([this] { chartsSelectAll(); });
}

void TLevelChartPanel::panTo(double x)
{
    const double width = chLev->axisRect()->width();
    if (width <= 0)
        return;
    const double shift = (x - panStartX_) * (panStartRange_.endTime - panStartRange_.startTime) / width;
    state_.setDisplayTimeRange(TTimeRange(panStartRange_.startTime - shift, panStartRange_.endTime - shift));
}

void TLevelChartPanel::updateHint(double x, double y)
{
    hint->raise();
    const bool allowed = state_.hydrophones().anyCalibrated() && hintsAllowed_;
    const double t = xPixelToValue(x);
    const TTag* tag = allowed && !std::isnan(t) ? state_.tags().tagAtTime(t) : nullptr;
    if (!tag) {
        hint->hide();
        return;
    }
    const QString comment = qstr(tag->exclude ? "(Excluded) " + tag->comment : tag->comment);
    hint->setWith(qstr(formatDateTime("yyyy/mm/dd hh:nn:ss", t, state_.localFormat())), qstr(tag->name), comment, x,
                  y);
    hint->show();
}

} // namespace snv
