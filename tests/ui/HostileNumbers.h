#pragma once

// Texts a user may type or paste where a number is wanted, and the way a
// number box must take them: what the text plainly means when the box can
// hold it, otherwise the value it held before; never NaN or an infinity.

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv::test {

inline QLocale pointLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }
inline QLocale commaLocale() { return QLocale(QLocale::German, QLocale::Germany); }

// Columns "text", "locale" and "meaning" (the number the text plainly means
// in that locale, NaN when it means none): one row per hostile text and
// locale, the row named after both.
inline void addHostileNumberRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("meaning");
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const bool comma : {false, true}) {
        const QLocale locale = comma ? commaLocale() : pointLocale();
        const char* const where = comma ? " (decimal comma)" : " (decimal point)";
        const auto row = [&](const char* name, const QString& text, double meaning) {
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QString::fromLatin1(where)))
                << text << locale << meaning;
        };
        row("empty", "", none);
        row("blanks", "   ", none);
        row("letters", "abc", none);
        row("1,5", "1,5", comma ? 1.5 : none);
        row("1.5", "1.5", comma ? none : 1.5);
        row("nan", "nan", none);
        row("inf", "inf", none);
        row("-inf", "-inf", none);
        row("1e400", "1e400", none);
        row("-1e400", "-1e400", none);
        row("1e-400", "1e-400", none);
        row("huge integer", "123456789012345678901234567890", 1.2345678901234568e29);
        row("huge negative integer", "-123456789012345678901234567890", -1.2345678901234568e29);
        row("negative", "-5", -5);
        row("zero", "0", 0);
        row("two signs", "--5", none);
        row("number then letters", "12abc", none);
    }
}

// Columns "minText", "maxText" and "locale" for a pair of limit edits: each
// hostile text in one edit with a plain level in the other, and limits a
// float cannot step through (far from zero, a few units apart) or whose
// span overflows.
inline void addHostileLimitRows()
{
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QLocale>("locale");
    const char* const texts[] = {"", "abc", "1,5", "1.5", "nan", "inf", "-inf", "1e400", "-1e400", "1e-400",
                                 "123456789012345678901234567890", "-5", "0", "--5"};
    for (const bool comma : {false, true}) {
        const QLocale locale = comma ? commaLocale() : pointLocale();
        const QString where = QString::fromLatin1(comma ? " (decimal comma)" : " (decimal point)");
        for (const char* text : texts) {
            QTest::newRow(qPrintable("min '" + QString::fromLatin1(text) + "'" + where)) << text << "120" << locale;
            QTest::newRow(qPrintable("max '" + QString::fromLatin1(text) + "'" + where)) << "40" << text << locale;
        }
        QTest::newRow(qPrintable("1e17 apart by one step" + where))
            << "100000000000000000" << "100000000000000016" << locale;
        QTest::newRow(qPrintable("1e30 apart by a part in 1e15" + where))
            << "1000000000000000000000000000000" << "1000000000000001000000000000000" << locale;
        QTest::newRow(qPrintable("beyond whole numbers" + where)) << "100000000000000000000" << "900000000000000000000"
                                                                 << locale;
        const QString huge = QString(308, '9'); // just under the largest double
        QTest::newRow(qPrintable("span overflows" + where)) << "-" + huge << huge << locale;
    }
}

// Ends an edit as the user does: Return, then the focus goes elsewhere.
inline void finishEdit(QAbstractSpinBox& box)
{
    QTest::keyClick(&box, Qt::Key_Return);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&box, &out);
}

// Pastes text over the box's whole text: the box judges it all at once.
inline void pasteInto(QAbstractSpinBox& box, const QString& text)
{
    QLineEdit* edit = box.findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->selectAll();
    edit->insert(text);
    finishEdit(box);
}

// Types text over the box's whole text, key by key.
inline void typeInto(QAbstractSpinBox& box, const QString& text)
{
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClicks(&box, text);
    finishEdit(box);
}

// What the box must hold after text meaning `meaning` was pasted over
// `before`: the meaning when the box's range and decimals hold it exactly.
inline double heldAfterPaste(double before, double meaning, double minimum, double maximum, int decimals)
{
    if (std::isnan(meaning) || meaning < minimum || meaning > maximum)
        return before;
    const double scale = std::pow(10.0, decimals);
    return std::round(meaning * scale) / scale == meaning ? meaning : before;
}

