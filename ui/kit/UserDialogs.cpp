/*
 * Answers the user-dialog interface with Qt's standard dialogs, parented to whichever window is
 * active. The three file dialogs share prepare, which copies only the non-empty fields of a
 * TFileDialogSpec, and then set their own accept and file modes. Results become std::string, and a
 * cancelled dialog gives an empty list or nullopt. qtFileFilter turns the program's pipe-separated
 * filter into Qt's name-filter form.
 */
#include "ui/kit/UserDialogs.h"

#include "ui/kit/QtDateTime.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>

namespace snv {

namespace {

QWidget* fileDialogParent()
{
    // Null when no window of the program is active, in which case the dialog has no parent.
    return QApplication::activeWindow();
}

void prepare(QFileDialog& dialog, const TFileDialogSpec& spec)
{
    dialog.setWindowTitle(qstr(spec.title));
    // Empty fields are skipped so Qt keeps its own defaults for them.
    if (!spec.initialDir.empty())
        dialog.setDirectory(qstr(spec.initialDir));
    if (!spec.filter.empty())
        dialog.setNameFilter(qtFileFilter(spec.filter));
    if (!spec.defaultExt.empty())
        dialog.setDefaultSuffix(qstr(spec.defaultExt));
    if (!spec.fileName.empty())
        dialog.selectFile(qstr(spec.fileName));
}

} // namespace

int TQtUserDialogs::execModal(QDialog& dialog)
{
    return dialog.exec();
}

std::vector<std::string> TQtUserDialogs::openFileNames(const TFileDialogSpec& spec)
{
    QFileDialog dialog(fileDialogParent());
    prepare(dialog, spec);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> files;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& file : dialog.selectedFiles())
            files.push_back(str(file));
    return files;
}

std::optional<std::string> TQtUserDialogs::openFileName(const TFileDialogSpec& spec)
{
    QFileDialog dialog(fileDialogParent());
    prepare(dialog, spec);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An accepted dialog with nothing selected also gives nullopt; only the first selected file is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return str(dialog.selectedFiles().front());
}

std::optional<std::string> TQtUserDialogs::saveFileName(const TFileDialogSpec& spec)
{
    QFileDialog dialog(fileDialogParent());
    prepare(dialog, spec);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The flag is inverted: overwritePrompt true clears DontConfirmOverwrite, so Qt asks before
    // replacing a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !spec.overwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return str(dialog.selectedFiles().front());
}

std::optional<std::string> TQtUserDialogs::existingDirectory(const std::string& title, const std::string& startDir)
{
    const QString folder = QFileDialog::getExistingDirectory(fileDialogParent(), qstr(title), qstr(startDir));
    // Qt returns an empty string on cancel, so an empty folder means no choice.
    if (folder.isEmpty())
        return std::nullopt;
    return str(folder);
}

std::optional<std::string> TQtUserDialogs::inputText(const std::string& caption, const std::string& prompt,
                                                     const std::string& defaultText)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(fileDialogParent(), qstr(caption), qstr(prompt), QLineEdit::Normal, qstr(defaultText), &ok);
    // ok tells a cancel apart from accepted empty text, which comes back as an empty string.
    if (!ok)
        return std::nullopt;
    return str(text);
}

QString qtFileFilter(const std::string& filter)
{
    const QStringList parts = qstr(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, description then patterns; an unpaired trailing description is
    // dropped. "Wav files|*.wav|All files|*.*" has 4 parts, read at i = 0 and i = 2.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // "*.*" becomes "*" so files without an extension match too.
            if (p == QStringLiteral("*.*"))
                p = QStringLiteral("*");
        }
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace snv
