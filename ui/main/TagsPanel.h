#pragma once

#include "ui/main/SideToggleButton.h"
#include "ui/project/ProjectState.h"

#include "recordings/ProjectTags.h"

#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

class QAction;
class QListWidget;
class QMenu;
class QPushButton;

namespace snv {

class TTagCommands;

// The project's tags beside the charts: the "Tags" button that opens and
// closes the panel, the list of tags (start, name, exclusion; sorted by that
// text) with "Add" and "Edit" under it, and the tag menu that the charts'
// tag strips open.  The panel follows the state's tags by itself; its
// controls run the tag commands.
//
// Entries name their tags by place and times (TTagRef), never by address,
// so a removed tag or an emptied project leaves no entry pointing anywhere.
class TTagsPanel : public QWidget {
    Q_OBJECT
public:
    TTagsPanel(TProjectState& state, TTagCommands& commands, QWidget* parent);

    // Refills the list from the project's tags; the tag selected before
    // stays selected while it exists.
    void rebuildList();
    // The tag of the selected entry; none without one.
    std::optional<TTagRef> selectedTag() const;
    // Selects the entry of the tag at that index of the project's list; none
    // (or a tag without an entry) leaves no entry selected.
    void selectTag(std::optional<std::size_t> tagIndex);
    void clearListSelection();
    // The selected entry in bold, the others regular; the list enabled while
    // a chart shows the project's levels.
    void updateTagsList();

    // "Tags": opens or closes the panel.
    void btTagsClick();
    // "Add": names the selection as a tag, one per level file it meets; the
    // entry of the last tag is selected afterwards.
    void btAddTagClick();
    // "Edit": the name, comment and exclusion of the selected entry's tag.
    void btEditTagClick();
    // An entry was clicked: its tag's time becomes the selection.
    void ltTagsClick();
    // The tag menu of a right press in a chart's tag strip at a time: opened
    // over the tag there, none elsewhere.
    void openTagMenu(double time, QPoint globalPos);
    // The tag the menu was opened on; none after Delete or Clear.
    const std::optional<TTagRef>& tagToEdit() const { return tagToEdit_; }
    void miSelectClick();
    void miEditTagClick();
    void miDeleteTagClick();

    // Open shows the list and its buttons at the remembered width, or wider
    // for long entries; closed leaves the "Tags" button alone.
    void setOpen(bool open);
    bool isOpen() const;

    // The entries' texts, top to bottom.
    QStringList entryTexts() const;

signals:
    // A command of the tag menu ran: the chart's panning, stopped by the
    // press in its tag strip, may go on.
    void tagMenuDone();

private:
    float tagsListWidth = 140;
    TSideToggleButton* btTags; // "Tags", pressed while the panel is open; a strip while closed
    QWidget* pnTags;
    QListWidget* ltTags;
    QPushButton* btAddTag;   // "Add"
    QPushButton* btEditTag;  // "Edit"
    QPushButton* btSaveTags; // "Save", kept hidden
    QMenu* puTag;
    QAction* miAddTag;    // "Add tag", kept hidden
    QAction* miSelect;    // "Select time"
    QAction* miEditTag;   // "Edit tag"
    QAction* miDeleteTag; // "Delete tag"

    void createMenu();
    void connectControls();
    void onStateChanged(TStateChanges what);
    int openWidth() const;

    TProjectState& state_;
    TTagCommands& commands_;
    std::optional<TTagRef> tagToEdit_;
    std::vector<TTagRef> entryTags_; // the tag of each row
};

} // namespace snv
