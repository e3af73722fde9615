#pragma once

#include <string>

namespace snv {

// Message boxes as the engine sees them.  Code that shows messages or asks
// is handed the box to use: the program's windows get a Qt one from the
// program's services, the level computation's workers one that collects
// the messages for later.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual void showMessage(const std::string& text) = 0;
    // A message about something that failed; boxes that can show an error
    // icon do.
    virtual void showError(const std::string& text) { showMessage(text); }
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
};

// Writes messages to standard error and answers every question No: for
// tools, benchmarks and tests that have no one to ask.
class TStderrMessageBox final : public IMessageBox {
public:
    void showMessage(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
};

} // namespace snv
