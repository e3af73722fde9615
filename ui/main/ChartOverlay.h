#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

namespace snv {

// The horizontal pixel extent of a time range drawn on an axis from min to
// max over width pixels from left; each end limited to the axis's pixels.
// nullopt when the axis has no length or an end is not a number.
struct TPixelSpan {
    double x1 = 0;
    double x2 = 0;
};
std::optional<TPixelSpan> clampedPixelSpan(double start, double end, double min, double max, double left,
                                           double width);
std::optional<double> clampedPixel(double t, double min, double max, double left, double width);

// A filled rectangle of an overlay, in pixels of the chart.
struct TOverlayBand {
    QRectF rect;
    QColor colour;
};

// A transparent layer over a chart that lets the mouse through: a shaded
// band (the time selection), a vertical line (the play head) and any number
// of opaque bands (the tag strip).  It follows its parent's size.
class TChartOverlay : public QWidget {
    Q_OBJECT
public:
    explicit TChartOverlay(QWidget* chart);

    // Clears every mark (nothing is drawn until set again).
    void clearMarks();
    // Replaces the bands, drawn under the shade and the play head.
    void setBands(std::vector<TOverlayBand> bands);
    const std::vector<TOverlayBand>& bands() const { return bands_; }
    // A band from x1 to x2 between top and bottom (pixels of the chart).
    void setShade(double x1, double x2, double top, double bottom, QColor colour);
    void setPlayHead(double x, double top, double bottom, QColor colour);

    bool hasShade() const { return shade_.has_value(); }
    QRectF shadeRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TOverlayBand> bands_;
    std::optional<TOverlayBand> shade_;
    std::optional<TOverlayBand> playHead_;
};

} // namespace snv
