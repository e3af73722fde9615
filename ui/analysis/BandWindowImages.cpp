/*
 * Converts engine pictures to QImage and blends them onto white.
 */
#include "ui/analysis/BandWindowImages.h"

#include "core/MessageBox.h"
#include "ui/kit/UserDialogs.h"

#include <QPainter>
#include <QWidget>

namespace snv {

QImage toQImage(const TBandImage& image)
{
    if (image.empty())
        return {};
    // The view borrows the pixels with a stride of four bytes per pixel; copy() detaches the
    // result from image.pixels.
    const QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                      image.width * 4, QImage::Format_ARGB32);
    return view.copy();
}

QImage onWhite(const QImage& image, double opacity)
{
    if (image.isNull())
        return {};
    QImage result(image.size(), QImage::Format_ARGB32);
    // With an opacity below 1, the white fill shows through the drawn image.
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, image);
    return result;
}

} // namespace snv
