#include "ui/dialogs/PeriodBox.h"

#include "core/AveragingPeriod.h"

#include <algorithm>

namespace snv {

TPeriodBox::TPeriodBox(QWidget* parent)
    : TExactNumberBox(parent)
{
    setRange(usualMinimum, maxAveragingPeriod);
}

void TPeriodBox::setPeriod(double period)
{
    if (!isUsableAveragingPeriod(period))
        return;
    setMinimum(std::min(usualMinimum, period));
    setValue(period);
}

QValidator::State TPeriodBox::validate(QString& input, int& pos) const
{
    const QValidator::State state = TExactNumberBox::validate(input, pos);
    if (state == QValidator::Acceptable && !isUsableAveragingPeriod(valueFromText(input)))
        return QValidator::Intermediate;
    return state;
}

} // namespace snv
