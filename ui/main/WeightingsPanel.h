#pragma once

#include "ui/main/SideToggleButton.h"
#include "ui/project/ProjectState.h"

#include <QTreeWidgetItem>
#include <QWidget>

#include <cstddef>
#include <optional>

class QMouseEvent;
class QPushButton;
class QTreeWidget;

namespace snv {

class TMyCalloutPanel;
struct TForms;

// A node of the weightings tree: a category (no weighting) or one weighting,
// held as its index in the state's weighting list.
class TWeightingTreeViewItem : public QTreeWidgetItem {
public:
    TWeightingTreeViewItem(QTreeWidget* tree, const QString& category);
    TWeightingTreeViewItem(QTreeWidgetItem* category, const QString& label, std::size_t index);

    std::optional<std::size_t> weighting;
};

// The weightings column at the frame's right edge: the "Weightings" button
// that opens and closes it, the tree of the medium's weightings by category,
// the full name of the weighting under the mouse, and "Add" and "Edit",
// which open the weighting editor.  Choosing a weighting makes it the
// state's current one, and what shows levels follows by itself.
class TWeightingsPanel : public QWidget {
    Q_OBJECT
public:
    // The weighting description hangs in calloutHost (the frame), so that a
    // long name is not cut by the narrow tree.  The editor is the program's
    // listed one, from forms.
    TWeightingsPanel(TProjectState& state, TForms& forms, QWidget* calloutHost, QWidget* parent);

    // The weightings of the current medium, built-in then the weightings
    // folder's; the first becomes current; the tree is rebuilt.
    void updateWeightingList();
    // Selects the node of the current weighting and no other.
    void selectWeightingItem();

    // A mouse button released over the tree: the left one chooses the
    // selected node's weighting (a category chooses its first).
    void tvWeightingsMouseUp(Qt::MouseButton button);
    // The description of the weighting at pos (the tree's viewport
    // coordinates), hidden over a category or nothing.
    void tvWeightingsMouseMove(QPoint pos);
    void tvWeightingsMouseLeave();
    void btWeightingAddClick();
    void btWeightingsEditClick();
    // Opens or closes the tree.
    void btWeightingsClick();
    // The width of the open column; the handle at its left edge sets it.
    int openListWidth() const { return weightingsListWidth; }

    static constexpr int closedWidth = TSideToggleButton::stripWidth;
    static constexpr int minimumListWidth = 100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int weightingsListWidth = 140;
    QWidget* spTagsWeightings;  // drag handle at the left edge, shown while open
    TSideToggleButton* btWeightings; // "Weightings"
    QWidget* pnWeightings;      // tree and buttons, hidden while closed
    QTreeWidget* tvWeightings;
    QPushButton* btWeightingAdd;   // "Add"
    QPushButton* btWeightingsEdit; // "Edit"
    TMyCalloutPanel* weightingDesc;

    void rebuildTree();
    // The tree's mouse events and the drag handle's; true when consumed.
    bool treeMouseEvent(const QMouseEvent& mouse);
    bool dragHandleEvent(const QMouseEvent& mouse);
    // Opens the editor through open, refreshing the list whenever the editor
    // writes or imports a weighting, and once more after it closes.
    template <class Open>
    void runEditor(Open open);
    void applyWidth();
    void dragHandle(int globalX);

    TProjectState& state_;
    TForms& forms_;
    QWidget* calloutHost_;
    std::optional<int> dragStartX_;
    int dragStartWidth_ = 0;
};

} // namespace snv
