/*
 * Builds the dialog that asks for a recording's source id, start date, start time and channel, and
 * reads the answers back. The constructor lays out the fixed controls once. Each showing goes
 * through showEvent to FormShow, which rebuilds the channel radio buttons from numberOfChannels_,
 * resets channel_ to 0, resizes the window to fit the buttons and applies format_ to the date and
 * time boxes. rbClick keeps the ticks in step with channel_, btOKClick accepts only when
 * sourceIdProblem finds nothing, and getParams then reads channel_, the id text and the two boxes.
 * The free functions at the end hold the button order, the window height and the id check.
 */
#include "ui/dialogs/WAVImportParams.h"

#include "core/FormatSettings.h"
#include "core/MessageBox.h"
#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/DialogButtons.h"
#include "ui/dialogs/WholeDateTimeEdit.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVariant>

namespace snv {

namespace {
// The dynamic property on which each channel button carries its 0-based channel; rbClick reads it
// back to learn which channel was clicked.
constexpr const char* channelProperty = "channel";
}

TWAVImportParams::TWAVImportParams(QWidget* owner, IMessageBox& messages)
    : QDialog(owner), messages_(messages)
{
    setWindowTitle(QStringLiteral("WAV import"));
    ceSourceID = new QComboBox(this);
    ceSourceID->setEditable(true);
    // With NoInsert, an id typed by the user stays only as the edit text and is never added to the
    // offered list.
    ceSourceID->setInsertPolicy(QComboBox::NoInsert);
    // A start typed or pasted whole is taken whole: every time of the
    // recording depends on it.
    deStart = new TWholeDateTimeEdit(QDate(2018, 1, 1), this);
    deStart->setCalendarPopup(true);
    // Built from a QTime, so it shows time sections only and a typed time sets just the time.
    teStart = new TWholeDateTimeEdit(QTime(16, 54, 0), this);
    lyChannel = new QWidget(this);
    channelLayout_ = new QVBoxLayout(lyChannel);
    channelLayout_->setContentsMargins(0, 0, 0, 0);
    channelLayout_->setSpacing(0);
    lbChannel = new QLabel(QStringLiteral("Choose Channel"), lyChannel);
    lbChannel->setFixedHeight(20);
    channelLayout_->addWidget(lbChannel);
    // The stretch stays last; FormShow inserts the buttons between the label at index 0 and this
    // stretch.
    channelLayout_->addStretch(1);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Source ID"), ceSourceID);
    fields->addRow(QStringLiteral("Start Date"), deStart);
    fields->addRow(QStringLiteral("Start Time"), teStart);
    auto* buttons = okCancelRow(btOK, btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lyChannel, 1);
    layout->addLayout(buttons);
    // The window's height follows the number of channels exactly.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The height for one channel, 20 * 1 + 240 = 260 pixels, until FormShow resizes for the real
    // count.
    resize(240, wavImportFormHeight(1));

    connect(btOK, &QPushButton::clicked, this, [this] { guarded([this] { btOKClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    nameControls({{ceSourceID, "ceSourceID"}, {deStart, "deStart"}, {teStart, "teStart"}, {lyChannel, "lyChannel"},
                  {lbChannel, "lbChannel"}, {btOK, "btOK"}, {btCancel, "btCancel"}});
}

void TWAVImportParams::setSourceIds(const std::vector<std::string>& ids)
{
    // clear() would drop the shown text. Setting the index to -1 and then the edit text restores
    // that text without selecting an offered id, so a new list never puts its first id in the box.
    const QString shown = ceSourceID->currentText();
    ceSourceID->clear();
    for (const std::string& id : ids)
        ceSourceID->addItem(qstr(id));
    ceSourceID->setCurrentIndex(-1);
    ceSourceID->setEditText(shown);
}

void TWAVImportParams::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TWAVImportParams::FormShow()
{
    // Every showing starts on channel 0 whatever was chosen before, so the button tagged 0 is the
    // one ticked below ("Left" for stereo).
    channel_ = 0;
    // Removes the previous showing's buttons, so repeated showings do not pile them up.
    for (QRadioButton* button : channelButtons()) {
        channelLayout_->removeWidget(button);
        delete button;
    }
    // For stereo, "Right" goes to index 1 and "Left" to index 2, both above the stretch.
    int position = 1; // below the label
    for (const TChannelButton& entry : channelButtonList(numberOfChannels_)) {
        auto* button = new QRadioButton(qstr(entry.text), lyChannel);
        // With exclusivity off, a click on the ticked button would untick it; rbClick ticks it
        // again.
        button->setAutoExclusive(false); // ticked by rbClick alone
        button->setFixedHeight(20);
        button->setProperty(channelProperty, entry.tag);
        button->setChecked(entry.tag == channel_);
        connect(button, &QRadioButton::clicked, this, [this, button] { rbClick(button); });
        channelLayout_->insertWidget(position++, button);
    }
    // For example, 4 channels give 20 * 4 + 240 = 320 pixels; the width is kept.
    resize(width(), wavImportFormHeight(numberOfChannels_));

    // The patterns come from format_, so setFormat must run before the showing to take effect
    // there.
    deStart->setDisplayFormat(toQtDateTimeFormat(format_.shortDatePattern, format_));
    teStart->setDisplayFormat(toQtDateTimeFormat(format_.longTimePattern, format_));
}

std::vector<QRadioButton*> TWAVImportParams::channelButtons() const
{
    std::vector<QRadioButton*> buttons;
    // Walks the layout in order, so the buttons come top to bottom. The label and the stretch item
    // are skipped because neither casts to a radio button.
    for (int i = 0; i < channelLayout_->count(); ++i)
        if (auto* button = qobject_cast<QRadioButton*>(channelLayout_->itemAt(i)->widget()))
            buttons.push_back(button);
    return buttons;
}

void TWAVImportParams::rbClick(QObject* sender)
{
    // A sender that is not a radio button leaves channel_ unchanged; the loop below still re-syncs
    // the ticks.
    if (auto* button = qobject_cast<QRadioButton*>(sender))
        channel_ = button->property(channelProperty).toInt();
    for (QRadioButton* button : channelButtons())
        button->setChecked(button->property(channelProperty).toInt() == channel_);
}

void TWAVImportParams::btOKClick()
{
    // On a problem the message is shown and the dialog stays open with its entries.
    if (const auto problem = sourceIdProblem(str(ceSourceID->currentText()))) {
        messages_.showError(*problem);
        return;
    }
    accept();
}

TWAVMeta TWAVImportParams::getParams() const
{
    TWAVMeta meta;
    meta.activeChannel = channel_;
    meta.hydrophoneId = str(ceSourceID->currentText());
    // The date comes from deStart alone and the time from teStart alone.
    meta.startTime = toDateTime(deStart->date(), teStart->time());
    return meta;
}

std::vector<TChannelButton> channelButtonList(int numberOfChannels)
{
    std::vector<TChannelButton> list;
    // Stereo gets named buttons: "Right" (tag 1) on top, "Left" (tag 0) below.
    if (numberOfChannels == 2) {
        list.push_back({"Right", 1});
        list.push_back({"Left", 0});
        return list;
    }
    // Highest channel first: 3 channels give "Channel 3" tag 2, "Channel 2" tag 1, then "Channel
    // 1" tag 0. A count of 0 or less gives no buttons.
    for (int c = numberOfChannels - 1; c >= 0; --c)
        list.push_back({"Channel " + std::to_string(c + 1), c});
    return list;
}

int wavImportFormHeight(int numberOfChannels)
{
    // 20 pixels per button, matching their fixed height, plus 240 for the rest of the form.
    return 20 * numberOfChannels + 240;
}

std::optional<std::string> sourceIdProblem(const std::string& sourceId)
{
    // Only an empty id is refused; any other text, blanks included, passes.
    if (sourceId.empty())
        return "Please enter a hydrophone id";
    return std::nullopt;
}

} // namespace snv
