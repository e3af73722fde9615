#pragma once

#include <QColorDialog>
#include <QDialog>
#include <QPushButton>

#include <cstdint>

namespace snv {

// Picks a colour.  The caller sets cp's colour, shows the dialog and, on OK,
// takes cp's colour.
class TColorPickerForm : public QDialog {
    Q_OBJECT
public:
    explicit TColorPickerForm(QWidget* owner = nullptr);

    // The colour as a 32-bit ARGB value.
    std::uint32_t color() const;
    void setColor(std::uint32_t argb);

private:
    // The controls; each one's objectName is its field's name.
    QColorDialog* cp; // the colour panel, embedded
    QPushButton* btCancel;
    QPushButton* btOK;
};

} // namespace snv
