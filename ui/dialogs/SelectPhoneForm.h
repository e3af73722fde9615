#pragma once

#include "core/ColourMap.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace snv {

// A recorder as the chooser lists it.
struct TRecorderChoice {
    std::string id;
    TAlphaColor colour = 0xFF000000;
};

// Chooses one recorder (for a WAV export).  The caller fills the recorders
// and reads the chosen id.
class TSelectPhoneForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectPhoneForm(QWidget* owner = nullptr);

    // The recorders in project order, the first proposed.
    void setRecorders(const std::vector<TRecorderChoice>& recorders);
    // nullopt when no recorder is chosen.
    std::optional<std::string> chosenId() const;

private:
    // The controls; each one's objectName is its field's name.
    QComboBox* cbHydrophones;
    QPushButton* btCancel;
    QPushButton* btOK;
};

} // namespace snv
