/*
 * Builds the controls the analysis windows share: labels and combo boxes that keep their natural
 * width, the start of the source row with its recorder box and weighting note, and a colour-map
 * box filled from the maps' current choice.
 */
#include "ui/analysis/AnalysisControls.h"

#include "core/ColourMap.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace snv {

QLabel* fixedWidthLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // A fixed horizontal policy holds the label at its size hint, so the layout cannot cut its
    // text.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QComboBox* fixedWidthCombo(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

TSourceControls addSourceControls(QHBoxLayout& row, QWidget* parent)
{
    row.addWidget(fixedWidthLabel("Source", parent));
    auto* hydrophones = fixedWidthCombo(parent);
    hydrophones->setObjectName("cbHydrophones");
    // Reserves room for at least 12 characters, so the box is wide enough before any recorder is
    // listed.
    hydrophones->setMinimumContentsLength(12);
    row.addWidget(hydrophones);
    row.addSpacing(20);
    auto* weighting = fixedWidthLabel("All Levels are Linear Weighting", parent);
    weighting->setObjectName("lbWeighting");
    row.addWidget(weighting);
    return {hydrophones, weighting};
}

void fillColourMapBox(QComboBox& box, const TColourMaps& maps)
{
    const TColourMapChoice choice = maps.comboBoxChoice();
    // Clearing first lets a repeated call replace the list instead of adding to it.
    box.clear();
    for (const std::string& name : choice.names)
        box.addItem(QString::fromStdString(name));
    box.setCurrentIndex(choice.selectedIndex);
}

} // namespace snv
