#include "ui/main/WeightingsPanel.h"

#include "core/Settings.h"
#include "ui/dialogs/UserWeightingsForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/MyCalloutPanel.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/main/ObjectNames.h"
#include "ui/main/SideToggleButton.h"
#include "ui/project/ProjectState.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace snv {

namespace {

constexpr int handleWidth = 5;
constexpr int maximumListWidth = 600;

std::vector<std::string> categoriesInOrder(const TWeightingList& list)
{
    std::vector<std::string> categories;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::find(categories.begin(), categories.end(), list[i].category) == categories.end())
            categories.push_back(list[i].category);
    return categories;
}

TWeightingTreeViewItem* weightingItem(QTreeWidgetItem* item)
{
    return dynamic_cast<TWeightingTreeViewItem*>(item);
}

} // namespace

TWeightingTreeViewItem::TWeightingTreeViewItem(QTreeWidget* tree, const QString& category)
    : QTreeWidgetItem(tree, QStringList{category})
{
}

TWeightingTreeViewItem::TWeightingTreeViewItem(QTreeWidgetItem* category, const QString& label, std::size_t index)
    : QTreeWidgetItem(category, QStringList{label}), weighting(index)
{
    setData(0, Qt::UserRole, static_cast<int>(index));
}

TWeightingsPanel::TWeightingsPanel(TProjectState& state, TForms& forms, QWidget* calloutHost, QWidget* parent)
    : QWidget(parent), state_(state), forms_(forms), calloutHost_(calloutHost)
{
    setObjectName(QStringLiteral("lyWeightings"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    spTagsWeightings = new QWidget(this);
    spTagsWeightings->setFixedWidth(handleWidth);
    spTagsWeightings->setCursor(Qt::SplitHCursor);
    spTagsWeightings->installEventFilter(this);
    row->addWidget(spTagsWeightings);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    btWeightings = new TSideToggleButton(QStringLiteral("Weightings"), this);
    btWeightings->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(btWeightings);

    pnWeightings = new QWidget(this);
    auto* inside = new QVBoxLayout(pnWeightings);
    inside->setContentsMargins(0, 0, 0, 0);
    tvWeightings = new QTreeWidget(pnWeightings);
    tvWeightings->setHeaderHidden(true);
    tvWeightings->setSelectionMode(QAbstractItemView::SingleSelection);
    tvWeightings->setWordWrap(false);
    tvWeightings->setIndentation(12);
    tvWeightings->viewport()->setMouseTracking(true);
    tvWeightings->viewport()->installEventFilter(this);
    inside->addWidget(tvWeightings, 1);
    auto* buttons = new QHBoxLayout;
    btWeightingAdd = new QPushButton(QStringLiteral("Add"), pnWeightings);
    btWeightingsEdit = new QPushButton(QStringLiteral("Edit"), pnWeightings);
    buttons->addWidget(btWeightingAdd);
    buttons->addWidget(btWeightingsEdit);
    inside->addLayout(buttons);
    column->addWidget(pnWeightings, 1);
    row->addLayout(column);

    weightingDesc = new TMyCalloutPanel(calloutHost ? calloutHost : tvWeightings);
    nameObjects({{spTagsWeightings, "spTagsWeightings"},
                 {btWeightings, "btWeightings"},
                 {pnWeightings, "pnWeightings"},
                 {tvWeightings, "tvWeightings"},
                 {btWeightingAdd, "btWeightingAdd"},
                 {btWeightingsEdit, "btWeightingsEdit"},
                 {weightingDesc, "weightingDesc"}});
    weightingDesc->raise();

    connect(btWeightings, &QPushButton::clicked, this, [this] { btWeightingsClick(); });
    connect(btWeightingAdd, &QPushButton::clicked, this, [this] { guarded([this] { btWeightingAddClick(); }); });
    connect(btWeightingsEdit, &QPushButton::clicked, this, [this] { guarded([this] { btWeightingsEditClick(); }); });
    connect(&state_, &TProjectState::changed, this, [this](TStateChanges what) {
        if (what & TStateChange::WeightingList)
            rebuildTree();
        else if (what & TStateChange::Weighting)
            selectWeightingItem();
    });

    rebuildTree();
    // Closed at first.
    pnWeightings->hide();
    spTagsWeightings->hide();
    btWeightings->setVertical(true);
    applyWidth();
}

void TWeightingsPanel::updateWeightingList()
{
    weightingDesc->hide();
    state_.loadWeightings(state_.medium(), state_.programSettings().fileLocations.WeightingsPath);
    rebuildTree();
}

void TWeightingsPanel::rebuildTree()
{
    if (!state_.hasWeightings())
        return;
    const TWeightingList& list = state_.weightingList();
    tvWeightings->clear();
    for (const std::string& category : categoriesInOrder(list)) {
        auto* node = new TWeightingTreeViewItem(tvWeightings, qstr(category));
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].category == category)
                new TWeightingTreeViewItem(node, qstr(list[i].weightingLabel), i);
    }
    for (int i = 0; i < tvWeightings->topLevelItemCount(); ++i)
        tvWeightings->topLevelItem(i)->setExpanded(true);
    selectWeightingItem();
}

