#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace snv {

// What a file dialog asks.  filter uses the program's form
// "Description|*.a;*.b|Other|*.*".
struct TFileDialogSpec {
    std::string title;
    std::string filter;
    std::string defaultExt; // without the dot
    std::string initialDir;
    std::string fileName; // the name first proposed, without folder
    bool overwritePrompt = false;
};

// Every modal question the windows ask the user: modal dialogs, file and
// folder dialogs and input boxes.  The program answers them with Qt's
// dialogs, handed to the windows through its services; tests hand in a fake
// that answers at once.
class IUserDialogs {
public:
    virtual ~IUserDialogs() = default;
    // Shows the dialog modally; QDialog::Accepted or QDialog::Rejected.
    virtual int execModal(QDialog& dialog) = 0;
    // Chosen files of an open dialog; empty when cancelled.
    virtual std::vector<std::string> openFileNames(const TFileDialogSpec& spec) = 0;
    virtual std::optional<std::string> openFileName(const TFileDialogSpec& spec) = 0;
    virtual std::optional<std::string> saveFileName(const TFileDialogSpec& spec) = 0;
    virtual std::optional<std::string> existingDirectory(const std::string& title, const std::string& startDir) = 0;
    virtual std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                                 const std::string& defaultText) = 0;
};

class TQtUserDialogs final : public IUserDialogs {
public:
    int execModal(QDialog& dialog) override;
    std::vector<std::string> openFileNames(const TFileDialogSpec& spec) override;
    std::optional<std::string> openFileName(const TFileDialogSpec& spec) override;
    std::optional<std::string> saveFileName(const TFileDialogSpec& spec) override;
    std::optional<std::string> existingDirectory(const std::string& title, const std::string& startDir) override;
    std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                         const std::string& defaultText) override;
};

// "Wav files|*.wav|All files|*.*" as Qt's "Wav files (*.wav);;All files (*)".
QString qtFileFilter(const std::string& filter);

} // namespace snv
