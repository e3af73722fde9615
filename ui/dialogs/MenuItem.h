#pragma once

#include <QAction>

namespace snv {

class THydrophone;

// A menu item that stands for a recorder (the playback chooser's items).
class TMenuItem : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;

    // The recorder the item stands for; none at first.
    THydrophone* phone() const { return phone_; }
    void setPhone(THydrophone* phone) { phone_ = phone; }

private:
    THydrophone* phone_ = nullptr;
};

} // namespace snv
