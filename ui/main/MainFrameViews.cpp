// The project frame's weightings, recalculation and recorder summary.

#include "ui/main/MainFrame.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ExportsPanel.h"

#include "core/FloatText.h"
#include "core/FormatSettings.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/LongStep.h"
#include "ui/main/PlaybackPanel.h"
#include "ui/main/QtDateTime.h"
#include "ui/main/TagsPanel.h"


#include <QCoreApplication>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace snv {


// ---- Weightings and recalculation ------------------------------------------------------

void TMainFrame::updateWeightingList()
{
    state_->loadWeightings(currentMedium, fileLocations.WeightingsPath);
    const TWeightingList& weightingList = state_->weightingList();
    const TWeighting* current = &state_->weighting();

    tvWeightings->clear();
    std::vector<std::string> categories;
    for (const auto& w : weightingList.items())
        if (std::find(categories.begin(), categories.end(), w->category) == categories.end())
            categories.push_back(w->category);
    for (const std::string& category : categories) {
        auto* node = new QTreeWidgetItem(tvWeightings, QStringList{qstr(category)});
        for (std::size_t i = 0; i < weightingList.size(); ++i) {
            const TWeighting& w = weightingList[i];
            if (w.category != category)
                continue;
            auto* child = new QTreeWidgetItem(node, QStringList{qstr(w.weightingLabel)});
            child->setData(0, Qt::UserRole, static_cast<int>(i));
            child->setSelected(&w == current);
        }
        node->setExpanded(true);
    }
}

void TMainFrame::recalculate()
{
    TLongStep step(*this, "Processing levels.");
    const std::vector<TLevelsStatistics> stats =
        hydrophones->levelsWithTimeRange(state_->selection(), weighting(), eventSettings, &progress(), cancel.get());
    drawEvents();
    step.setStepName("Processing statistics.");
    updateLevelTables(stats);
    step.setStepName("Processing charts.");
    updateBandChart(stats);
    rebuildLevelChart(nowMillis(), false);
    updateLevelSeriesVisibility();
}

void TMainFrame::updateSelectionControls()
{
    overview->setSelectionShown(state_->selection().exists());
    chartButtons->setSelectionExists(state_->selection().exists());
    exports->setSelectionExists(state_->selection().exists());
    tagsPanel->setSelectionExists(state_->selection().exists());
    playback->setSelection(state_->selection());
    playback->setVisible(state_->selection().exists());
}

std::string TMainFrame::bandParameterName() const
{
    return percentileName(TPercentile::Leq, currentMedium);
}

void TMainFrame::showPhoneSummary(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= hydrophones->count())
        return;
    const THydrophone& phone = (*hydrophones)[static_cast<std::size_t>(index)];
    const TFormatSettings& format = userFormatSettings();
    const auto time = [&format](TDateTime t) { return formatDateTime("yyyy/mm/dd hh:nn:ss", t, format); };
    const std::string crlf = "\r\n";

    std::string text = "Summary" + crlf + crlf + "Id: " + phone.id() + crlf + crlf;
    text += "Calibration: " +
            (phone.calibration.isOK() ? formatFloatGeneral(phone.calibration.calibrationFactor(), format.decimalSeparator)
                                      : std::string("not calibrated")) +
            crlf + crlf;
    if (phone.calibration.isOK() && !phone.empty())
        text += "Calibration File: " + phone.levFile(0).CALFileName + crlf + crlf;
    text += "Times: " + time(phone.startTime()) + " to " + time(phone.endTime()) + crlf;
    text += crlf + "Component files: " + crlf;
    for (std::size_t i = 0; i < phone.count(); ++i) {
        const TLevFile& file = phone.levFile(i);
        text += time(file.startTime) + " to " + time(file.endTime()) + " " +
                (file.hasSpectrum() ? "(has bands)" : "(no bands data)") + crlf;
    }
    showMessage(text);
}

} // namespace snv
