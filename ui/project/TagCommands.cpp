/*
 * Turns tag actions into changes to the recorders' tags in the project state. Add and edit show
 * the tag dialog through runTagForm, passing only the tag's name, comment and exclusion on. Add,
 * edit, delete and save-all each run the library call inside a long step that receives its
 * progress. When a call reports a change, the state is told that tags changed. Any text a call
 * returns about level files is shown as an error.
 */
#include "ui/project/TagCommands.h"

#include "core/MessageBox.h"
#include "ui/dialogs/TagForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/UserDialogs.h"
#include "ui/project/LongStep.h"
#include "ui/project/ProjectState.h"

namespace snv {

namespace {

// Times are not carried over, so edits can never move a tag.
TTagText textOf(const TTag& tag)
{
    return {tag.name, tag.comment, tag.exclude};
}

// Shows the tag dialog over tag; true when it was closed with OK.
bool runTagForm(IUserDialogs& dialogs, TTagForm& form, TTag& tag, const TFormatSettings& format)
{
    // The form points at the tag only while the dialog runs and is cleared afterwards, so it holds
    // no pointer to a caller's local.
    form.setTag(&tag);
    form.setFormat(format);
    const int answer = dialogs.execModal(form);
    form.setTag(nullptr);
    return answer == QDialog::Accepted;
}

} // namespace

TTagCommands::TTagCommands(TProjectState& state, ILongSteps& steps, IMessageBox& messages,
                           IUserDialogs& dialogs, TForms& forms)
    : state_(state), steps_(steps), messages_(messages), dialogs_(dialogs), forms_(forms)
{
}

bool TTagCommands::addTag()
{
    const TTimeRange selection = state_.selection();
    THydrophones& phones = state_.hydrophones();
    TTagForm* form = forms_.TagForm;
    // Returns false silently when there is no selection, no calibrated recorder or no form.
    if (!selection.exists() || !phones.anyCalibrated() || !form)
        return false;
    // Refused before the dialog: overlap, or no level file to hold the tag.
    if (const std::string refusal = addTagRefusal(phones, selection); !refusal.empty()) {
        messages_.showError(refusal);
        return false;
    }
    // A new tag spans the selection exactly.
    TTag tag;
    tag.startTime = selection.startTime;
    tag.endTime = selection.endTime;
    if (!runTagForm(dialogs_, *form, tag, state_.localFormat()))
        return false;

    TTagChange change;
    {
        TLongStep step(steps_, updatingLevFilesText, false);
        change = snv::addTag(phones, selection, textOf(tag), &step.progress());
    }
    // With nothing changed, the message is the reason for the refusal. Otherwise it lists the
    // files that failed, and is empty when every write succeeded.
    if (!change.changed) {
        messages_.showError(change.message);
        return false;
    }
    state_.notifyTagsChanged();
    reportFailures(change.message);
    return true;
}

void TTagCommands::editTag(const TTagRef& ref)
{
    TTagForm* form = forms_.TagForm;
    THydrophones& phones = state_.hydrophones();
    // A reference that no longer resolves makes the command do nothing.
    const std::optional<std::size_t> index = ref.resolve(phones.tags);
    if (!form || !index)
        return;
    // The dialog edits a copy: the tag's times are not its to change.
    TTag edited = phones.tags[*index];
    if (!runTagForm(dialogs_, *form, edited, state_.localFormat()))
        return;

    TTagChange change;
    {
        TLongStep step(steps_, updatingLevFilesText, false);
        change = snv::editTag(phones, ref, textOf(edited), &step.progress());
    }
    // Failures are reported whether or not anything changed.
    if (change.changed)
        state_.notifyTagsChanged();
    reportFailures(change.message);
}

void TTagCommands::deleteTag(const TTagRef& ref)
{
    THydrophones& phones = state_.hydrophones();
    // Deleting asks nothing of the user and needs no form.
    if (!ref.resolve(phones.tags))
        return;
    TTagChange change;
    {
        TLongStep step(steps_, updatingLevFilesText, false);
        change = snv::deleteTag(phones, ref, &step.progress());
    }
    if (change.changed)
        state_.notifyTagsChanged();
    reportFailures(change.message);
}

void TTagCommands::saveAllTags()
{
    std::string failures;
    {
        TLongStep step(steps_, updatingLevFilesText, false);
        // Only rewrites files: the state is not told of any change.
        failures = snv::saveAllTags(state_.hydrophones(), &step.progress());
    }
    reportFailures(failures);
}

void TTagCommands::selectTag(const TTagRef& ref)
{
    // A tag that no longer resolves leaves the selection as it was.
    if (const std::optional<std::size_t> index = ref.resolve(state_.tags())) {
        const TTag& tag = state_.tags()[*index];
        state_.setSelection(TTimeRange(tag.startTime, tag.endTime));
    }
}

void TTagCommands::reportFailures(const std::string& failures)
{
    // An empty string means every file was written.
    if (!failures.empty())
        messages_.showError("The tags could not be saved into every level file:\r\n" + failures);
}

} // namespace snv
