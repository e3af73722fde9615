#pragma once

#include "core/FormatSettings.h"
#include "core/WAVTypes.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <vector>

namespace snv {

class IMessageBox;

// Asks for the channel, recorder id and start time of a recording whose file
// name lacks them.  The channel buttons are made anew at each showing; the
// source id, date and time stay from one showing to the next.
class TWAVImportParams : public QDialog {
    Q_OBJECT
public:
    // Messages and questions go to messages, which outlives the window.
    TWAVImportParams(QWidget* owner, IMessageBox& messages);

    // The recording's channels, whose buttons the next showing makes.
    void setNumberOfChannels(int channels) { numberOfChannels_ = channels; }
    int numberOfChannels() const { return numberOfChannels_; }
    // The channel chosen, 0-based.
    int channel() const { return channel_; }
    // The user's locale for the date and time boxes; set before showing.
    void setFormat(const TFormatSettings& userFormat) { format_ = userFormat; }
    const TFormatSettings& format() const { return format_; }

    // Offers ids in the Source ID box; the id shown stays that of the
    // previous showing (empty at the first), so that OK never files a
    // recording under an id the user did not choose.
    void setSourceIds(const std::vector<std::string>& ids);
    void FormShow();
    void rbClick(QObject* sender);
    void btOKClick();
    TWAVMeta getParams() const;

    // The channel buttons, top to bottom.
    std::vector<QRadioButton*> channelButtons() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls; each one's objectName is its field's name.
    QComboBox* ceSourceID;
    QDateTimeEdit* deStart; // the date alone
    QDateTimeEdit* teStart; // the time alone
    QWidget* lyChannel;
    QLabel* lbChannel;
    QPushButton* btOK;
    QPushButton* btCancel;

    int numberOfChannels_ = 1;
    int channel_ = 0;
    TFormatSettings format_;
    QVBoxLayout* channelLayout_;
    IMessageBox& messages_;
};

// One channel button: its text and its channel.
struct TChannelButton {
    std::string text;
    int tag = 0;
};
// Stereo: "Right" then "Left"; otherwise "Channel n" from the last channel down.
std::vector<TChannelButton> channelButtonList(int numberOfChannels);
int wavImportFormHeight(int numberOfChannels);
std::optional<std::string> sourceIdProblem(const std::string& sourceId);

} // namespace snv
