#include "ui/main/MessagesForm.h"

#include "core/Helper.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/main/ObjectNames.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace snv {

TMessagesForm::TMessagesForm(QWidget* owner, IClipboard& clipboard)
    : QDialog(owner), clipboard_(clipboard)
{
    setWindowTitle(QStringLiteral("Messages"));
    resize(640, 480);

    mmMessages = new QPlainTextEdit(this);
    mmMessages->setReadOnly(true);
    mmMessages->setLineWrapMode(QPlainTextEdit::NoWrap);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btCopyToClipboard = new QPushButton(QStringLiteral("Copy to clipboard"), this);
    nameObjects({{mmMessages, "mmMessages"}, {btOK, "btOK"}, {btCopyToClipboard, "btCopyToClipboard"}});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btCopyToClipboard);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmMessages, 1);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCopyToClipboard, &QPushButton::clicked, this, [this] { guarded([this] { btCopyToClipboardClick(); }); });
}

void TMessagesForm::setStrings(const std::vector<std::string>& strings)
{
    mmMessages->clear();
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(strings.size()));
    for (const std::string& s : strings) {
        QString line = qstr(s);
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines << line;
    }
    mmMessages->setPlainText(lines.join(QLatin1Char('\n')));
}

std::string TMessagesForm::memoText() const
{
    const QString text = mmMessages->toPlainText();
    if (text.isEmpty())
        return {};
    std::vector<std::string> lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.push_back(str(line));
    return joinLinesCRLF(lines);
}

void TMessagesForm::btCopyToClipboardClick()
{
    clipboard_.setText(memoText());
}

std::string joinLinesCRLF(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

} // namespace snv
