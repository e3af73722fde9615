#pragma once

#include "core/MessageBox.h"

#include <string>

namespace snv {

// "Problem with file <fileName>: <what>": a problem of one file named, so
// that a user processing several can tell which one failed.
std::string problemWithFile(const std::string& fileName, const std::string& what);

// The messages of one file's computation, passed on as errors that name the
// file: "Problem with file: <what>" becomes problemWithFile(fileName, what);
// other texts go on as they are.  Questions go on unchanged.
class TFileProblemMessages final : public IMessageBox {
public:
    TFileProblemMessages(IMessageBox& messages, std::string fileName);

    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& text) override;

private:
    IMessageBox& messages_;
    std::string fileName_;
};

} // namespace snv
