// The project frame's tags: the tags panel, the tag strip on the level chart,
// the tag menu of the charts' strips, and saving tags into the level files.

#include "ui/main/MainFrame.h"

#include "core/MessageBox.h"
#include "ui/dialogs/TagForm.h"
#include "ui/main/Forms.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/LongStep.h"
#include "ui/main/SonivelApplication.h"
#include "ui/main/SpectrogramView.h"
#include "ui/main/TagsPanel.h"
#include "ui/main/UserDialogs.h"

#include <qcustomplot.h>

#include <QAction>
#include <QBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <utility>

namespace snv {

namespace {

TTagText textOf(const TTag& tag)
{
    return {tag.name, tag.comment, tag.exclude};
}

// Shows the tag dialog over tag; true when it was closed with OK.
bool runTagForm(TTagForm& form, TTag& tag)
{
    form.tag = &tag;
    const int answer = userDialogs().execModal(form);
    form.tag = nullptr;
    return answer == QDialog::Accepted;
}

} // namespace

void TMainFrame::installTagsPanel()
{
    tagsPanel = new TTagsPanel(*state_, lyTagsWeightings);
    tagsPanel->tagsListWidth = tagsListWidth;
    static_cast<QBoxLayout*>(lyTagsWeightings->layout())->insertWidget(0, tagsPanel);
    lyTagsWeightings->show();

    TTagsPanel& panel = *tagsPanel;
    const auto run = [this](void (TMainFrame::*method)()) {
        return [this, method] { guarded([this, method] { (this->*method)(); }); };
    };
    connect(panel.btTags, &QPushButton::clicked, this, run(&TMainFrame::btTagsClick));
    connect(panel.btAddTag, &QPushButton::clicked, this, run(&TMainFrame::btAddTagClick));
    connect(panel.btEditTag, &QPushButton::clicked, this, run(&TMainFrame::btEditTagClick));
    connect(panel.btSaveTags, &QPushButton::clicked, this, run(&TMainFrame::btSaveTagsClick));
    connect(panel.ltTags, &QListWidget::itemClicked, this, run(&TMainFrame::ltTagsClick));
    connect(panel.miAddTag, &QAction::triggered, this, run(&TMainFrame::miAddTagClick));
    connect(panel.miSelect, &QAction::triggered, this, run(&TMainFrame::miSelectClick));
    connect(panel.miEditTag, &QAction::triggered, this, run(&TMainFrame::miEditTagClick));
    connect(panel.miDeleteTag, &QAction::triggered, this, run(&TMainFrame::miDeleteTagClick));

    connect(state_.get(), &TProjectState::tagsChanged, this, run(&TMainFrame::onTagsChanged));
    connect(levelChart, &TLevelChartPanel::tagStripPressed, this,
            [this](double time, QPoint at) { guarded([&] { openTagMenu(time, at); }); });
    connect(spectrogram, &TSpectrogramView::tagMenuRequested, this,
            [this](double time, QPoint at) { guarded([&] { openTagMenu(time, at); }); });
    // A new selection drawn on a chart is no tag's.
    connect(levelChart, &TLevelChartPanel::selectionStarted, this, [this] {
        tagsPanel->clearListSelection();
        updateTagsList();
    });
    connect(spectrogram, &TSpectrogramView::selectionChanging, this, [this] {
        tagsPanel->clearListSelection();
        updateTagsList();
    });
}

void TMainFrame::onTagsChanged()
{
    drawTags();
    drawEvents();
    if (state_->selection().exists() && !hydrophones->empty())
        refreshSelectionViews();
}

void TMainFrame::drawTags()
{
    drawTagStrip();
    tagsPanel->rebuildList();
    updateTagsList();
}

void TMainFrame::drawTagStrip()
{
    levelChart->drawTags(state_->tags());
}

void TMainFrame::drawEvents() {}

void TMainFrame::updateTagsList()
{
    const bool chartShown = levelChart->chLev->graphCount() > 0 || spectrogram->isVisible();
    tagsPanel->updateTagsList(chartShown);
}

void TMainFrame::btTagsClick()
{
    tagsPanel->tagsListWidth = tagsListWidth;
    tagsPanel->setOpen(!tagsPanel->isOpen());
    updateButtonsandLabels();
}

void TMainFrame::btAddTagClick()
{
    const TTimeRange selection = state_->selection();
    TTagForm* form = forms().TagForm;
    if (!selection.exists() || !hydrophones->anyCalibrated() || !form)
        return;
    // Refused before the dialog: overlap, or no level file to hold the tag.
    if (const std::string refusal = addTagRefusal(*hydrophones, selection); !refusal.empty()) {
        showMessage(refusal);
        return;
    }
    TTag tag;
    tag.startTime = selection.startTime;
    tag.endTime = selection.endTime;
    if (!runTagForm(*form, tag))
        return;

    TTagChange change;
    {
        TLongStep step(*this, updatingLevFilesText, false);
        change = addTag(*hydrophones, selection, textOf(tag), &step.progress());
    }
    if (!change.changed) {
        showMessage(change.message);
        return;
    }
    state_->notifyTagsChanged();
    tagsPanel->selectTag(hydrophones->tags.empty() ? std::nullopt
                                                   : std::optional<std::size_t>(hydrophones->tags.size() - 1));
    updateTagsList();
    reportTagSaveFailures(change.message);
}

void TMainFrame::btEditTagClick()
{
    if (const std::optional<TTagRef> selected = tagsPanel->selectedTag())
        editTagWithForm(*selected);
    updateTagsList();
}

void TMainFrame::editTagWithForm(const TTagRef& ref)
{
    TTagForm* form = forms().TagForm;
    const std::optional<std::size_t> index = ref.resolve(hydrophones->tags);
    if (!form || !index)
        return;
    // The dialog edits a copy: the tag's times are not its to change.
    TTag edited = hydrophones->tags[*index];
    if (!runTagForm(*form, edited))
        return;

    TTagChange change;
    {
        TLongStep step(*this, updatingLevFilesText, false);
        change = editTag(*hydrophones, ref, textOf(edited), &step.progress());
    }
    if (change.changed)
        state_->notifyTagsChanged();
    reportTagSaveFailures(change.message);
}

void TMainFrame::btSaveTagsClick()
{
    std::string failures;
    {
        TLongStep step(*this, updatingLevFilesText, false);
        failures = saveAllTags(*hydrophones, &step.progress());
    }
    reportTagSaveFailures(failures);
}

void TMainFrame::ltTagsClick()
{
    if (const std::optional<TTagRef> selected = tagsPanel->selectedTag())
        if (const std::optional<std::size_t> index = selected->resolve(hydrophones->tags)) {
            const TTag& tag = hydrophones->tags[*index];
            selectTimeRange(TTimeRange(tag.startTime, tag.endTime));
        }
    updateTagsList();
}

void TMainFrame::openTagMenu(double time, QPoint globalPos)
{
    const std::optional<std::size_t> index = tagIndexAtTime(hydrophones->tags, time);
    tagToEdit.reset();
    if (index)
        tagToEdit = TTagRef::of(hydrophones->tags, *index);
    // The menu takes the button's release, so no selection starts from it.
    if (tagToEdit)
        tagsPanel->puTag->popup(globalPos);
    updateTagsList();
}

void TMainFrame::miSelectClick()
{
    if (tagToEdit) {
        if (const std::optional<std::size_t> index = tagToEdit->resolve(hydrophones->tags)) {
            tagsPanel->selectTag(index);
            ltTagsClick();
        }
    }
    levelChart->allowPanning();
}

void TMainFrame::miEditTagClick()
{
    if (tagToEdit)
        editTagWithForm(*tagToEdit);
    updateTagsList();
    levelChart->allowPanning();
}

void TMainFrame::miDeleteTagClick()
{
    const std::optional<TTagRef> tag = std::exchange(tagToEdit, std::nullopt);
    levelChart->allowPanning();
    if (!tag || !tag->resolve(hydrophones->tags))
        return;
    TTagChange change;
    {
        TLongStep step(*this, updatingLevFilesText, false);
        change = deleteTag(*hydrophones, *tag, &step.progress());
    }
    if (change.changed)
        state_->notifyTagsChanged();
    reportTagSaveFailures(change.message);
}

void TMainFrame::reportTagSaveFailures(const std::string& failures)
{
    if (!failures.empty())
        showMessage("The tags could not be saved into every level file:\r\n" + failures);
}

} // namespace snv
