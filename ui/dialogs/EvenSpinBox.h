#pragma once

#include "ui/dialogs/NumberBox.h"

namespace snv {

// A spin box of even whole numbers: it steps by 2, and a typed odd number is
// taken as the next even one.
class TEvenSpinBox : public TWholeNumberBox {
    Q_OBJECT
public:
    explicit TEvenSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// An odd value raised to the next even one, then kept within [minimum, maximum].
int evenValueWithin(int value, int minimum, int maximum);

} // namespace snv
