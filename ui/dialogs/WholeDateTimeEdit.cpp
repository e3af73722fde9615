#include "ui/dialogs/WholeDateTimeEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace snv {

namespace {

// A key that types text: printable, and not a shortcut (Ctrl alone or Meta;
// Ctrl with Alt is AltGr, which types).
bool typesText(const QKeyEvent& event)
{
    const QString text = event.text();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool shortcut = ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) ||
                          (modifiers & Qt::MetaModifier);
    return !shortcut && !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// The ends of a shown text from each separator that follows a section,
// shortest first: "/01/01" and "/01" of "2018/01/01" give "/01", "/01/01".
QStringList sectionEnds(const QString& shown)
{
    QStringList ends;
    for (qsizetype i = shown.size() - 1; i > 0; --i)
        if (!shown[i].isLetterOrNumber() && shown[i - 1].isLetterOrNumber())
            ends << shown.mid(i);
    return ends;
}

// The numbers of a text, in order: "2024/3/5" gives 2024, 3, 5.
std::vector<qlonglong> numbersOf(const QString& text)
{
    std::vector<qlonglong> numbers;
    QString digits;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i].isDigit()) {
            digits += text[i];
        } else if (!digits.isEmpty()) {
            numbers.push_back(digits.toLongLong());
            digits.clear();
        }
    }
    return numbers;
}

} // namespace

TWholeDateTimeEdit::TWholeDateTimeEdit(const QDate& date, QWidget* parent)
    : QDateTimeEdit(date, parent)
{
    watchTheEdit();
}

TWholeDateTimeEdit::TWholeDateTimeEdit(const QTime& time, QWidget* parent)
    : QDateTimeEdit(time, parent)
{
    watchTheEdit();
}

void TWholeDateTimeEdit::watchTheEdit()
{
    lineEdit()->installEventFilter(this);
}

bool TWholeDateTimeEdit::atTheStart() const
{
    const QLineEdit* edit = lineEdit();
    return edit->hasSelectedText() ? edit->selectionStart() == 0 : edit->cursorPosition() == 0;
}

void TWholeDateTimeEdit::beginTyping()
{
    if (typing_)
        return;
    typing_ = true;
    before_ = lineEdit()->text();
    typed_.clear();
}

// The text as typed; the box does not see it until the edit ends, so that
// it neither reads nor reformats a text that is half typed.
void TWholeDateTimeEdit::showTyped()
{
    QLineEdit* edit = lineEdit();
    const QSignalBlocker blocker(edit);
    edit->setText(typed_);
}

void TWholeDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    // A value set meanwhile (the calendar, the program) ends the typing.
    if (typing_ && lineEdit()->text() != typed_)
        typing_ = false;
    const bool wholeSelected = lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text();
    if (event->matches(QKeySequence::Paste)) {
        const bool appending = typing_;
        beginTyping();
        const QString pasted = QGuiApplication::clipboard()->text().trimmed();
        typed_ = appending ? typed_ + pasted : pasted;
        showTyped();
        return;
    }
    if (typesText(*event) && (typing_ || atTheStart())) {
        beginTyping();
        typed_ += event->text();
        showTyped();
        return;
    }
    const bool erasing = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (erasing && (typing_ || wholeSelected)) {
        const bool appending = typing_;
        beginTyping();
        if (appending && event->key() == Qt::Key_Backspace)
            typed_.chop(1);
        else if (!appending)
            typed_.clear();
        showTyped();
        return;
    }
    if (typing_) {
        if (event->key() == Qt::Key_Escape) {
            typing_ = false;
            showValue();
        } else {
            takeTyped();
        }
    }
    QDateTimeEdit::keyPressEvent(event);
}

// Tab moves from section to section in Qt's boxes; after a text typed
// whole it leaves the box.
bool TWholeDateTimeEdit::focusNextPrevChild(bool next)
{
    if (!typing_)
        return QDateTimeEdit::focusNextPrevChild(next);
    takeTyped();
    return QWidget::focusNextPrevChild(next);
}

void TWholeDateTimeEdit::focusOutEvent(QFocusEvent* event)
{
    takeTyped();
    QDateTimeEdit::focusOutEvent(event);
}

void TWholeDateTimeEdit::mousePressEvent(QMouseEvent* event)
{
    takeTyped();
    QDateTimeEdit::mousePressEvent(event);
}

void TWholeDateTimeEdit::wheelEvent(QWheelEvent* event)
{
    takeTyped();
    QDateTimeEdit::wheelEvent(event);
}

bool TWholeDateTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        takeTyped();
    return QDateTimeEdit::eventFilter(watched, event);
}

void TWholeDateTimeEdit::takeTyped()
{
    if (!typing_)
        return;
    typing_ = false;
    const std::optional<QDateTime> typed = readTyped();
    if (!typed) {
        showValue();
        return;
    }
    const Sections shown = displayedSections();
    if (!(shown & TimeSections_Mask))
        setDate(typed->date());
    else if (!(shown & DateSections_Mask))
        setTime(typed->time());
    else
        setDateTime(*typed);
}

void TWholeDateTimeEdit::showValue()
{
    setDateTime(dateTime());
}

// The typed text read whole, or completed with the ends of the text shown
// before, the shortest end first.  A text is read only when the value it
// gives shows every number typed: the box would take 2023/02/29 as the
// 28th.
std::optional<QDateTime> TWholeDateTimeEdit::readTyped() const
{
    const QString typed = typed_.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    QStringList candidates{typed};
    for (const QString& end : sectionEnds(before_))
        candidates << typed + end;
    for (const QString& candidate : candidates) {
        QString text = candidate;
        int position = static_cast<int>(text.size());
        if (validate(text, position) != QValidator::Acceptable)
            continue;
        const QDateTime read = dateTimeFromText(text);
        if (read.isValid() && numbersOf(textFromDateTime(read)) == numbersOf(candidate))
            return read;
    }
    return std::nullopt;
}

} // namespace snv
