#include "ui/analysis/AnalysisControls.h"

#include "core/ColourMap.h"

#include <QComboBox>
#include <QLabel>

namespace snv {

QLabel* fixedWidthLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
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

void fillColourMapBox(QComboBox& box, const TColourMaps& maps)
{
    const TColourMapChoice choice = maps.comboBoxChoice();
    box.clear();
    for (const std::string& name : choice.names)
        box.addItem(QString::fromStdString(name));
    box.setCurrentIndex(choice.selectedIndex);
}

} // namespace snv
