#pragma once

#include "ui/kit/UserDialogs.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace snv::test {

// Answers every modal question at once from queues filled by the test, and
// records what was asked; modal dialogs are shown while they are answered.
// An empty queue answers as a cancelled dialog.  Handed to the windows as
// the program hands its Qt dialogs: through the services or a constructor.
class FakeUserDialogs final : public IUserDialogs {
public:
    FakeUserDialogs() = default;
    FakeUserDialogs(const FakeUserDialogs&) = delete;
    FakeUserDialogs& operator=(const FakeUserDialogs&) = delete;

    // Forgets the answers left and what was asked, for the next test.
    void clear()
    {
        modalAnswers.clear();
        openFileAnswers.clear();
        fileAnswers.clear();
        directoryAnswers.clear();
        inputAnswers.clear();
        shownDialogs.clear();
        fileSpecs.clear();
        directoryTitles.clear();
        directoryStarts.clear();
        inputCaptions.clear();
    }

    // Each answer may change the dialog's controls and returns its result.
    std::deque<std::function<int(QDialog&)>> modalAnswers;
    std::deque<std::vector<std::string>> openFileAnswers;
    std::deque<std::optional<std::string>> fileAnswers; // open one file and save
    std::deque<std::optional<std::string>> directoryAnswers;
    std::deque<std::optional<std::string>> inputAnswers;

    std::vector<std::string> shownDialogs; // window titles of modal dialogs
    std::vector<TFileDialogSpec> fileSpecs;
    std::vector<std::string> directoryTitles;
    std::vector<std::string> directoryStarts;
    std::vector<std::string> inputCaptions;

    // The dialog is shown, as exec would, so its show handler runs before
    // the answer; it is hidden again afterwards.
    int execModal(QDialog& dialog) override
    {
        shownDialogs.push_back(dialog.windowTitle().toStdString());
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        int result = QDialog::Rejected;
        if (!modalAnswers.empty()) {
            auto answer = std::move(modalAnswers.front());
            modalAnswers.pop_front();
            result = answer(dialog);
        }
        dialog.hide();
        return result;
    }
    std::vector<std::string> openFileNames(const TFileDialogSpec& spec) override
    {
        fileSpecs.push_back(spec);
        return pop(openFileAnswers, std::vector<std::string>{});
    }
    std::optional<std::string> openFileName(const TFileDialogSpec& spec) override
    {
        fileSpecs.push_back(spec);
        return pop(fileAnswers, std::optional<std::string>{});
    }
    std::optional<std::string> saveFileName(const TFileDialogSpec& spec) override
    {
        fileSpecs.push_back(spec);
        return pop(fileAnswers, std::optional<std::string>{});
    }
    std::optional<std::string> existingDirectory(const std::string& title, const std::string& startDir) override
    {
        directoryTitles.push_back(title);
        directoryStarts.push_back(startDir);
        return pop(directoryAnswers, std::optional<std::string>{});
    }
    std::optional<std::string> inputText(const std::string& caption, const std::string&,
                                         const std::string&) override
    {
        inputCaptions.push_back(caption);
        return pop(inputAnswers, std::optional<std::string>{});
    }

private:
    template <typename T>
    static T pop(std::deque<T>& queue, T cancelled)
    {
        if (queue.empty())
            return cancelled;
        T answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
};

// Answers a modal dialog by accepting it, after an optional change of its controls.
inline std::function<int(QDialog&)> acceptAfter(std::function<void(QDialog&)> change = {})
{
    return [change = std::move(change)](QDialog& dialog) {
        if (change)
            change(dialog);
        return int(QDialog::Accepted);
    };
}

} // namespace snv::test
