#include "ui/dialogs/NumberBox.h"

#include <limits>

namespace snv {

namespace {

// What the box's own validation says, unless the text holds a thousands
// separator: then the text is unfinished, never taken.
QValidator::State withoutGroupSeparator(QValidator::State state, const QString& input, const QLocale& locale)
{
    if (state != QValidator::Invalid && holdsGroupSeparator(input, locale))
        return QValidator::Intermediate;
    return state;
}

} // namespace

TNumberBox::TNumberBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
}

QValidator::State TNumberBox::validate(QString& input, int& pos) const
{
    return withoutGroupSeparator(QDoubleSpinBox::validate(input, pos), input, locale());
}

// The spin box's own fix-up drops thousands separators, which would read
// "1,5" as 15 after all.
void TNumberBox::fixup(QString& input) const
{
    if (!holdsGroupSeparator(input, locale()))
        QDoubleSpinBox::fixup(input);
}

TWholeNumberBox::TWholeNumberBox(QWidget* parent)
    : QSpinBox(parent)
{
}

QValidator::State TWholeNumberBox::validate(QString& input, int& pos) const
{
    return withoutGroupSeparator(QSpinBox::validate(input, pos), input, locale());
}

void TWholeNumberBox::fixup(QString& input) const
{
    if (!holdsGroupSeparator(input, locale()))
        QSpinBox::fixup(input);
}

// Read from the text: a box that follows the keys only when an edit ends
// still holds the value from before it.
double shownNumber(const QDoubleSpinBox& box)
{
    return box.hasAcceptableInput() ? box.valueFromText(box.cleanText()) : std::numeric_limits<double>::quiet_NaN();
}

bool holdsGroupSeparator(const QString& text, const QLocale& locale)
{
    const QString group = locale.groupSeparator();
    return !group.isEmpty() && group != locale.decimalPoint() && text.contains(group);
}

} // namespace snv
