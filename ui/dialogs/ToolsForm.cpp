#include "ui/dialogs/ToolsForm.h"

#include "core/MessageBox.h"
#include "recordings/MeterConversion.h"
#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/DialogButtons.h"
#include "ui/kit/FailureReports.h"
#include "ui/kit/ProgressBarProgress.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/kit/UserDialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace snv {

TToolsForm::TToolsForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs)
    : QDialog(owner), messages_(messages), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Tools"));
    btExtract01dBAudio = new QPushButton(QStringLiteral("Extract and Convert 01dB mpeg3 Audio"), this);
    btExtract01dBLevelsAudio = new QPushButton(QStringLiteral("Extract and Convert 01dB Levels and Audio"), this);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(btExtract01dBAudio);
    layout->addWidget(btExtract01dBLevelsAudio);
    layout->addStretch(1);
    layout->addLayout(okCancelRow(btOK, btCancel));
    resize(380, 160);

    connect(btExtract01dBAudio, &QPushButton::clicked, this,
            [this] { guarded([this] { btExtract01dBAudioClick(); }); });
    connect(btExtract01dBLevelsAudio, &QPushButton::clicked, this,
            [this] { guarded([this] { btExtract01dBLevelsAudioClick(); }); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    nameControls({{btExtract01dBAudio, "btExtract01dBAudio"}, {btExtract01dBLevelsAudio, "btExtract01dBLevelsAudio"},
                  {btCancel, "btCancel"}, {btOK, "btOK"}});
}

bool TToolsForm::chooseFolders(std::string& root, std::string& destination)
{
    const std::optional<std::string> chosenRoot =
        dialogs_.existingDirectory("Select 01dB Files Root Directory", fileLocations_.SonivelDataPath);
    if (!chosenRoot)
        return false;
    const std::optional<std::string> chosenDestination =
        dialogs_.existingDirectory("Select Destination Directory", *chosenRoot);
    if (!chosenDestination)
        return false;
    root = *chosenRoot;
    destination = *chosenDestination;
    return true;
}

template <typename Convert>
void TToolsForm::run(Convert convert)
{
    if (running_)
        return;
    std::string root;
    std::string destination;
    if (!chooseFolders(root, destination))
        return;
    setRunning(true);
    TProgressBarProgress progress(nullptr, nullptr);
    TFailureReports failures(messages_);
    try {
        convert(root, destination, fileLocations_.FFmpegPath, &progress, failures);
    } catch (const std::exception& e) {
        messages_.showError(std::string("The conversion stopped: ") + e.what());
    } catch (...) {
        setRunning(false);
        throw;
    }
    setRunning(false);
}

void TToolsForm::btExtract01dBAudioClick()
{
    run(convertMeterAudio);
}

void TToolsForm::btExtract01dBLevelsAudioClick()
{
    run(convertMeterLevelsAndAudio);
}

void TToolsForm::setRunning(bool running)
{
    running_ = running;
    for (QPushButton* button : {btExtract01dBAudio, btExtract01dBLevelsAudio, btCancel, btOK})
        button->setEnabled(!running);
}

void TToolsForm::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TToolsForm::done(int result)
{
    // A conversion waits for ffmpeg on this thread: the window stays until it ends.
    if (running_)
        return;
    QDialog::done(result);
}

} // namespace snv
