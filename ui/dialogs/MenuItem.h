#pragma once

#include <QAction>

namespace snv {

class THydrophone;

// A menu item that stands for a recorder (the playback chooser's items).
class TMenuItem : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;

    THydrophone* phone = nullptr;
};

} // namespace snv
