/*
 * Shows the project's tags in a side list that opens and closes, and runs the tag commands from
 * that list and from the charts' tag menu. The constructor builds the toggle button, the list with
 * its buttons, and the menu, and wires every control through guarded handlers. After that, state
 * changes drive the panel: a Tags change rebuilds the list, a dragged selection clears the list's
 * selection, a made selection enables Add, and several kinds of change refresh the bold and
 * enabled looks. Each row maps to a TTagRef in entryTags_, which selectedTag and selectTag use to
 * move between rows and the state's tag indices. openTagMenu sets tagToEdit_, and the menu items
 * then act on that tag.
 */
#include "ui/main/TagsPanel.h"

#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/main/ObjectNames.h"
#include "ui/main/SideToggleButton.h"
#include "ui/project/TagCommands.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace snv {

namespace {

// This is the upper bound, in pixels, of the open panel's width. openWidth clamps its result
// between tagsListWidth and this value.
constexpr int maxOpenWidth = 320;

} // namespace

TTagsPanel::TTagsPanel(TProjectState& state, TTagCommands& commands, QWidget* parent)
    : QWidget(parent), state_(state), commands_(commands)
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
    nameObjects({{ltTags, "ltTags"}, {btAddTag, "btAddTag"}, {btEditTag, "btEditTag"}, {btSaveTags, "btSaveTags"}});
    btSaveTags->hide();
    for (QPushButton* button : {btAddTag, btEditTag, btSaveTags})
        buttons->addWidget(button, 1);
    panel->addLayout(buttons);
    column->addWidget(pnTags, 1);

    createMenu();
    // Add starts disabled. Only a SelectionMade change whose selection exists enables it.
    btAddTag->setEnabled(false);
    // The panel starts closed, which also fixes its width to the strip width.
    setOpen(false);
    connectControls();
}

