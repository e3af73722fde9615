#pragma once

#include "recordings/ProjectTags.h"

namespace snv {

class ILongSteps;
class IMessageBox;
class IUserDialogs;
struct TForms;
class TProjectState;

// The project's tags as commands over its state: adding over the time
// selection, editing a tag's name, comment and exclusion in the tag dialog,
// deleting, saving every level file, and making a tag's time the selection.
// Every change is written into the level files that meet the tag behind the
// processing panel ("Updating LVX files.") and told to the state; a level
// file that could not be written is reported.
class TTagCommands {
public:
    TTagCommands(TProjectState& state, ILongSteps& steps, IMessageBox& messages,
                 IUserDialogs& dialogs, TForms& forms);

    // "Add": names the selection in the tag dialog, one tag per level file it
    // meets; refused before the dialog (overlap, no level file) with a
    // message.  True when tags were added.
    bool addTag();
    // The tag dialog over a tag of the project; its times stay.
    void editTag(const TTagRef& tag);
    void deleteTag(const TTagRef& tag);
    // "Save" (kept hidden): rewrites every level file with the tags.
    void saveAllTags();
    // The tag's time becomes the selection (nothing when the tag is gone).
    void selectTag(const TTagRef& tag);

private:
    void reportFailures(const std::string& failures);

    TProjectState& state_;
    ILongSteps& steps_;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
    TForms& forms_;
};

} // namespace snv
