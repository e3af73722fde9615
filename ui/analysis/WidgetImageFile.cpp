/*
 * Grabs a widget's pixmap and encodes it in memory in the format its file extension names, then
 * writes the bytes with writeFileAtomically. The dialog overload asks for a name first and turns
 * an EFileError into an error message.
 */
#include "ui/analysis/WidgetImageFile.h"

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/MessageBox.h"
#include "ui/kit/UserDialogs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>

namespace snv {

void saveWidgetImage(QWidget& widget, const std::string& fileName)
{
    // For example, "shot.PNG" gives "png". A missing or unwritable extension falls back to JPEG,
    // and the file keeps its given name.
    QByteArray format = QFileInfo(QString::fromStdString(fileName)).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "jpg";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory at quality 95 first means a failed encode throws before any file is
    // written.
    if (!widget.grab().save(&buffer, format.constData(), 95))
        throw EFileError("Unable to write the image " + fileName);
    writeFileAtomically(fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::optional<std::string> saveWidgetImage(QWidget& widget, const char* title, IMessageBox& messages,
                                           IUserDialogs& dialogs)
{
    TFileDialogSpec spec;
    spec.title = title;
    spec.filter = "jpg images|*.jpg|All files|*.*";
    spec.defaultExt = "jpg";
    spec.overwritePrompt = true;
    const std::optional<std::string> fileName = dialogs.saveFileName(spec);
    if (!fileName)
        return std::nullopt;
    try {
        saveWidgetImage(widget, *fileName);
    } catch (const EFileError& e) {
        messages.showError(e.what());
    }
    // The chosen name is returned even when the write failed and an error was shown.
    return fileName;
}

} // namespace snv