void TWeightingsPanel::selectWeightingItem()
{
    const TWeightingList& list = state_.weightingList();
    const TWeighting* current = &state_.weighting();
    QTreeWidgetItem* chosen = nullptr;
    for (int i = 0; i < tvWeightings->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tvWeightings->topLevelItem(i);
        node->setSelected(false);
        for (int c = 0; c < node->childCount(); ++c) {
            TWeightingTreeViewItem* item = weightingItem(node->child(c));
            if (!item)
                continue;
            const bool isCurrent = item->weighting && *item->weighting < list.size() &&
                                   &list[*item->weighting] == current;
            item->setSelected(isCurrent);
            if (isCurrent)
                chosen = item;
        }
    }
    if (chosen)
        tvWeightings->setCurrentItem(chosen, 0, QItemSelectionModel::NoUpdate);
}

void TWeightingsPanel::tvWeightingsMouseUp(Qt::MouseButton button)
{
    weightingDesc->hide();
    const QList<QTreeWidgetItem*> selected = tvWeightings->selectedItems();
    TWeightingTreeViewItem* node = selected.isEmpty() ? nullptr : weightingItem(selected.front());
    std::optional<std::size_t> chosen;
    if (button == Qt::LeftButton && node) {
        chosen = node->weighting;
        if (!chosen && node->childCount() > 0) { // a category: its first weighting
            node->setExpanded(true);
            node->setSelected(false);
            if (TWeightingTreeViewItem* first = weightingItem(node->child(0)))
                chosen = first->weighting;
        }
    }
    selectWeightingItem(); // the highlight always shows the current weighting
    if (chosen)
        guarded([&] { state_.selectWeighting(*chosen); });
}

void TWeightingsPanel::tvWeightingsMouseMove(QPoint pos)
{
    TWeightingTreeViewItem* item = weightingItem(tvWeightings->itemAt(pos));
    const TWeightingList& list = state_.weightingList();
    if (pos.x() <= 0 || pos.y() <= 0 || !item || !item->weighting || *item->weighting >= list.size()) {
        weightingDesc->hide();
        return;
    }
    const std::string& fullName = list[*item->weighting].fullName;
    QWidget* host = weightingDesc->parentWidget();
    const QPoint inHost = tvWeightings->viewport()->mapTo(host, pos);
    weightingDesc->setWith(qstr(fullName), QString(), QString(), inHost.x(), inHost.y());
    // Kept inside the host: the tree sits at the frame's right edge.
    QRect box = weightingDesc->geometry();
    if (box.right() > host->width() - 2)
        box.moveRight(host->width() - 2);
    if (box.left() < 0)
        box.moveLeft(0);
    weightingDesc->setGeometry(box);
    weightingDesc->setVisible(!fullName.empty());
    weightingDesc->raise();
}

