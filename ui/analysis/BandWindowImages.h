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

// Asks for a file name ("jpg images|*.jpg|All files|*.*", default "jpg") and
// writes a screenshot of the widget there, the format by the extension.  The
// chosen name, or none when cancelled; a failed write says so in a message.
std::optional<std::string> saveWidgetImage(QWidget& widget);

} // namespace snv
