#pragma once

#include "core/FileLocations.h"

#include <QDialog>

class QPushButton;

namespace snv {

class IMessageBox;
class IUserDialogs;

// Converts the measurement folders of 01dB/ACOEM sound level meters found
// below a chosen root folder into level files and WAV files (or the audio
// only) in a chosen destination folder.  The buttons are disabled while a
// conversion runs.
class TToolsForm : public QDialog {
    Q_OBJECT
public:
    // Messages and Yes/No questions go to messages, file and folder choices
    // to dialogs; both outlive the window.
    TToolsForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);

    void btExtract01dBAudioClick();
    void btExtract01dBLevelsAudioClick();
    bool running() const { return running_; }

    // Where the folder choice starts and which ffmpeg runs; set by whoever
    // opens the dialog.
    void setFileLocations(const TFileLocations& fileLocations) { fileLocations_ = fileLocations; }

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    void done(int result) override;

private:
    // The controls; each one's objectName is its field's name.
    QPushButton* btExtract01dBAudio;
    QPushButton* btExtract01dBLevelsAudio;
    QPushButton* btCancel;
    QPushButton* btOK;

    // The root and destination folders; false when either dialog is cancelled.
    bool chooseFolders(std::string& root, std::string& destination);
    template <typename Convert>
    void run(Convert convert);
    void setRunning(bool running);

    TFileLocations fileLocations_;
    bool running_ = false;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
};

} // namespace snv
