#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace snv {

class IMessageBox;
class IUserDialogs;

// A screenshot of the widget saved to the file in the format of its
// extension (JPEG when the extension names none Qt writes), through a
// temporary file renamed over the target.  Throws EFileError.
void saveWidgetImage(QWidget& widget, const std::string& fileName);

// Asks dialogs for a file name (dialog titled `title`, "jpg images|*.jpg|All
// files|*.*", default "jpg") and saves the screenshot there.  The chosen
// name, or none when cancelled; a failed write says so in messages.
std::optional<std::string> saveWidgetImage(QWidget& widget, const char* title, IMessageBox& messages,
                                           IUserDialogs& dialogs);

} // namespace snv
