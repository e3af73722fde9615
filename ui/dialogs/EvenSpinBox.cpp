#include "ui/dialogs/EvenSpinBox.h"

#include <algorithm>

namespace snv {

TEvenSpinBox::TEvenSpinBox(QWidget* parent)
    : TWholeNumberBox(parent)
{
    setSingleStep(2);
}

QValidator::State TEvenSpinBox::validate(QString& input, int& pos) const
{
    const QValidator::State state = TWholeNumberBox::validate(input, pos);
    if (state != QValidator::Acceptable)
        return state;
    return valueFromText(input) % 2 == 0 ? QValidator::Acceptable : QValidator::Intermediate;
}

void TEvenSpinBox::fixup(QString& input) const
{
    if (holdsGroupSeparator(input, locale()))
        return;
    bool ok = false;
    const int value = locale().toInt(input.trimmed(), &ok);
    if (ok)
        input = textFromValue(evenValueWithin(value, minimum(), maximum()));
    else
        TWholeNumberBox::fixup(input);
}

int evenValueWithin(int value, int minimum, int maximum)
{
    if (value % 2 != 0)
        value += 1;
    return std::clamp(value, minimum, maximum);
}

} // namespace snv
