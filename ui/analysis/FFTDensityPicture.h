#pragma once

#include "analysis/SpectralDensity.h"
#include "core/ColourMap.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <qcustomplot.h>

namespace snv {

// The density map lies behind the spectra blended at this opacity over white.
inline constexpr double densityOpacity = 0.6;

// The colour of a density share (0 ... 1) as it appears behind the spectra.
QColor densityDisplayColour(const TColourMap& colours, double share);
// The density picture blended over white, cells enlarged so the chart's
// smooth scaling keeps their edges.
QPixmap densityPixmap(const TArgbImage& picture);
// The colour bar's gradient, in the colours the picture shows.
QCPColorGradient densityGradient(const TColourMap& colours);
// An engine picture as a Qt image (shares nothing with it).
QImage argbQImage(const TArgbImage& picture);

} // namespace snv
