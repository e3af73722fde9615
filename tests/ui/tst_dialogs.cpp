// The small dialogs: their controls, validation and read-back.

#include "Controls.h"
#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "HostileNumbers.h"
#include "Screenshot.h"
#include "support/RecordingFakes.h"

#include "core/AveragingPeriod.h"
#include "core/DateTime.h"
#include "core/FormatSettings.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/ChangePhoneName.h"
#include "ui/dialogs/ColorPickerForm.h"
#include "ui/dialogs/EvenSpinBox.h"
#include "ui/dialogs/MenuItem.h"
#include "ui/dialogs/SelectPhoneForm.h"
#include "ui/dialogs/TagForm.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/dialogs/WAVImportParams.h"
#include "ui/main/MessagesForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace snv;
using snv::test::ui;

namespace {

// Lists the captions of the WAV import form's channel buttons in the order channelButtons() yields
// them, so a test can compare the whole layout at once, e.g. {"Right", "Left"} for stereo.
QStringList buttonTexts(const TWAVImportParams& form)
{
    QStringList texts;
    for (QRadioButton* button : form.channelButtons())
        texts << button->text();
    return texts;
}

// Collects the captions of the checked channel buttons only; a result with exactly one entry shows
// the radio group holds a single choice, while an empty or two-entry list would show a stale or
// doubled tick.
QStringList tickedTexts(const TWAVImportParams& form)
{
    QStringList texts;
    for (QRadioButton* button : form.channelButtons())
        if (button->isChecked())
            texts << button->text();
    return texts;
}

// Finds the channel button with the given caption, or nullptr when none matches; callers use the
// result without a null check, so they pass only captions the layout in force is expected to hold.
QRadioButton* buttonWithText(const TWAVImportParams& form, const QString& text)
{
    for (QRadioButton* button : form.channelButtons())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// Each private slot is a Qt Test function; a slot ending in _data supplies the rows for the slot
// of the same name without the suffix, whose QFETCH lines read those rows column by column.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:

    // Tag dialog -------------------------------------------------------------

    void tagDialogValidation_data()
    {
        // Columns: the text put in each field, whether OK should leave the dialog accepted, and
        // the exact list of messages the recording box should hold afterwards.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("exclude");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("messages");
        // An empty name is refused with exactly one message and must leave the tag as it was.
        QTest::newRow("no name") << "" << "a comment" << true << false
                                 << QStringList{"You must provide a name for the tag"};
        QTest::newRow("name") << "Ship passing" << "close pass\nsecond line" << true << true << QStringList{};
        // A name of one space is accepted, so the check is on emptiness of the text as typed, not
        // on trimmed text.
        QTest::newRow("blank name is a name") << " " << "" << false << true << QStringList{};
    }
    void tagDialogValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, comment);
        QFETCH(bool, exclude);
        QFETCH(bool, accepted);
        QFETCH(QStringList, messages);
        // The message box is passed in, so validation messages land in box.messages rather than in
        // a modal window that would block the test.
        test::RecordingMessageBox box;
        TTag tag{encodeDateTime({2019, 3, 12, 22, 15, 30, 0}), encodeDateTime({2019, 3, 12, 23, 0, 0, 0}), "old",
                 "old comment", false};
        // A copy taken before the dialog edits the tag through its pointer, so the refused case
        // can prove nothing was written back.
        const TTag before = tag;
        TTagForm form(nullptr, box);
        form.setTag(&tag);
        // FormShow loads the tag's fields into the controls; the two checks after it confirm this
        // before the fields are overwritten.
        form.FormShow();
        QCOMPARE(ui(form).edName->text(), QString("old"));
        QCOMPARE(ui(form).mmComment->toPlainText(), QString("old comment"));
        ui(form).edName->setText(name);
        ui(form).mmComment->setPlainText(comment);
        ui(form).cbExcludeFromCalcs->setChecked(exclude);
        // Clicking OK runs the same validation path a user takes, rather than calling accept
        // directly.
        ui(form).btOk->click();

