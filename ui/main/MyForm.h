#pragma once

#include <QPointF>

namespace snv {

// The window that holds a project frame, as the frame sees it.
class IMyForm {
public:
    virtual ~IMyForm() = default;
    // A point in the window's coordinates in screen coordinates.
    virtual QPointF ClientToScreen(const QPointF& point) const = 0;
};

} // namespace snv
