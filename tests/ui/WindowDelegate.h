#pragma once

#include "ui/main/MyForm.h"

#include <QWidget>

namespace snv::test {

// The window a test puts a project frame in.
class WindowDelegate final : public IMyForm {
public:
    explicit WindowDelegate(QWidget& window) : window_(window) {}
    QPointF ClientToScreen(const QPointF& point) const override { return window_.mapToGlobal(point); }

private:
    QWidget& window_;
};

} // namespace snv::test
