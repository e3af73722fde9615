#pragma once

class QComboBox;
class QHBoxLayout;
class QLabel;
class QString;
class QWidget;

namespace snv {

class TColourMaps;

// A label and a combo box that keep their natural width: the window cannot
// be made so narrow that their texts are cut.
QLabel* fixedWidthLabel(const QString& text, QWidget* parent);
QComboBox* fixedWidthCombo(QWidget* parent);

// The source row's start: "Source" and its recorder box, then the weighting
// note, both named for the tests to find; the row goes on after them.
struct TSourceControls {
    QComboBox* hydrophones;
    QLabel* weighting;
};
TSourceControls addSourceControls(QHBoxLayout& row, QWidget* parent);

// Lists the colour maps' names in box, the default one chosen.
void fillColourMapBox(QComboBox& box, const TColourMaps& maps);

} // namespace snv
