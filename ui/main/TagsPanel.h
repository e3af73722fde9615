#pragma once

#include "ui/main/SideToggleButton.h"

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

class TProjectState;

// The project's tags beside the charts: the "Tags" button that opens and
// closes the panel, the list of tags (start, name, exclusion; sorted by that
// text) with "Add" and "Edit" under it, and the tag menu that the charts'
// tag strips open.  The panel shows the state's tags and raises its
// controls' signals; the frame runs the commands.
//
// Entries name their tags by place and times (TTagRef), never by address,
// so a removed tag or an emptied project leaves no entry pointing anywhere.
class TTagsPanel : public QWidget {
    Q_OBJECT
public:
    TTagsPanel(const TProjectState& state, QWidget* parent);

    // Refills the list from the project's tags; the tag selected before
    // stays selected while it exists.
    void rebuildList();
    // The tag of the selected entry; none without one.
    std::optional<TTagRef> selectedTag() const;
    // Selects the entry of the tag at that index of the project's list; none
    // (or a tag without an entry) leaves no entry selected.
    void selectTag(std::optional<std::size_t> tagIndex);
    void clearListSelection();
    // The selected entry in bold, the others regular; the list enabled or not.
    void updateTagsList(bool enabled);
    // "Add" works on the time selection.
    void setSelectionExists(bool exists);

    // Open shows the list and its buttons at the remembered width, or wider
    // for long entries; closed leaves the "Tags" button alone.
    void setOpen(bool open);
    bool isOpen() const;

    // The entries' texts, top to bottom.
    QStringList entryTexts() const;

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

private:
    void createMenu();
    int openWidth() const;

    const TProjectState& state_;
    std::vector<TTagRef> entryTags_; // the tag of each row
};

} // namespace snv
