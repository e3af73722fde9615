#include "ui/main/TagsPanel.h"

#include "ui/main/ProjectState.h"
#include "ui/main/QtDateTime.h"
#include "ui/main/SideToggleButton.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace snv {

namespace {

constexpr int maxOpenWidth = 320;

} // namespace

TTagsPanel::TTagsPanel(const TProjectState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("lyTags"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    btTags = new TSideToggleButton(QStringLiteral("Tags"), this);
    btTags->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); // closed: the column's height
    btTags->setObjectName(QStringLiteral("btTags"));
    btTags->setCheckable(true);
    column->addWidget(btTags);

    pnTags = new QWidget(this);
    pnTags->setObjectName(QStringLiteral("pnTags"));
    auto* panel = new QVBoxLayout(pnTags);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(4);
    ltTags = new QListWidget(pnTags);
    ltTags->setSelectionMode(QAbstractItemView::SingleSelection);
    ltTags->setTextElideMode(Qt::ElideRight);
    ltTags->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel->addWidget(ltTags, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    btAddTag = new QPushButton(QStringLiteral("Add"), pnTags);
    btEditTag = new QPushButton(QStringLiteral("Edit"), pnTags);
    btSaveTags = new QPushButton(QStringLiteral("Save"), pnTags);
    btSaveTags->hide();
    for (QPushButton* button : {btAddTag, btEditTag, btSaveTags})
        buttons->addWidget(button, 1);
    panel->addLayout(buttons);
    column->addWidget(pnTags, 1);

    createMenu();
    setSelectionExists(false);
    setOpen(false);
}

void TTagsPanel::createMenu()
{
    puTag = new QMenu(this);
    miAddTag = puTag->addAction(QStringLiteral("Add tag"));
    miAddTag->setVisible(false);
    miSelect = puTag->addAction(QStringLiteral("Select time"));
    miEditTag = puTag->addAction(QStringLiteral("Edit tag"));
    miDeleteTag = puTag->addAction(QStringLiteral("Delete tag"));
}

void TTagsPanel::rebuildList()
{
    const TTagList& tags = state_.tags();
    const std::optional<TTagRef> selected = selectedTag();
    const std::optional<std::size_t> keep = selected ? selected->resolve(tags) : std::nullopt;

    const QSignalBlocker blocker(ltTags);
    ltTags->clear();
    entryTags_.clear();
    for (const TTagListEntry& entry : tagListEntries(tags)) {
        auto* item = new QListWidgetItem(qstr(entry.text), ltTags);
        item->setToolTip(item->text());
        entryTags_.push_back(TTagRef::of(tags, entry.tagIndex));
    }
    selectTag(keep);
    if (isOpen())
        setFixedWidth(openWidth());
}

int TTagsPanel::openWidth() const
{
    // Wide enough for the entries (in bold, as when selected), within limits.
    QFont bold = ltTags->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (int row = 0; row < ltTags->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(ltTags->item(row)->text()));
    const int chrome = 2 * ltTags->frameWidth() + ltTags->verticalScrollBar()->sizeHint().width() + 8;
    return std::clamp(widest + chrome, static_cast<int>(tagsListWidth), maxOpenWidth);
}

std::optional<TTagRef> TTagsPanel::selectedTag() const
{
    const QList<QListWidgetItem*> selected = ltTags->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const int row = ltTags->row(selected.front());
    if (row < 0 || static_cast<std::size_t>(row) >= entryTags_.size())
        return std::nullopt;
    return entryTags_[static_cast<std::size_t>(row)];
}

void TTagsPanel::selectTag(std::optional<std::size_t> tagIndex)
{
    const QSignalBlocker blocker(ltTags);
    ltTags->clearSelection();
    if (!tagIndex)
        return;
    for (std::size_t row = 0; row < entryTags_.size(); ++row)
        if (entryTags_[row].index == *tagIndex) {
            ltTags->setCurrentRow(static_cast<int>(row));
            ltTags->item(static_cast<int>(row))->setSelected(true);
            return;
        }
}

void TTagsPanel::clearListSelection()
{
    const QSignalBlocker blocker(ltTags);
    ltTags->clearSelection();
    ltTags->setCurrentRow(-1);
}

void TTagsPanel::updateTagsList(bool enabled)
{
    for (int row = 0; row < ltTags->count(); ++row) {
        QListWidgetItem* item = ltTags->item(row);
        QFont font = item->font();
        if (font.bold() != item->isSelected()) {
            font.setBold(item->isSelected());
            item->setFont(font);
        }
    }
    ltTags->setEnabled(enabled);
}

void TTagsPanel::setSelectionExists(bool exists)
{
    btAddTag->setEnabled(exists);
}

void TTagsPanel::setOpen(bool open)
{
    pnTags->setVisible(open);
    btTags->setChecked(open);
    btTags->setVertical(!open);
    setFixedWidth(open ? openWidth() : TSideToggleButton::stripWidth);
}

bool TTagsPanel::isOpen() const
{
    return !pnTags->isHidden();
}

QStringList TTagsPanel::entryTexts() const
{
    QStringList texts;
    for (int row = 0; row < ltTags->count(); ++row)
        texts << ltTags->item(row)->text();
    return texts;
}

} // namespace snv
