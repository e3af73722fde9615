#pragma once

#include <QDoubleSpinBox>
#include <QLocale>
#include <QSpinBox>
#include <QString>

namespace snv {

// Number boxes that take a number only as the user's locale writes its
// decimals.  A thousands separator is taken for what it almost always is
// in a short number typed by hand, the other decimal separator: "1,5"
// where '.' marks the decimals (or "1.5" where ',' does) would otherwise
// silently read as 15.  Such text is not taken: the box keeps its value
// when the edit ends.
class TNumberBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TNumberBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

class TWholeNumberBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TWholeNumberBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// The number the box shows, also while an edit is under way, or NaN while
// its text is no number it takes (left empty, unfinished): what a command
// acting on the box as shown must refuse.
double shownNumber(const QDoubleSpinBox& box);

// Whether text holds the locale's thousands separator.
bool holdsGroupSeparator(const QString& text, const QLocale& locale);

} // namespace snv