void TWeightingsPanel::tvWeightingsMouseLeave()
{
    weightingDesc->hide();
}

template <class Open>
void TWeightingsPanel::runEditor(Open open)
{
    TUserWeightingsForm* form = forms_.UserWeightingsForm;
    if (!form)
        return;
    weightingDesc->hide();
    form->setFileLocations(state_.programSettings().fileLocations);
    form->setFormat(state_.localFormat());
    // While the editor is open the tree follows what it writes; the rest of
    // the frame follows the new current weighting once, after it closes.
    TStateBatch batch(state_);
    {
        const QMetaObject::Connection refresh =
            connect(form, &TUserWeightingsForm::weightingListChanged, this, [this] { updateWeightingList(); });
        const auto disconnectAfter = qScopeGuard([refresh] { QObject::disconnect(refresh); });
        open(*form);
    }
    updateWeightingList();
}

void TWeightingsPanel::btWeightingAddClick()
{
    runEditor([this](TUserWeightingsForm& form) { form.addWeighting(state_.medium()); });
}

void TWeightingsPanel::btWeightingsEditClick()
{
    // The editor works on its own copy, taken before anything can rebuild the list.
    runEditor([this](TUserWeightingsForm& form) { form.editWeighting(state_.weighting(), state_.medium()); });
}

void TWeightingsPanel::btWeightingsClick()
{
    const bool open = pnWeightings->isHidden();
    pnWeightings->setVisible(open);
    spTagsWeightings->setVisible(open);
    btWeightings->setVertical(!open);
    btWeightings->setChecked(open);
    if (!open)
        weightingDesc->hide();
    applyWidth();
}

void TWeightingsPanel::applyWidth()
{
    setFixedWidth(pnWeightings->isHidden() ? closedWidth : weightingsListWidth + handleWidth);
}

bool TWeightingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tvWeightings->viewport()) {
        if (event->type() == QEvent::Leave)
            tvWeightingsMouseLeave();
        else if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
            return treeMouseEvent(*mouse);
    } else if (watched == spTagsWeightings) {
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
            return dragHandleEvent(*mouse);
    }
    return QWidget::eventFilter(watched, event);
}

bool TWeightingsPanel::treeMouseEvent(const QMouseEvent& mouse)
{
    const QPoint pos = mouse.position().toPoint();
    switch (mouse.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Only the left button on a node moves the highlight; elsewhere it
        // stays on the current weighting.
        return mouse.button() != Qt::LeftButton || !tvWeightings->itemAt(pos);
    case QEvent::MouseButtonRelease:
        if (!tvWeightings->itemAt(pos)) {
            weightingDesc->hide();
            return true;
        }
        tvWeightingsMouseUp(mouse.button());
        return false;
    case QEvent::MouseMove:
        tvWeightingsMouseMove(pos);
        return false;
    default:
        return false;
    }
}

bool TWeightingsPanel::dragHandleEvent(const QMouseEvent& mouse)
{
    const int x = static_cast<int>(mouse.globalPosition().x());
    switch (mouse.type()) {
    case QEvent::MouseButtonPress:
        if (mouse.button() == Qt::LeftButton) {
            dragStartX_ = x;
            dragStartWidth_ = weightingsListWidth;
        }
        return true;
    case QEvent::MouseMove:
        if (dragStartX_)
            dragHandle(x);
        return true;
    case QEvent::MouseButtonRelease:
        dragStartX_.reset();
        return true;
    default:
        return false;
    }
}

void TWeightingsPanel::dragHandle(int globalX)
{
    // Dragging the left edge to the left widens the column.
    weightingsListWidth = std::clamp(dragStartWidth_ + (*dragStartX_ - globalX), minimumListWidth, maximumListWidth);
    applyWidth();
}

} // namespace snv