        // The result is compared as a bool, so one column covers both Accepted and Rejected.
        QCOMPARE(form.result() == QDialog::Accepted, accepted);
        QStringList shown;
        // Messages are recorded as std::string and converted so the whole list is compared at
        // once, which also catches an extra or repeated message.
        for (const std::string& m : box.messages)
            shown << QString::fromStdString(m);
        QCOMPARE(shown, messages);
        // On acceptance all three fields are written into the tag; on refusal each must still
        // equal the copy taken before.
        if (accepted) {
            QCOMPARE(QString::fromStdString(tag.name), name);
            QCOMPARE(QString::fromStdString(tag.comment), comment);
            QCOMPARE(tag.exclude, exclude);
        } else {
            QCOMPARE(tag.name, before.name);
            QCOMPARE(tag.comment, before.comment);
            QCOMPARE(tag.exclude, before.exclude);
        }
    }

    void tagDialogCancelLeavesTheTag()
    {
        // The tag starts with exclude true, so unticking the box is a real change that Cancel must
        // drop.
        TTag tag{1, 2, "kept", "comment", true};
        test::RecordingMessageBox box;
        TTagForm form(nullptr, box);
        form.setTag(&tag);
        form.FormShow();
        ui(form).edName->setText("changed");
        ui(form).cbExcludeFromCalcs->setChecked(false);
        ui(form).btCancel->click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(tag.name, std::string("kept"));
        QVERIFY(tag.exclude);
        QCOMPARE(form.windowTitle(), QString("Tag data"));
    }

    void tagTimeText_data()
    {
        // The time label prints both ends of the tag's span with the separators from the format
        // settings; only the separators change between rows.
        QTest::addColumn<QChar>("dateSeparator");
        QTest::addColumn<QChar>("timeSeparator");
        QTest::addColumn<QString>("text");
        // Dates print year first and times in 24-hour form, each date written out separately.
        QTest::newRow("invariant") << QChar('/') << QChar(':')
                                   << "Time: 2019/03/12 22:15:30 to 2019/03/13 01:02:03";
        QTest::newRow("user separators") << QChar('.') << QChar('.')
                                         << "Time: 2019.03.12 22.15.30 to 2019.03.13 01.02.03";
    }
    void tagTimeText()
    {
        QFETCH(QChar, dateSeparator);
        QFETCH(QChar, timeSeparator);
        QFETCH(QString, text);
        TFormatSettings format;
        // QChar holds a UTF-16 code unit and the settings take a char, so the cast keeps only its
        // low byte, enough for the ASCII separators used here.
        format.dateSeparator = static_cast<char>(dateSeparator.unicode());
        format.timeSeparator = static_cast<char>(timeSeparator.unicode());
        // The end falls on the next day, so the label must print two different dates, not one date
        // for both times.
        TTag tag{encodeDateTime({2019, 3, 12, 22, 15, 30, 0}), encodeDateTime({2019, 3, 13, 1, 2, 3, 0}), "t", "",
                 false};
        test::RecordingMessageBox box;
        TTagForm form(nullptr, box);
        form.setTag(&tag);
        // setFormat comes before FormShow so the label is built with these separators.
        form.setFormat(format);
        form.FormShow();
        QCOMPARE(ui(form).lbTime->text(), text);
    }

    // WAV import dialog ------------------------------------------------------

    void wavImportChannels_data()
    {
        // For each channel count: the button captions in listed order, the one caption expected to
        // be ticked, and the dialog height in pixels.
        QTest::addColumn<int>("channels");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<int>("height");
        // The heights follow 240 + 20 per channel: 260 for one, 280 for two, 320 for four.
        QTest::newRow("mono") << 1 << QStringList{"Channel 1"} << "Channel 1" << 260;
        // Stereo buttons are captioned Right and Left instead of numbered, listed from the highest
        // channel down as with four channels, where Channel 4 comes first.
        QTest::newRow("stereo") << 2 << QStringList{"Right", "Left"} << "Left" << 280;
        QTest::newRow("four") << 4 << QStringList{"Channel 4", "Channel 3", "Channel 2", "Channel 1"} << "Channel 1"
                              << 320;
    }
    void wavImportChannels()
    {
        QFETCH(int, channels);
        QFETCH(QStringList, buttons);
        QFETCH(QString, ticked);
        QFETCH(int, height);
        test::RecordingMessageBox box;
        TWAVImportParams form(nullptr, box);
        // An earlier showing with other buttons and another channel.
        form.setNumberOfChannels(3);
        form.FormShow();
        form.rbClick(buttonWithText(form, "Channel 3"));
        QCOMPARE(form.channel(), 2);

        form.setNumberOfChannels(channels);
        form.FormShow();
        // After the second FormShow the choice is back to index 0, and the only ticked button is
        // the first channel's (Left for stereo).
        QCOMPARE(form.channel(), 0);
        QCOMPARE(buttonTexts(form), buttons);
        QCOMPARE(tickedTexts(form), QStringList{ticked});
        QCOMPARE(form.height(), height);
        // The width stays 240 whatever the channel count.
        QCOMPARE(form.width(), 240);
    }

    // Right maps to activeChannel 1 and Left to 0; clicking back to Left also checks that Right is
    // unticked again.
    void wavImportStereoRight()
    {
        test::RecordingMessageBox box;
        TWAVImportParams form(nullptr, box);
        form.setNumberOfChannels(2);
        form.FormShow();
        buttonWithText(form, "Right")->click();
        QCOMPARE(tickedTexts(form), QStringList{"Right"});
        QCOMPARE(form.getParams().activeChannel, 1);
        buttonWithText(form, "Left")->click();
        QCOMPARE(tickedTexts(form), QStringList{"Left"});
        QCOMPARE(form.getParams().activeChannel, 0);
    }

    void wavImportValidation_data()
    {
        // An empty hydrophone id is refused with exactly one message; a typed id is accepted
        // without any.
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("messageCount");
        QTest::newRow("empty id") << "" << false << 1;
        QTest::newRow("typed id") << "H7" << true << 0;
    }
    void wavImportValidation()
    {
        QFETCH(QString, sourceId);
        QFETCH(bool, accepted);
        QFETCH(int, messageCount);
        test::RecordingMessageBox box;
        TWAVImportParams form(nullptr, box);
        form.setNumberOfChannels(1);
        form.FormShow();
        // setEditText fills the combo box's edit field as typing would, with no need for a
        // matching item in its list.
        ui(form).ceSourceID->setEditText(sourceId);
        ui(form).btOK->click();
        QCOMPARE(form.result() == QDialog::Accepted, accepted);
        QCOMPARE(static_cast<int>(box.messages.size()), messageCount);
        // front() is read only when a message is expected, so an empty vector is never touched.
        if (messageCount)
            QCOMPARE(box.messages.front(), std::string("Please enter a hydrophone id"));
    }

    // A start date or time typed over the whole text, typed after the focus
    // arrived by Tab, typed after the text was erased, or pasted, is taken
    // whole; the start of one (a year, an hour) changes what it names; any
    // other text leaves the value.  The edit ends with Tab, and the dialog
    // is accepted with Return from the time box.
    void wavImportStartTypedWhole_data()
    {
        QTest::addColumn<bool>("time");       // the time box, else the date box
        // The pattern letters are the format settings' own, not Qt's: mm is the month in a date
        // pattern and nn the minutes in a time pattern.
        QTest::addColumn<QString>("pattern"); // shortDatePattern or longTimePattern
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<QDateTime>("after");
        // Date rows keep the time at noon and time rows keep the date at 2018-01-01, so only the
        // box under test differs between before and after.
        const QTime noon(12, 0, 0);
        const QDate day(2018, 1, 1);
        // date adds a row for the date box with the given pattern; time adds one for the time box,
        // always with the pattern hh:nn:ss.
        const auto date = [&](const char* name, const char* pattern, const char* how, const char* text, QDate from,
                              QDate to) {
            QTest::newRow(name) << false << pattern << how << text << QDateTime(from, noon) << QDateTime(to, noon);
        };
        const auto time = [&](const char* name, const char* how, const char* text, QTime from, QTime to) {
            QTest::newRow(name) << true << "hh:nn:ss" << how << text << QDateTime(day, from) << QDateTime(day, to);
        };
        const QDate start(2018, 1, 1);
        const QDate target(2024, 3, 12);
        date("date typed over all", "yyyy/mm/dd", "all", "2024/03/12", start, target);
        date("date typed after Tab", "yyyy/mm/dd", "tab", "2024/03/12", start, target);
        date("date typed after erasing", "yyyy/mm/dd", "erase", "2024/03/12", start, target);
        date("date pasted", "yyyy/mm/dd", "paste", "2024/03/12", start, target);
        date("date pasted after Tab", "yyyy/mm/dd", "tab paste", "2024/03/12", start, target);
        // Fields without leading zeros still read as month 3, day 5.
        date("short fields", "yyyy/mm/dd", "all", "2024/3/5", start, QDate(2024, 3, 5));
        // Starting from 2018-02-01, whose month has 28 days, day 31 is taken only if the whole
        // text is read together rather than field by field into the month shown.
        date("day first, longer than the month shown", "dd/mm/yyyy", "all", "31/03/2024", QDate(2018, 2, 1),
             QDate(2024, 3, 31));
        // Likewise 29 February exists in 2024 but not in 2018, the year shown when typing starts.
        date("leap day over a year without one", "dd/mm/yyyy", "tab", "29/02/2024", QDate(2018, 2, 1),
             QDate(2024, 2, 29));
        date("month first", "mm/dd/yyyy", "all", "12/31/2024", start, QDate(2024, 12, 31));
        // Typing the year alone keeps the month and day shown, so 2025 over 2018-06-15 gives
        // 2025-06-15.
        date("year alone", "yyyy/mm/dd", "tab", "2025", QDate(2018, 6, 15), QDate(2025, 6, 15));
        // Texts naming no real date (month 13, 29 February in 2023, or letters) leave the date as
        // it was.
        date("no such month", "yyyy/mm/dd", "all", "2024/13/12", start, start);
        date("no such day", "yyyy/mm/dd", "all", "2023/02/29", start, start);
        date("letters", "yyyy/mm/dd", "all", "abc", start, start);
        // 16:54:00 is the time the dialog starts with, as wavImportParamsAndKeptValues checks.
        const QTime shown(16, 54, 0);
        time("time typed over all", "all", "09:00:00", shown, QTime(9, 0, 0));
        time("time typed after Tab", "tab", "09:00:00", shown, QTime(9, 0, 0));
        time("time typed after erasing", "erase", "09:00:00", shown, QTime(9, 0, 0));
        time("time pasted", "paste", "23:59:59", shown, QTime(23, 59, 59));
        time("time of single digits", "all", "9:5:7", shown, QTime(9, 5, 7));
        // The hour alone replaces only the hour: 9 over 16:54:00 gives 09:54:00.
        time("hour alone", "tab", "9", shown, QTime(9, 54, 0));
        time("hour and minutes", "all", "9:30", shown, QTime(9, 30, 0));
        // 25 names no hour, so the time shown stays.
        time("no such hour", "all", "25:00:00", shown, shown);
    }
    void wavImportStartTypedWhole()
    {
        QFETCH(bool, time);
        QFETCH(QString, pattern);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QDateTime, before);
        QFETCH(QDateTime, after);
        test::RecordingMessageBox box;
        TWAVImportParams form(nullptr, box);
        form.setNumberOfChannels(1);
        // Starting from the form's own format changes only the pattern under test and leaves every
        // other setting as the dialog has it.
        TFormatSettings format = form.format();
        if (time)
            format.longTimePattern = pattern.toStdString();
        else
            format.shortDatePattern = pattern.toStdString();
        form.setFormat(format);
        // An id is filled in so the Return at the end passes the id check; without it the dialog
        // would show a message and reject.
        ui(form).ceSourceID->setEditText("H1");
        ui(form).deStart->setDate(before.date());
        ui(form).teStart->setTime(before.time());
        // The real window is shown and activated because keyboard focus and key events need an
        // active window.
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // edit is the box under test; each branch below brings it the focus with its text ready to
        // be replaced.
        QDateTimeEdit* edit = time ? ui(form).teStart : ui(form).deStart;
        if (how.startsWith("tab")) {
            // From the box before; the date box's own Tab goes from section
            // to section, so the time box is given the focus as Tab gives it.
            if (time) {
                // Giving the focus with TabFocusReason makes the time box react as it does when
                // Tab brings the focus.
                edit->setFocus(Qt::TabFocusReason);
            } else {
                ui(form).ceSourceID->setFocus();
                QTRY_VERIFY(ui(form).ceSourceID->hasFocus());
                // For the date box a real Tab from the id box moves the focus, which also shows
                // the tab order puts the date box next.
                QTest::keyClick(ui(form).ceSourceID, Qt::Key_Tab);
            }
            // QTRY_VERIFY polls because focus changes arrive through the event loop.
            QTRY_VERIFY(edit->hasFocus());
        } else {
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            // Ctrl+A selects the whole text, so what is typed or pasted replaces it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        }
        if (how == "erase")
            QTest::keyClick(edit, Qt::Key_Backspace);
        if (how.endsWith("paste")) {
            // The system clipboard is used, so the paste goes through the box's own paste
            // handling.
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, text);
        }
        if (!time) {
            // Tab ends the date edit, which must commit the text, and must land in the time box,
            // where Return is sent in every row.
            QTest::keyClick(edit, Qt::Key_Tab);
            QVERIFY(ui(form).teStart->hasFocus());
        }
        // Return triggers the default button, so acceptance and the commit of the typed text are
        // checked together.
        QTest::keyClick(ui(form).teStart, Qt::Key_Return); // the dialog's default button
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(ui(form).deStart->date(), after.date());
        QCOMPARE(ui(form).teStart->time(), after.time());
        const QDate d = after.date();
        const QTime t = after.time();
        // getParams must carry the same moment as the two boxes, encoded from calendar fields with
        // zero milliseconds.
        QCOMPARE(form.getParams().startTime,
                 encodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0}));
        // Neither the id check nor the date or time may have shown a message.
        QVERIFY(box.messages.empty());
    }

    // The start date and time take no text that is not a date or a time:
    // the recording's start stays a date-time.
    void wavImportStartHostileText_data() { test::addHostileNumberRows(); }
    void wavImportStartHostileText()
    {
        // The rows come from the shared hostile-number table; only the text and locale columns are
        // read here.
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        test::RecordingMessageBox box;
        TWAVImportParams form(nullptr, box);
        form.setNumberOfChannels(1);
        form.FormShow();
        // An empty hostile text would fail the id check, so H1 is used then; otherwise the hostile
        // text itself goes in as the id.
        ui(form).ceSourceID->setEditText(text.isEmpty() ? QStringLiteral("H1") : text);
        // Each box gets the row's locale, so locale-specific separators and digits are tried
        // against both the date and the time box.
        for (QDateTimeEdit* edit : std::initializer_list<QDateTimeEdit*>{ui(form).deStart, ui(form).teStart}) {
            edit->setLocale(locale);
            test::typeInto(*edit, text);
            // Whatever the box did with the text, its date-time must still be valid.
            QVERIFY(edit->dateTime().isValid());
        }
        const TWAVMeta meta = form.getParams();
        QVERIFY(std::isfinite(meta.startTime));
        QVERIFY(meta.startTime >= encodeDateTime({1752, 9, 14, 0, 0, 0, 0}));
    }

    void wavImportParamsAndKeptValues()
    {
        test::RecordingMessageBox box;
        TWAVImportParams form(nullptr, box);
        // The boxes hold 2018-01-01 16:54:00 from construction, before any FormShow.
        QCOMPARE(ui(form).deStart->date(), QDate(2018, 1, 1));
        QCOMPARE(ui(form).teStart->time(), QTime(16, 54, 0));
        // The list already holds H1 and H2 and H9 is typed over it, showing getParams reads the
        // edit text, not only listed items.
        ui(form).ceSourceID->addItems({"H1", "H2"});
        form.setNumberOfChannels(1);
        form.FormShow();
        ui(form).ceSourceID->setEditText("H9");
        ui(form).deStart->setDate(QDate(2023, 4, 1));
        ui(form).teStart->setTime(QTime(12, 34, 56));
        const TWAVMeta meta = form.getParams();
        QCOMPARE(meta.hydrophoneId, std::string("H9"));
        QCOMPARE(meta.startTime, encodeDateTime({2023, 4, 1, 12, 34, 56, 0}));

        // A second showing with another channel count must keep the typed id and the start, unlike
        // the channel choice, which resets (wavImportChannels).
        form.setNumberOfChannels(2);
        form.FormShow(); // a later showing keeps id, date and time
        QCOMPARE(ui(form).ceSourceID->currentText(), QString("H9"));
        QCOMPARE(form.getParams().startTime, meta.startTime);
    }

    void wavImportDateFormatFollowsTheUser()
    {
        TFormatSettings format;
        format.dateSeparator = '.';
        format.shortDatePattern = "dd/mm/yyyy";
        format.timeSeparator = ':';
        format.longTimePattern = "hh:nn:ss";
        test::RecordingMessageBox box;
        TWAVImportParams form(nullptr, box);
        form.setFormat(format);
        form.FormShow();
        // The settings' letters are translated to Qt's and the '/' replaced by the date separator:
        // dd/mm/yyyy with '.' shows as dd.MM.yyyy, and hh:nn:ss as HH:mm:ss.
        QCOMPARE(ui(form).deStart->displayFormat(), QString("dd.MM.yyyy"));
        QCOMPARE(ui(form).teStart->displayFormat(), QString("HH:mm:ss"));
    }

    // Analysis set-up dialog -------------------------------------------------

    void setUpLinks_data()
    {
        // Each row names a checkbox, the state one click should bring it to, and the controls
        // whose enabled state must then match that state.
        QTest::addColumn<QString>("checkBox");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("linked");
        // Both states are tried for each checkbox, so a link that only enables, or only disables,
        // is caught.
        QTest::newRow("high-pass off") << "cbHighPass" << false << QStringList{"nbHighPass", "sbHPFilterOrder"};
        QTest::newRow("high-pass on") << "cbHighPass" << true << QStringList{"nbHighPass", "sbHPFilterOrder"};
        QTest::newRow("low-pass on") << "cbLowPass" << true << QStringList{"nbLowPass", "sbLPFilterOrder"};
        QTest::newRow("low-pass off") << "cbLowPass" << false << QStringList{"nbLowPass", "sbLPFilterOrder"};
        QTest::newRow("events on") << "cbEnableEventDetection" << true
                                   << QStringList{"nbDetectionThreshold", "cbDetectionType", "cbTriggerSlope",
                                                  "nbDetectionSlope"};
        QTest::newRow("events off") << "cbEnableEventDetection" << false
                                    << QStringList{"nbDetectionThreshold", "cbDetectionType", "cbTriggerSlope",
                                                   "nbDetectionSlope"};
    }
    void setUpLinks()
    {
        QFETCH(QString, checkBox);
        QFETCH(bool, ticked);
        QFETCH(QStringList, linked);
        TAnalysisOptionsForm form;
        // Names map to the form's widgets so the data rows can refer to controls by name.
        const std::map<QString, QWidget*> controls = {
            {"cbHighPass", ui(form).cbHighPass},
            {"cbLowPass", ui(form).cbLowPass},
            {"cbEnableEventDetection", ui(form).cbEnableEventDetection},
            {"nbHighPass", ui(form).nbHighPass},
            {"sbHPFilterOrder", ui(form).sbHPFilterOrder},
            {"nbLowPass", ui(form).nbLowPass},
            {"sbLPFilterOrder", ui(form).sbLPFilterOrder},
            {"nbDetectionThreshold", ui(form).nbDetectionThreshold},
            {"cbDetectionType", ui(form).cbDetectionType},
            {"cbTriggerSlope", ui(form).cbTriggerSlope},
            {"nbDetectionSlope", ui(form).nbDetectionSlope}};
        auto* box = qobject_cast<QCheckBox*>(controls.at(checkBox));
        // The box is first set to the opposite state and then clicked, so the click always changes
        // it and runs the handler a user's click runs.
        box->setChecked(!ticked);
        box->click(); // as the user does
        QCOMPARE(box->isChecked(), ticked);
        for (const QString& name : linked)
            QVERIFY2(controls.at(name)->isEnabled() == ticked, qPrintable(name));
    }

    void setUpRanges_data()
    {
        // Each row sets a value directly and reads back what the box keeps: values out of range
        // are clamped to the nearest limit, e.g. a period of 0.01 becomes 0.1 and 2e6 becomes 1e6.
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("kept");
        QTest::newRow("period below") << "nbPeriod" << 0.01 << 0.1;
        QTest::newRow("period above") << "nbPeriod" << 2e6 << 1e6;
        QTest::newRow("period inside") << "nbPeriod" << 0.5 << 0.5;
        QTest::newRow("high-pass below") << "nbHighPass" << 0.5 << 1.0;
        QTest::newRow("high-pass above") << "nbHighPass" << 200000.0 << 100000.0;
        QTest::newRow("low-pass below") << "nbLowPass" << -1.0 << 0.0;
        QTest::newRow("low-pass above") << "nbLowPass" << 2e6 << 1e6;
        // Orders above 20 are refused by the level computation's filter design.
        QTest::newRow("order above") << "sbHPFilterOrder" << 30.0 << 20.0;
        // 22 and 24 are even but still above 20, so they too become 20; order 0 rises to the
        // lowest order, 2.
        QTest::newRow("high-pass order 22") << "sbHPFilterOrder" << 22.0 << 20.0;
        QTest::newRow("low-pass order 24") << "sbLPFilterOrder" << 24.0 << 20.0;
        QTest::newRow("order at the top") << "sbLPFilterOrder" << 20.0 << 20.0;
        QTest::newRow("order below") << "sbLPFilterOrder" << 0.0 << 2.0;
        QTest::newRow("lines below") << "nbMinFFTLinesInBand" << 0.0 << 1.0;
        QTest::newRow("lines above") << "nbMinFFTLinesInBand" << 150.0 << 99.0;
        QTest::newRow("threshold below") << "nbDetectionThreshold" << 0.0 << 1.0;
        QTest::newRow("slope above") << "nbDetectionSlope" << 1e6 << 100000.0;
    }
    void setUpRanges()
    {
        QFETCH(QString, control);
        QFETCH(double, input);
        QFETCH(double, kept);
        TAnalysisOptionsForm form;
        const std::map<QString, QDoubleSpinBox*> numbers = {{"nbPeriod", ui(form).nbPeriod},
                                                            {"nbHighPass", ui(form).nbHighPass},
                                                            {"nbLowPass", ui(form).nbLowPass},
                                                            {"nbDetectionThreshold", ui(form).nbDetectionThreshold},
                                                            {"nbDetectionSlope", ui(form).nbDetectionSlope}};
        const std::map<QString, QSpinBox*> wholes = {{"sbHPFilterOrder", ui(form).sbHPFilterOrder},
                                                     {"sbLPFilterOrder", ui(form).sbLPFilterOrder},
                                                     {"nbMinFFTLinesInBand", ui(form).nbMinFFTLinesInBand}};
        // The control is looked up among the decimal boxes first, else among the whole-number
        // boxes; the input is cast to int for the latter and the kept value back to double so one
        // column serves both.
        if (numbers.count(control)) {
            numbers.at(control)->setValue(input);
            QCOMPARE(numbers.at(control)->value(), kept);
        } else {
            wholes.at(control)->setValue(static_cast<int>(input));
            QCOMPARE(double(wholes.at(control)->value()), kept);
        }
    }

    // Whatever is typed or pasted, every box of the dialog holds a number in
    // its range, and the options read back are numbers the engine accepts.
    void setUpHostileNumbers_data() { test::addHostileNumberRows(); }
    void setUpHostileNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(double, meaning);
        TAnalysisOptionsForm form;
        // Low-pass and event detection are switched on so their boxes are enabled, as setUpLinks
        // shows they follow these switches.
        TAnalysisOptions options;
        options.lowPass = true;
        TEventSettings events;
        events.enabled = true;
        form.setValues(options, events);
        const std::pair<const char*, QDoubleSpinBox*> numbers[] = {{"nbPeriod", ui(form).nbPeriod},
                                                                   {"nbHighPass", ui(form).nbHighPass},
                                                                   {"nbLowPass", ui(form).nbLowPass},
                                                                   {"nbDetectionThreshold", ui(form).nbDetectionThreshold},
                                                                   {"nbDetectionSlope", ui(form).nbDetectionSlope}};
        for (const auto& [name, box] : numbers) {
            box->setLocale(locale);
            test::checkDoubleBox(*box, name, text, meaning);
            test::checkDoubleBoxLimits(*box, name);
            // A failed check does not return from this slot, so the loop stops at the first
            // failure to keep later boxes from adding follow-on failures.
            if (QTest::currentTestFailed())
                return;
        }
        const std::pair<const char*, QSpinBox*> wholes[] = {{"sbHPFilterOrder", ui(form).sbHPFilterOrder},
                                                            {"sbLPFilterOrder", ui(form).sbLPFilterOrder},
                                                            {"nbMinFFTLinesInBand", ui(form).nbMinFFTLinesInBand}};
        for (const auto& [name, box] : wholes) {
            box->setLocale(locale);
            // Both filter-order boxes round to the nearest even order while the FFT-lines box
            // takes any whole number, so the shared check is told which rule to expect.
            const bool orderBox = box != ui(form).nbMinFFTLinesInBand; // takes the nearest even order
            test::checkWholeBox(*box, name, text, meaning, orderBox);
            if (QTest::currentTestFailed())
                return;
        }
        // After everything typed, the options read back must still lie in the boxes' ranges, with
        // both orders even.
        const TAnalysisOptions read = form.analysisOptions();
        QVERIFY(read.timePeriod >= 0.1 && read.timePeriod <= 1e6);
        QVERIFY(read.highPassFreq >= 1 && read.highPassFreq <= 1e5);
        QVERIFY(read.lowPassFreq >= 0 && read.lowPassFreq <= 1e6);
        QVERIFY(read.HPfilterOrder % 2 == 0 && read.LPfilterOrder % 2 == 0);
        const TEventSettings readEvents = form.eventSettings();
        QVERIFY(std::isfinite(readEvents.threshold) && std::isfinite(readEvents.slopeThreshold));
    }

    // The period box keeps every digit: what the frame or the settings file
    // put in reads back identical, and shows in its shortest form.
    void setUpPeriodReadsBackIdentical_data()
    {
        // Each row gives a period put in through setValues and the text the box shows for it in
        // the C locale.
        QTest::addColumn<double>("period");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("0.125124") << 0.125124 << "0.125124";
        // One third has no short decimal form, so the box shows the sixteen digits needed to read
        // back the same double.
        QTest::newRow("one third") << 1.0 / 3.0 << "0.3333333333333333";
        QTest::newRow("two thirds") << 2.0 / 3.0 << "0.6666666666666666";
        QTest::newRow("day and a bit") << 86400.123456789 << "86400.123456789";
        // A whole value shows without a decimal point or trailing zeros.
        QTest::newRow("largest") << 1000000.0 << "1000000";
    }
    void setUpPeriodReadsBackIdentical()
    {
        QFETCH(double, period);
        QFETCH(QString, shown);
        TAnalysisOptionsForm form;
        TAnalysisOptions options;
        options.timePeriod = period;
        form.setValues(options, TEventSettings{});
        // == is used rather than QCOMPARE's fuzzy double comparison, so the period must come back
        // bit for bit; on failure the box's value prints with 17 significant digits.
        QVERIFY2(form.analysisOptions().timePeriod == period, qPrintable(QString::number(ui(form).nbPeriod->value(), 'g', 17)));
        // The C locale makes the decimal point '.' whatever the machine's locale.
        ui(form).nbPeriod->setLocale(QLocale::c());
        QCOMPARE(ui(form).nbPeriod->text(), shown);
    }

    // The Set up dialog hands back only a period the level computation
    // takes: one it is given that no recording could use (from an old
    // settings file) is not handed back.  (Typed ones keep to the box's
    // range: setUpHostileNumbers.)
    void setUpRefusesPeriodsTheComputationRefuses_data()
    {
        QTest::addColumn<double>("given");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("the smallest denormal") << 5e-324;
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -0.1;
        // 0.999 ms is positive and well inside the box's upper limit, yet still may not come back
        // as given.
        QTest::newRow("0.999 ms") << 0.000999;
        QTest::newRow("beyond the longest") << 2e6;
    }
    void setUpRefusesPeriodsTheComputationRefuses()
    {
        QFETCH(double, given);
        TAnalysisOptionsForm form;
        TAnalysisOptions options;
        options.timePeriod = given;
        form.setValues(options, TEventSettings{});
        const double back = form.analysisOptions().timePeriod;
        // The check is on whatever comes back, not on equality with a given value, since the value
        // put in place of a refused one is the form's to choose.
        QVERIFY2(isUsableAveragingPeriod(back), qPrintable(QString::number(back, 'g', 17)));
    }

    // A period below the box's 0.1 s that the computation takes (24 samples
    // at 48 kHz, from the settings file) reads back identical rather than
    // becoming 0.1 without a word; while it is shown, typed periods are
    // held to what the computation takes.
    void setUpKeepsAShortPeriodTheComputationTakes()
    {
        TAnalysisOptionsForm form;
        ui(form).nbPeriod->setLocale(QLocale::c());
        TAnalysisOptions options;
        // 0.0005 s lies below the box's 0.1 s minimum, yet must read back unchanged and show as
        // "0.0005".
        options.timePeriod = 0.0005;
        form.setValues(options, TEventSettings{});
        QCOMPARE(form.analysisOptions().timePeriod, 0.0005);
        QCOMPARE(ui(form).nbPeriod->text(), QString("0.0005"));
        test::pasteInto(*ui(form).nbPeriod, "0.000999"); // no whole number of samples at any rate
        // A refused paste leaves the period given, 0.0005, rather than clamping it to the box's
        // 0.1.
        QCOMPARE(form.analysisOptions().timePeriod, 0.0005);
        test::pasteInto(*ui(form).nbPeriod, "0.0004"); // below the period given
        QCOMPARE(form.analysisOptions().timePeriod, 0.0005);
        test::pasteInto(*ui(form).nbPeriod, "0.0007"); // 14 samples at 20 kHz
        QCOMPARE(form.analysisOptions().timePeriod, 0.0007);

        // Once a period of 0.1 s or more is given, the short range no longer applies: 0.05 is
        // refused and 0.25 kept.
        options.timePeriod = 0.25;
        form.setValues(options, TEventSettings{});
        test::pasteInto(*ui(form).nbPeriod, "0.05"); // below 0.1 s again
        QCOMPARE(form.analysisOptions().timePeriod, 0.25);
    }

    void filterOrderTypedOddBecomesEven_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        // An odd order moves up to the next even one: 5 becomes 6, and 23 becomes 24, the top of
        // the range set below.
        QTest::newRow("odd") << "5" << 6;
        QTest::newRow("even") << "8" << 8;
        QTest::newRow("odd at the top") << "23" << 24;
    }
    void filterOrderTypedOddBecomesEven()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        TEvenSpinBox box;
        // The range is 2 to 24; the box is shown so it receives real key events.
        box.setRange(2, 24);
        box.setValue(12);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // selectAll makes the typed digits replace the 12 shown.
        box.selectAll();
        QTest::keyClicks(&box, typed);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), value);
        QCOMPARE(box.singleStep(), 2);
        // evenValueWithin also clamps to the range: 25 gives 24 and -3 gives 2.
        QCOMPARE(evenValueWithin(25, 2, 24), 24);
        QCOMPARE(evenValueWithin(-3, 2, 24), 2);
    }

    void setUpReadBack()
    {
        TAnalysisOptionsForm form;
        // The form opens with the event row, the FFT-lines row, the spectra checkbox and Cancel
        // hidden; spectra is ticked though hidden, and OK is the default button.
        QCOMPARE(form.windowTitle(), QString("Set up"));
        QVERIFY(form.windowFlags().testFlag(Qt::Tool));
        QVERIFY(ui(form).lyEvent->isHidden());
        QVERIFY(ui(form).lyMinFFTLinesPerBand->isHidden());
        QVERIFY(ui(form).cbCalcSpectra->isHidden());
        QVERIFY(ui(form).cbCalcSpectra->isChecked());
        QVERIFY(ui(form).btCancel->isHidden());
        QVERIFY(ui(form).btOK->isDefault());

        TAnalysisOptions options;
        options.lowPass = true;
        options.highPass = false;
        options.timePeriod = 1.5;
        options.lowPassFreq = 20000;
        options.highPassFreq = 5;
        options.HPfilterOrder = 4;
        options.LPfilterOrder = 8;
        options.minNumFFTLinesInBand = 12;
        TEventSettings events;
        events.enabled = true;
        events.threshold = 130;
        events.eventType = TEventType::LpkThreshold;
        events.triggerSlope = TTriggerSlope::Falling;
        events.slopeThreshold = 7;
        form.setValues(options, events);
        // setValues ticks the filter boxes and updates the links: low-pass on enables its
        // frequency, high-pass off disables its own.
        QVERIFY(ui(form).nbLowPass->isEnabled());
        QVERIFY(!ui(form).nbHighPass->isEnabled());
        // Event type and slope show as text in their combo boxes: LpkThreshold as "Peak Level",
        // Falling as "Falling".
        QCOMPARE(ui(form).cbDetectionType->currentText(), QString("Peak Level"));
        QCOMPARE(ui(form).cbTriggerSlope->currentText(), QString("Falling"));
        // Every field put in must come back equal, compared through the structs' own equality.
        QCOMPARE(form.analysisOptions(), options);
        QCOMPARE(form.eventSettings(), events);
    }

    // User options dialog ----------------------------------------------------

    void nightTimes_data()
    {
        // Rows give which edit is changed, the time set and the time kept once editing finishes.
        QTest::addColumn<bool>("start");
        QTest::addColumn<QTime>("typed");
        QTest::addColumn<QTime>("kept");
        // A night start before 18:00 is raised to 18:00, including 06:00 in the morning; 18:00 and
        // later stay.
        QTest::newRow("start 17:30 raised") << true << QTime(17, 30) << QTime(18, 0);
        QTest::newRow("start 23:00 stays") << true << QTime(23, 0) << QTime(23, 0);
        QTest::newRow("start 18:00 stays") << true << QTime(18, 0) << QTime(18, 0);
        QTest::newRow("start 06:00 raised") << true << QTime(6, 0) << QTime(18, 0);
        // A night end after 12:00 is lowered to 12:00; 12:00 and earlier stay.
        QTest::newRow("end 13:00 lowered") << false << QTime(13, 0) << QTime(12, 0);
        QTest::newRow("end 06:00 stays") << false << QTime(6, 0) << QTime(6, 0);
        QTest::newRow("end 12:00 stays") << false << QTime(12, 0) << QTime(12, 0);
        QTest::newRow("end 23:00 lowered") << false << QTime(23, 0) << QTime(12, 0);
    }
    void nightTimes()
    {
        QFETCH(bool, start);
        QFETCH(QTime, typed);
        QFETCH(QTime, kept);
        test::FakeUserDialogs dialogs;
        TUserOptionsForm form(nullptr, dialogs);
        QTimeEdit* edit = start ? ui(form).teNightStartTime : ui(form).teNightEndTime;
        edit->setTime(typed);
        // The signal is emitted by hand because setTime alone does not finish an edit, and the
        // form's limits run on editingFinished.
        emit edit->editingFinished();
        QCOMPARE(edit->time(), kept);
    }

    void nightPenaltyHostileNumbers_data() { test::addHostileNumberRows(); }
    void nightPenaltyHostileNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(double, meaning);
        test::FakeUserDialogs dialogs;
        TUserOptionsForm form(nullptr, dialogs);
        // The penalty box gets the row's locale; the shared checks then type the text and test the
        // box's limits.
        ui(form).nbNightPenalty->setLocale(locale);
        test::checkDoubleBox(*ui(form).nbNightPenalty, "nbNightPenalty", text, meaning);
        test::checkDoubleBoxLimits(*ui(form).nbNightPenalty, "nbNightPenalty");
        // Whatever was typed, the penalty read back must be finite.
        QVERIFY(std::isfinite(form.values().dayNight.nightPenaltydB));
    }

    // A time edit takes no text that is not a time: the night keeps a time of day.
    void nightTimesHostileText_data() { test::addHostileNumberRows(); }
    void nightTimesHostileText()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        test::FakeUserDialogs dialogs;
        TUserOptionsForm form(nullptr, dialogs);
        // Each edit starts at 22:30, so text it refuses leaves that time.
        for (QTimeEdit* edit : {ui(form).teNightStartTime, ui(form).teNightEndTime}) {
            edit->setLocale(locale);
            edit->setTime(QTime(22, 30));
            test::typeInto(*edit, text);
            // Emitting editingFinished also runs the start and end limits from nightTimes on
            // whatever was typed.
            emit edit->editingFinished();
            QVERIFY(edit->time().isValid());
        }
        const TUserOptions options = form.values();
        // Night times read back as fractions of a day, so each must be finite, at least 0 and
        // below 1; 22:30 would be 22.5 / 24 = 0.9375.
        for (const double time : {options.dayNight.nightStartTime, options.dayNight.nightEndTime})
            QVERIFY(std::isfinite(time) && time >= 0 && time < 1);
    }

    void weightingsFolder_data()
    {
        // A cancelled folder question leaves the path already set; a chosen folder replaces it.
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("path");
        QTest::newRow("cancelled keeps the folder") << false << "/home/u/weightings";
        QTest::newRow("a chosen folder") << true << "/data/other";
    }
    void weightingsFolder()
    {
        QFETCH(bool, chosen);
        QFETCH(QString, path);
        test::FakeUserDialogs dialogs;
        // The fake's answer to the folder question; std::nullopt plays a cancel.
        dialogs.directoryAnswers.push_back(chosen ? std::optional(path.toStdString()) : std::nullopt);
        TUserOptionsForm form(nullptr, dialogs);
        TUserOptions options;
        options.weightingsPath = "/home/u/weightings";
        form.setValues(options);
        ui(form).btSelectWeightingsPath->click();
        // The fake records each question's title and starting folder: one question, starting from
        // the current path.
        QCOMPARE(dialogs.directoryTitles, std::vector<std::string>{"Select Directory"});
        QCOMPARE(dialogs.directoryStarts, std::vector<std::string>{"/home/u/weightings"});
        QCOMPARE(QString::fromStdString(form.values().weightingsPath), path);
    }

    void userOptionsReadBack()
    {
        test::FakeUserDialogs dialogs;
        TUserOptionsForm form(nullptr, dialogs);
        // The day-night and medium panels open hidden.
        QCOMPARE(form.windowTitle(), QString("User Options"));
        QVERIFY(ui(form).pnDayNightSettings->isHidden());
        QVERIFY(ui(form).pnMedium->isHidden());
        QCOMPARE(ui(form).cbShowHints->text(), QString("Show Hints"));
        TUserOptions options;
        options.showHints = false;
        options.weightingsPath = "/w";
        options.medium = TMedium::Air;
        options.dayNight.nightPenaltydB = 5;
        // Night times are fractions of a day: 23.0 / 24 is 23:00 and 6.0 / 24 is 06:00, and they
        // must survive the trip through the time edits unchanged.
        options.dayNight.nightStartTime = 23.0 / 24;
        options.dayNight.nightEndTime = 6.0 / 24;
        form.setValues(options);
        const TUserOptions back = form.values();
        QCOMPARE(back.showHints, false);
        QCOMPARE(back.weightingsPath, std::string("/w"));
        QCOMPARE(back.medium, TMedium::Air);
        QCOMPARE(back.dayNight, options.dayNight);
    }

    // Colour picker, new name, recorder chooser, menu item ----------------------

    void colourPicker()
    {
        TColorPickerForm form;
        QCOMPARE(form.windowTitle(), QString("Choose colour"));
        // The picker starts at 0xFFFFFFFF and gives back exactly the value set.
        QCOMPARE(form.color(), 0xFFFFFFFFu);
        form.setColor(0xFF0065A1u);
        QCOMPARE(form.color(), 0xFF0065A1u);
    }

    void recorderChoosers_data()
    {
        QTest::addColumn<QStringList>("ids");
        // An empty string stands for no choice and is checked as std::nullopt.
        QTest::addColumn<QString>("chosen"); // empty: none
        QTest::newRow("no recorders") << QStringList{} << QString();
        QTest::newRow("first proposed") << QStringList{"H1", "H2"} << "H1";
    }
    void recorderChoosers()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, chosen);
        std::vector<std::string> idList;
        std::vector<TRecorderChoice> choices;
        for (const QString& id : ids) {
            idList.push_back(id.toStdString());
            // Each choice pairs an id with a colour; the colour is the same for all and plays no
            // part in which id is chosen.
            choices.push_back({id.toStdString(), 0xFF112233u});
        }
        TChangePhoneName rename;
        rename.setRecorderIds(idList);
        TSelectPhoneForm select;
        select.setRecorders(choices);
        // Both dialogs propose the first id when there is one and none when the list is empty,
        // with OK disabled in that case.
        const std::optional<std::string> expected =
            chosen.isEmpty() ? std::nullopt : std::optional(chosen.toStdString());
        QCOMPARE(rename.chosenId(), expected);
        QCOMPARE(select.chosenId(), expected);
        QCOMPARE(ui(rename).btOK->isEnabled(), !ids.isEmpty());
        QCOMPARE(ui(select).btOK->isEnabled(), !ids.isEmpty());
        // With two ids, picking the second row in each combo box must change the chosen id to H2.
        if (ids.size() > 1) {
            ui(select).cbHydrophones->setCurrentIndex(1);
            ui(rename).cbHydrophones->setCurrentIndex(1);
            QCOMPARE(select.chosenId(), std::optional<std::string>("H2"));
            QCOMPARE(rename.chosenId(), std::optional<std::string>("H2"));
        }
    }

    void newNameDialogLooks()
    {
        TChangePhoneName form;
        QCOMPARE(form.windowTitle(), QString("Set new phone name"));
        // The dialog opens with "NewName" in the field, and newName() reads that field.
        QCOMPARE(ui(form).edNewName->text(), QString("NewName"));
        QCOMPARE(form.newName(), std::string("NewName"));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        // Equal minimum and maximum sizes fix the dialog's size.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // The question can be cancelled: its Cancel button and its close button.
        QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(ui(form).btCancel->text(), QString("Cancel"));
        form.show();
        // Cancel must both reject and hide the dialog.
        ui(form).btCancel->click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!form.isVisible());
        // The recorder chooser says what the recorder is chosen for.
        TSelectPhoneForm select;
        QCOMPARE(select.windowTitle(), QString("Export as Wav File"));
        TMenuItem item(QStringLiteral("H1"));
        // A menu item built from a caption alone has no phone attached.
        QCOMPARE(item.phone(), nullptr);
    }

    // Pictures of the WAV import dialog while a date is typed whole and once
    // it is taken, of the new-name dialog and of the recorder chooser.
    void screenshots()
    {
        test::RecordingMessageBox box;
        TWAVImportParams form(nullptr, box);
        form.setNumberOfChannels(2);
        ui(form).ceSourceID->setEditText("H1");
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        ui(form).deStart->setFocus();
        QTRY_VERIFY(ui(form).deStart->hasFocus());
        // The partly typed date "2024/03/1" must show as typed, not reformatted, when the first
        // picture is taken.
        QTest::keyClick(ui(form).deStart, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ui(form).deStart, "2024/03/1");
        QCOMPARE(ui(form).deStart->text(), QString("2024/03/1"));
        test::saveScreenshot(form, "wav_import_typing.png");
        QTest::keyClicks(ui(form).deStart, "2");
        // The last digit and Tab commit the date and move to the time box, whose text is then
        // replaced in turn.
        QTest::keyClick(ui(form).deStart, Qt::Key_Tab);
        QTest::keyClick(ui(form).teStart, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ui(form).teStart, "09:00:00");
        // Moving the focus to the id box ends the time edit, so both boxes show their taken values
        // for the second picture.
        ui(form).ceSourceID->setFocus();
        QCOMPARE(ui(form).deStart->text(), QString("2024/03/12"));
        QCOMPARE(ui(form).teStart->text(), QString("09:00:00"));
        test::saveScreenshot(form, "wav_import_taken.png");

        TChangePhoneName rename;
        rename.setRecorderIds({"H1", "H2"});
        rename.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rename));
        test::saveScreenshot(rename, "new_name_dialog.png");
        TSelectPhoneForm select;
        select.setRecorders({{"H1", 0xFF0065A1u}, {"H2", 0xFFF5CE3Eu}});
        select.show();
        QVERIFY(QTest::qWaitForWindowExposed(&select));
        test::saveScreenshot(select, "recorder_chooser.png");
    }

    // Pictures of the analysis set-up, the user options, the tag dialog and
    // the colour picker as they open.
    void settingsDialogScreenshots()
    {
        // Each dialog is given values and then shown and exposed, so each picture shows the
        // controls as they open with those values.
        TAnalysisOptionsForm setUp;
        TAnalysisOptions analysis;
        analysis.highPass = true;
        analysis.highPassFreq = 10;
        setUp.setValues(analysis, TEventSettings{});
        setUp.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setUp));
        test::saveScreenshot(setUp, "analysis_setup.png");

        test::FakeUserDialogs optionsDialogs;
        TUserOptionsForm options(nullptr, optionsDialogs);
        TUserOptions values;
        values.weightingsPath = "/data/weightings";
        options.setValues(values);
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        test::saveScreenshot(options, "user_options.png");

        test::RecordingMessageBox box;
        TTag tag{encodeDateTime({2019, 3, 12, 22, 15, 30, 0}), encodeDateTime({2019, 3, 12, 23, 0, 0, 0}),
                 "Ship passing", "close pass", true};
        TTagForm tagForm(nullptr, box);
        tagForm.setTag(&tag);
        tagForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tagForm));
        test::saveScreenshot(tagForm, "tag_dialog.png");

        TColorPickerForm picker;
        picker.setColor(0xFF0065A1u);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        test::saveScreenshot(picker, "colour_picker.png");
    }

    // Messages window --------------------------------------------------------

    void messagesCopy_data()
    {
        // Rows give the log lines and the exact clipboard text expected after Copy.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("copied");
        // An empty log copies an empty string over "previous", so Copy replaces the clipboard even
        // then.
        QTest::newRow("empty log") << QStringList{} << QString();
        QTest::newRow("one line") << QStringList{"a"} << "a";
        // Lines are joined with CR LF, with none after the last; an empty line gives two in a row.
        QTest::newRow("three lines") << QStringList{"a", "", "c"} << "a\r\n\r\nc";
        // A line already holding CR LF is copied as is, neither split nor escaped.
        QTest::newRow("a line holding a line break") << QStringList{"one\r\ntwo", "three"} << "one\r\ntwo\r\nthree";
    }
    void messagesCopy()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, copied);
        test::RecordingClipboard clipboard;
        clipboard.text = "previous";
        TMessagesForm form(nullptr, clipboard);
        std::vector<std::string> strings;
        for (const QString& line : lines)
            strings.push_back(line.toStdString());
        // A first setStrings with a stale line checks that the second call replaces the list
        // rather than appending to it.
        form.setStrings({"stale line"});
        form.setStrings(strings);
        // The copy button is reached by its object name and clicked as a user would.
        test::control<QPushButton>(form, "btCopyToClipboard")->click();
        QCOMPARE(QString::fromStdString(clipboard.text), copied);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot with the
// rows of its _data slot.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
