#pragma once

#include "ui/dialogs/ExactNumberBox.h"

namespace snv {

// The averaging period's box: it takes only a period the level computation
// can use (1 ms or more, or a whole number of samples at some rate), within
// its range; other text is not taken and the box keeps its value.
class TPeriodBox : public TExactNumberBox {
    Q_OBJECT
public:
    explicit TPeriodBox(QWidget* parent = nullptr);

    // Shows period, also one below the box's usual minimum that the
    // computation can use (from the settings file): the minimum then
    // becomes that period, so it reads back identical.  A period the
    // computation cannot use is not shown; the box keeps its value.
    void setPeriod(double period);

    static constexpr double usualMinimum = 0.1;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
};

} // namespace snv