void TTagsPanel::connectControls()
{
    // Wraps a member handler so that each signal runs it inside guarded. The member pointer is
    // captured by value, so each connection keeps its own handler.
    const auto run = [this](void (TTagsPanel::*handler)()) {
        return [this, handler] { guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(btTags, &QPushButton::clicked, this, run(&TTagsPanel::btTagsClick));
    connect(btAddTag, &QPushButton::clicked, this, run(&TTagsPanel::btAddTagClick));
    connect(btEditTag, &QPushButton::clicked, this, run(&TTagsPanel::btEditTagClick));
    connect(btSaveTags, &QPushButton::clicked, this, [this] { guarded([this] { commands_.saveAllTags(); }); });
    connect(ltTags, &QListWidget::itemClicked, this, run(&TTagsPanel::ltTagsClick));
    connect(miSelect, &QAction::triggered, this, run(&TTagsPanel::miSelectClick));
    connect(miEditTag, &QAction::triggered, this, run(&TTagsPanel::miEditTagClick));
    connect(miDeleteTag, &QAction::triggered, this, run(&TTagsPanel::miDeleteTagClick));
    connect(&state_, &TProjectState::changed, this, [this](TStateChanges what) { onStateChanged(what); });
}

void TTagsPanel::onStateChanged(TStateChanges what)
{
    // Tags are rebuilt first, so the updateTagsList later in this call sets the looks of the new
    // rows.
    if (what & TStateChange::Tags)
        rebuildList();
    // A new selection drawn on a chart is no tag's.
    if (what & TStateChange::SelectionDragged)
        clearListSelection();
    // Add follows the selection only on SelectionMade; a drag that is still in progress leaves it
    // as it was.
    if (what & TStateChange::SelectionMade)
        btAddTag->setEnabled(state_.selection().exists());
    if (what & (TStateChange::Tags | TStateChange::SelectionDragged | TStateChange::Recorders |
                TStateChange::RecorderLooks | TStateChange::ViewToggles))
        updateTagsList();
}

void TTagsPanel::btTagsClick()
{
    setOpen(!isOpen());
}

void TTagsPanel::btAddTagClick()
{
    // When addTag returns false, the list and its selection stay as they were.
    if (!commands_.addTag())
        return;
    const TTagList& tags = state_.tags();
    // After an add, the row of the last tag in the state's list is selected; if the list is empty,
    // no row is.
    selectTag(tags.empty() ? std::nullopt : std::optional<std::size_t>(tags.size() - 1));
    updateTagsList();
}

void TTagsPanel::btEditTagClick()
{
    if (const std::optional<TTagRef> selected = selectedTag())
        commands_.editTag(*selected);
    updateTagsList();
}

void TTagsPanel::ltTagsClick()
{
    if (const std::optional<TTagRef> selected = selectedTag())
        commands_.selectTag(*selected);
    updateTagsList();
}

void TTagsPanel::openTagMenu(double time, QPoint globalPos)
{
    const std::optional<std::size_t> index = tagIndexAtTime(state_.tags(), time);
    // tagToEdit_ is cleared on every call, so a right press away from any tag forgets the tag the
    // menu had before. The menu pops up only over a tag.
    tagToEdit_.reset();
    if (index)
        tagToEdit_ = TTagRef::of(state_.tags(), *index);
    // The menu takes the button's release, so no selection starts from it.
    if (tagToEdit_)
        puTag->popup(globalPos);
    updateTagsList();
}

void TTagsPanel::miSelectClick()
{
    if (tagToEdit_) {
        // The tag is resolved against the current list because the tags may have changed since the
        // menu opened. If the tag is gone, nothing is selected, but tagMenuDone is still emitted.
        if (const std::optional<std::size_t> index = tagToEdit_->resolve(state_.tags())) {
            selectTag(index);
            ltTagsClick();
        }
    }
    emit tagMenuDone();
}

void TTagsPanel::miEditTagClick()
{
    if (tagToEdit_)
        commands_.editTag(*tagToEdit_);
    updateTagsList();
    emit tagMenuDone();
}

void TTagsPanel::miDeleteTagClick()
{
    // tagToEdit_ is emptied and tagMenuDone is emitted before the delete. That way tagToEdit_ is
    // already empty while deleteTag changes the tags and the list is rebuilt.
    const std::optional<TTagRef> tag = std::exchange(tagToEdit_, std::nullopt);
    emit tagMenuDone();
    if (tag)
        commands_.deleteTag(*tag);
}

void TTagsPanel::createMenu()
{
    puTag = new QMenu(this);
    miAddTag = puTag->addAction(QStringLiteral("Add tag"));
    miAddTag->setVisible(false);
    miSelect = puTag->addAction(QStringLiteral("Select time"));
    miEditTag = puTag->addAction(QStringLiteral("Edit tag"));
    miDeleteTag = puTag->addAction(QStringLiteral("Delete tag"));
    nameObjects({{puTag, "puTag"},
                 {miAddTag, "miAddTag"},
                 {miSelect, "miSelect"},
                 {miEditTag, "miEditTag"},
                 {miDeleteTag, "miDeleteTag"}});
}

void TTagsPanel::rebuildList()
{
    const TTagList& tags = state_.tags();
    // A tag the menu was opened on that is gone leaves nothing to edit.
    if (tagToEdit_ && !tagToEdit_->resolve(tags))
        tagToEdit_.reset();
    // The selected row's tag is resolved against the new list before the rows are cleared. If that
    // tag no longer exists, keep is empty and no row ends up selected.
    const std::optional<TTagRef> selected = selectedTag();
    const std::optional<std::size_t> keep = selected ? selected->resolve(tags) : std::nullopt;

    // Blocking ltTags stops the clear, addItems and selectTag calls from emitting the list's
    // signals during the refill.
    const QSignalBlocker blocker(ltTags);
    ltTags->clear();
    entryTags_.clear();
    // The entries go in at once: added one by one, each would have the view
    // lay out every entry before it again, and 100 000 tags would take
    // minutes.
    QStringList texts;
    const std::vector<TTagListEntry> entries = tagListEntries(tags, state_.localFormat());
    texts.reserve(static_cast<qsizetype>(entries.size()));
    entryTags_.reserve(entries.size());
    for (const TTagListEntry& entry : entries) {
        texts << qstr(entry.text);
        // One ref is added per row, in row order, so the tag of row i is entryTags_[i].
        entryTags_.push_back(TTagRef::of(tags, entry.tagIndex));
    }
    ltTags->addItems(texts);
    {
        // The tooltips change no layout: the view need not hear of each.
        const QSignalBlocker quietModel(ltTags->model());
        for (int row = 0; row < ltTags->count(); ++row)
            ltTags->item(row)->setToolTip(texts[row]);
    }
    selectTag(keep);
    // An open panel is resized to fit the widest new entry; a closed one keeps the strip width.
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
    // The extra width is the list's frame on both sides, the vertical scroll bar's width and 8
    // more pixels. For example, a widest entry of 180 with a frame of 1 and a bar of 16 gives 180
    // + 2 + 16 + 8 = 206, which lies within 140..320. A widest entry of 400 is held to 320.
    const int chrome = 2 * ltTags->frameWidth() + ltTags->verticalScrollBar()->sizeHint().width() + 8;
    return std::clamp(widest + chrome, static_cast<int>(tagsListWidth), maxOpenWidth);
}

std::optional<TTagRef> TTagsPanel::selectedTag() const
{
    const QList<QListWidgetItem*> selected = ltTags->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const int row = ltTags->row(selected.front());
    // A row with no matching slot in entryTags_ gives no tag.
    if (row < 0 || static_cast<std::size_t>(row) >= entryTags_.size())
        return std::nullopt;
    return entryTags_[static_cast<std::size_t>(row)];
}

void TTagsPanel::selectTag(std::optional<std::size_t> tagIndex)
{
    // Blocking the list's signals means that selecting a row from code emits none of the list's
    // signals.
    const QSignalBlocker blocker(ltTags);
    ltTags->clearSelection();
    if (!tagIndex)
        return;
    // The rows are searched in order, and the first row whose ref has that index is selected. If
    // no row matches, the selection stays cleared.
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

void TTagsPanel::updateTagsList()
{
    const THydrophones& phones = state_.hydrophones();
    // The list is enabled when any recorder is calibrated, or when the spectrogram is shown and
    // has an active recorder.
    const bool enabled =
        phones.anyCalibrated() || (state_.spectrogramShown() && phones.activeSpectrogram() != nullptr);
    for (int row = 0; row < ltTags->count(); ++row) {
        QListWidgetItem* item = ltTags->item(row);
        QFont font = item->font();
        // The font is reset only when its boldness differs from the row's selection, so rows that
        // already look right are left alone.
        if (font.bold() != item->isSelected()) {
            font.setBold(item->isSelected());
            item->setFont(font);
        }
    }
    ltTags->setEnabled(enabled);
}

void TTagsPanel::setOpen(bool open)
{
    pnTags->setVisible(open);
    btTags->setChecked(open);
    btTags->setVertical(!open);
    // The open width comes from openWidth; the closed width is the toggle strip's width.
    setFixedWidth(open ? openWidth() : TSideToggleButton::stripWidth);
}

bool TTagsPanel::isOpen() const
{
    // isHidden is used instead of isVisible, so the answer stays right while the panel's window
    // itself is not shown.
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
