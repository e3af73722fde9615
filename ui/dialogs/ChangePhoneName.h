#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace snv {

// Chooses a recorder and a new recorder id for a level file made from a
// selection.  The caller fills the recorder ids and reads the chosen one and
// the new name; Cancel, Escape or the close button make no file.
class TChangePhoneName : public QDialog {
    Q_OBJECT
public:
    explicit TChangePhoneName(QWidget* owner = nullptr);

    // The ids in order, the first proposed.
    void setRecorderIds(const std::vector<std::string>& ids);
    // nullopt when no recorder is chosen.
    std::optional<std::string> chosenId() const;
    std::string newName() const;

private:
    // The controls; each one's objectName is its field's name.
    QComboBox* cbHydrophones;
    QLineEdit* edNewName;
    QPushButton* btOK;
    QPushButton* btCancel;
};

} // namespace snv
