#pragma once

#include "core/MessageBox.h"

#include <string>

namespace snv {

// The box handed to engine functions that read, compute or write files:
// the messages they show report what failed (a file that cannot be read,
// a recording refused), so each is shown as an error in the box wrapped.
// Questions are asked as they are.
class TFailureReports final : public IMessageBox {
public:
    explicit TFailureReports(IMessageBox& shownIn) : shownIn_(shownIn) {}

    void showMessage(const std::string& text) override { shownIn_.showError(text); }
    void showError(const std::string& text) override { shownIn_.showError(text); }
    bool askYesNo(const std::string& text) override { return shownIn_.askYesNo(text); }

private:
    IMessageBox& shownIn_;
};

} // namespace snv
