#pragma once

#include "analysis/BandImage.h"

#include <QImage>

#include <optional>
#include <string>

class QWidget;

namespace snv {

// The engine's ARGB picture as a QImage of its own (a copy).
QImage toQImage(const TBandImage& image);

// The picture blended at the opacity onto white, as a back image shows it.
QImage onWhite(const QImage& image, double opacity);


} // namespace snv
