#pragma once

#include <string>

namespace snv {

// Message boxes as the engine sees them.  The UI installs its implementation
// at start-up; until then messages go to the event log's standard error
// fallback and questions are answered No.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual void showMessage(const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
};

// Installs the program's message boxes (nullptr restores the fallback).  The
// caller keeps ownership and keeps the object alive while installed.
void installMessageBox(IMessageBox* messageBox);
IMessageBox& messageBox();

// Writes messages to standard error and answers every question No: for
// tools, benchmarks and tests that have no one to ask.
class TStderrMessageBox final : public IMessageBox {
public:
    void showMessage(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
};

inline void showMessage(const std::string& text) { messageBox().showMessage(text); }

} // namespace snv
