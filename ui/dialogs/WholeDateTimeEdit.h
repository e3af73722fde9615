#pragma once

#include <QDateTimeEdit>
#include <QString>

#include <optional>

namespace snv {

// A date or time box that takes a date or a time typed or pasted whole.
//
// Qt's boxes take typing section by section: a separator typed after a
// section that completed itself skips the next section, and a day is
// checked against the month shown while it is typed, so "2024/03/12" typed
// over the whole text would read as 2018/03/12.  Here typing that starts
// over the whole text or from its start (where the focus arriving by Tab
// puts it), and a paste, enter one text, shown as typed.  When the edit ends
// (Return, Tab, which then leaves the box, another key that moves, the focus
// leaving, a click) the text is
// read whole in the box's format; a text that is only the start of one (a
// year, an hour and its minutes) is completed with the sections shown
// before; any other text leaves the value as it was.
class TWholeDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TWholeDateTimeEdit(const QDate& date, QWidget* parent = nullptr);
    explicit TWholeDateTimeEdit(const QTime& time, QWidget* parent = nullptr);

    // Whether keys are being gathered as one text.
    bool typingWhole() const { return typing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchTheEdit();
    bool atTheStart() const;
    void beginTyping();
    void showTyped();
    void takeTyped();
    void showValue();
    std::optional<QDateTime> readTyped() const;

    bool typing_ = false;
    QString typed_;
    QString before_; // the text shown when the typing began
};

} // namespace snv
