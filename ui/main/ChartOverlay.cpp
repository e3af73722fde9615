#include "ui/main/ChartOverlay.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace snv {

std::optional<double> clampedPixel(double t, double min, double max, double left, double width)
{
    if (!(max > min) || std::isnan(t))
        return std::nullopt;
    const double x = (t - min) * width / (max - min) + left;
    return std::clamp(x, left, left + width);
}

std::optional<TPixelSpan> clampedPixelSpan(double start, double end, double min, double max, double left,
                                           double width)
{
    const std::optional<double> x1 = clampedPixel(start, min, max, left, width);
    const std::optional<double> x2 = clampedPixel(end, min, max, left, width);
    if (!x1 || !x2)
        return std::nullopt;
    return TPixelSpan{std::min(*x1, *x2), std::max(*x1, *x2)};
}

TChartOverlay::TChartOverlay(QWidget* chart) : QWidget(chart)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(chart->rect());
    chart->installEventFilter(this);
    raise();
}

void TChartOverlay::clearMarks()
{
    bands_.clear();
    shade_.reset();
    playHead_.reset();
    update();
}

void TChartOverlay::setBands(std::vector<TOverlayBand> bands)
{
    bands_ = std::move(bands);
    update();
}

void TChartOverlay::setShade(double x1, double x2, double top, double bottom, QColor colour)
{
    shade_ = TOverlayBand{QRectF(QPointF(x1, top), QPointF(x2, bottom)), colour};
    update();
}

void TChartOverlay::setPlayHead(double x, double top, double bottom, QColor colour)
{
    playHead_ = TOverlayBand{QRectF(QPointF(x - 1, top), QPointF(x + 1, bottom)), colour};
    update();
}

QRectF TChartOverlay::shadeRect() const
{
    return shade_ ? shade_->rect : QRectF();
}

bool TChartOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TChartOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const TOverlayBand& band : bands_)
        painter.fillRect(band.rect, band.colour);
    for (const std::optional<TOverlayBand>& band : {shade_, playHead_})
        if (band)
            painter.fillRect(band->rect, band->colour);
}

} // namespace snv
