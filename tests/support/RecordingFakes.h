#pragma once

#include "core/Clipboard.h"
#include "core/MessageBox.h"
#include "core/Progress.h"

#include <string>
#include <vector>

namespace snv::test {

// Records every message and answers questions with a fixed answer.  An
// error is recorded among the messages, in order, and among the errors.
class RecordingMessageBox final : public IMessageBox {
public:
    explicit RecordingMessageBox(bool answer = false) : answer(answer) {}
    void showMessage(const std::string& text) override { messages.push_back(text); }
    // Errors are messages too, and also kept apart.
    void showError(const std::string& text) override
    {
        messages.push_back(text);
        errors.push_back(text);
    }
    bool askYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return answer;
    }
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    bool answer;
};

class RecordingProgress final : public IProgress {
public:
    void setMaximum(double m) override { maximum = m; }
    void setPosition(double p) override { positions.push_back(p); }
    void setStepText(const std::string& text) override { stepTexts.push_back(text); }
    void processMessages() override { ++processed; }
    double maximum = 0;
    std::vector<double> positions;
    std::vector<std::string> stepTexts;
    int processed = 0;
};

class RecordingClipboard final : public IClipboard {
public:
    void setText(const std::string& t) override { text = t; }
    std::string text;
};

} // namespace snv::test
