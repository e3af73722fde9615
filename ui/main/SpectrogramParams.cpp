#include "ui/main/SpectrogramParams.h"

namespace snv {

void TSpectrogramParams::clear()
{
    zoom = 0;
    centerTime = std::numeric_limits<double>::quiet_NaN();
    mouseDown = false;
    mouseX = std::numeric_limits<float>::quiet_NaN();
    cache.clear();
    cacheZoom10.clear();
    cacheZoom100.clear();
    cacheZoom1000.clear();
}

} // namespace snv
