#include "recordings/FileProblemMessages.h"

#include <string_view>
#include <utility>

namespace snv {

namespace {

constexpr std::string_view unnamedProblem = "Problem with file: ";

} // namespace

std::string problemWithFile(const std::string& fileName, const std::string& what)
{
    return "Problem with file " + fileName + ": " + what;
}

TFileProblemMessages::TFileProblemMessages(IMessageBox& messages, std::string fileName)
    : messages_(messages), fileName_(std::move(fileName))
{
}

void TFileProblemMessages::showMessage(const std::string& text) { showError(text); }

void TFileProblemMessages::showError(const std::string& text)
{
    if (text.starts_with(unnamedProblem))
        messages_.showError(problemWithFile(fileName_, text.substr(unnamedProblem.size())));
    else
        messages_.showError(text);
}

bool TFileProblemMessages::askYesNo(const std::string& text) { return messages_.askYesNo(text); }

} // namespace snv
