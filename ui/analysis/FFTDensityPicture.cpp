/*
 * Turns engine density pictures and colour maps into the Qt images, pixmaps and gradients the FFT
 * chart shows, all blended over white at densityOpacity.
 */
#include "ui/analysis/FFTDensityPicture.h"

#include <QPainter>

#include <algorithm>

namespace snv {

QColor densityDisplayColour(const TColourMap& colours, double share)
{
    const QColor c = QColor::fromRgba(colours.colour(share));
    // Mixes each channel with white: with densityOpacity 0.6, black 0 becomes 0.4 × 255 + 0.5 =
    // 102.5, truncated to 102.
    const auto blend = [](int v) { return static_cast<int>(densityOpacity * v + (1 - densityOpacity) * 255 + 0.5); };
    return QColor(blend(c.red()), blend(c.green()), blend(c.blue()));
}

QImage argbQImage(const TArgbImage& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x)
            line[x] = picture.pixel(x, y);
    }
    return image;
}

QPixmap densityPixmap(const TArgbImage& picture)
{
    if (picture.width < 1 || picture.height < 1)
        return {};
    // Enlarged by whole factors, to at most about two million pixels so the
    // drawing stays quick for the longest windows.
    const long long cells = static_cast<long long>(picture.width) * picture.height;
    // For a 400 × 200 picture: rowScale = min(800 / 200, 2 000 000 / 80 000) = 4 and columnScale =
    // 1600 / 400 = 4; pictures already larger keep a factor of 1.
    const int rowScale = static_cast<int>(std::max(1LL, std::min<long long>(800 / picture.height, 2'000'000 / cells)));
    const int columnScale = std::max(1, 1600 / picture.width);
    QImage blended(picture.width * columnScale, picture.height * rowScale, QImage::Format_RGB32);
    blended.fill(Qt::white);
    QPainter painter(&blended);
    painter.setOpacity(densityOpacity);
    painter.drawImage(blended.rect(), argbQImage(picture));
    painter.end();
    return QPixmap::fromImage(blended);
}

QCPColorGradient densityGradient(const TColourMap& colours)
{
    QCPColorGradient gradient;
    gradient.clearColorStops();
    constexpr int stops = 64;
    // 65 stops from share 0 to 1 in steps of 1/64, so the bar shows the same blended colours as
    // the picture.
    for (int i = 0; i <= stops; ++i) {
        const double share = static_cast<double>(i) / stops;
        gradient.setColorStopAt(share, densityDisplayColour(colours, share));
    }
    return gradient;
}

} // namespace snv
