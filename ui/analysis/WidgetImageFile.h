#pragma once

#include <QWidget>

#include <string>

namespace snv {

// A screenshot of the widget saved to the file in the format of its
// extension (JPEG when the extension names none Qt writes), through a
// temporary file renamed over the target.  Throws EFileError.
void saveWidgetImage(QWidget& widget, const std::string& fileName);

} // namespace snv
