#pragma once

#include "ui/dialogs/NumberBox.h"

namespace snv {

// A number box that holds any value it is given exactly (it keeps all the
// digits a double has) and shows it in its shortest form: a value put in
// reads back identical, so opening and closing a dialog changes nothing.
class TExactNumberBox : public TNumberBox {
    Q_OBJECT
public:
    explicit TExactNumberBox(QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
};

} // namespace snv
