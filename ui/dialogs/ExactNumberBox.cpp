#include "ui/dialogs/ExactNumberBox.h"

#include <QLocale>

namespace snv {

namespace {
// Enough decimals for every value from 0.1 up to keep 17 significant digits.
constexpr int allDecimals = 17;
} // namespace

TExactNumberBox::TExactNumberBox(QWidget* parent)
    : TNumberBox(parent)
{
    setDecimals(allDecimals);
}

QString TExactNumberBox::textFromValue(double value) const
{
    QLocale shown = locale();
    shown.setNumberOptions(shown.numberOptions() | QLocale::OmitGroupSeparator);
    return shown.toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace snv