// A value in the box's range the hostile texts never mean, to see it kept.
template <typename Box>
double distinctStart(const Box& box)
{
    const double lo = box.minimum();
    const double hi = box.maximum();
    const double middle = std::round(lo + (hi - lo) * 0.37);
    return middle == 0 || middle == -5 ? middle + 2 : middle;
}

// Pastes and then types `text` into the box (each from a distinct start) and
// checks what it holds; the box keeps its locale for the caller to set.
inline void checkDoubleBox(QDoubleSpinBox& box, const char* name, const QString& text, double meaning)
{
    const QByteArray where = QByteArray(name) + " <- '" + text.toLatin1() + "'";
    const double start = distinctStart(box);
    box.setValue(start);
    QCOMPARE(box.value(), start);
    pasteInto(box, text);
    QVERIFY2(std::isfinite(box.value()), where.constData());
    QVERIFY2(box.value() == heldAfterPaste(start, meaning, box.minimum(), box.maximum(), box.decimals()),
             qPrintable(where + " pasted holds " + QByteArray::number(box.value(), 'g', 17)));

    // Typing drops the keys the box refuses, so what stays may be another
    // number: it is still one the box can hold, and what it shows.
    box.setValue(start);
    typeInto(box, text);
    QVERIFY2(std::isfinite(box.value()), where.constData());
    QVERIFY2(box.value() >= box.minimum() && box.value() <= box.maximum(), where.constData());
    QVERIFY2(box.locale().toDouble(box.cleanText()) == box.value(),
             qPrintable(where + " typed shows '" + box.cleanText().toLatin1() + "' but holds "
                        + QByteArray::number(box.value(), 'g', 17)));
}

// A box that takes a whole number out of its range as its nearest limit
// (an order box) says so with clampsToRange.
inline void checkWholeBox(QSpinBox& box, const char* name, const QString& text, double meaning,
                          bool clampsToRange = false)
{
    const QByteArray where = QByteArray(name) + " <- '" + text.toLatin1() + "'";
    // On the box's steps (an order box takes even numbers only).
    const int step = box.singleStep();
    const int start = box.minimum() + step * static_cast<int>(0.37 * (box.maximum() - box.minimum()) / step);
    box.setValue(start);
    pasteInto(box, text);
    double held = heldAfterPaste(start, meaning, box.minimum(), box.maximum(), 0);
    const bool typable = meaning >= 0 || box.minimum() < 0;
    if (clampsToRange && std::round(meaning) == meaning && std::abs(meaning) < 1e9 && typable)
        held = std::clamp(meaning, double(box.minimum()), double(box.maximum()));
    QVERIFY2(box.value() == held,
             qPrintable(where + " pasted holds " + QByteArray::number(box.value())));
    box.setValue(start);
    typeInto(box, text);
    QVERIFY2(box.value() >= box.minimum() && box.value() <= box.maximum(), where.constData());
}

// The box's own limits typed exactly are taken; a step beyond them is not.
// A box with many decimals is stepped beyond by a part in 10^9 of the limit.
inline void checkDoubleBoxLimits(QDoubleSpinBox& box, const char* name)
{
    QLocale written = box.locale();
    written.setNumberOptions(QLocale::OmitGroupSeparator);
    for (const double limit : {box.minimum(), box.maximum()}) {
        const double step = std::max(std::pow(10.0, -box.decimals()), 1e-9 * std::max(1.0, std::abs(limit)));
        const double start = distinctStart(box);
        box.setValue(start);
        pasteInto(box, written.toString(limit, 'f', box.decimals()));
        QVERIFY2(box.value() == limit, qPrintable(QString::fromLatin1(name) + " at its limit holds "
                                                   + QString::number(box.value(), 'g', 17)));
        const double beyond = limit == box.minimum() ? limit - step : limit + step;
        box.setValue(start);
        pasteInto(box, written.toString(beyond, 'f', box.decimals()));
        QVERIFY2(box.value() == start, qPrintable(QString::fromLatin1(name) + " beyond its limit holds "
                                                   + QString::number(box.value(), 'g', 17)));
    }
}

} // namespace snv::test
